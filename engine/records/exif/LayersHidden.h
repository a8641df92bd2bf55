// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exiv2/types.hpp>

#include <cstddef>
#include <span>
#include <vector>

// A layered TIFF, as image editors save it, keeps its layers in one value
// of its first directory, often larger than the picture: only the editor
// that saved them reads them, and no write changes them. The library would
// copy that value at each reading of the file and several times over at
// each laying out of it. So in the library's own copy of the file the
// value's count reads as none, and the structure, edited where it stands,
// keeps the entry as it stands (ExifInPlace::keepAsTheyStand).
namespace engine::records::exif {

// Sets the count of the layers' entry to none in a TIFF-based file's bytes,
// a copy the library reads; returns where each entry hidden so stands. None
// where the file holds no layers, or is not TIFF-based.
std::vector<std::size_t> hideLayers(std::span<Exiv2::byte> file);

} // namespace engine::records::exif
