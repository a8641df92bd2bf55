// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/ImageKind.h"
#include "engine/records/tiff/TiffDirectories.h"

#include <exiv2/types.hpp>

#include <functional>

// The first directory of a written file's Exif, where the Exif lies in the
// file's own bytes (not in a PNG text), found through the file's format: a
// write changes values there that the library wrote otherwise, and the
// format brings in step what it keeps of the Exif's bytes.
namespace engine::records::exif {

struct FirstDirectoryInFile
{
    records::tiff::ExifInFile exif;
    records::tiff::TiffDirectory directory;
    // Where the structure starts, from which its offsets count.
    Exiv2::byte *structure = nullptr;
};

// Hands the written file's first directory to change, where there is one,
// and brings in step what the format keeps of the Exif's bytes when change
// says it changed them.
void changeFirstDirectory(Exiv2::byte *written, long size, const edits::ImageKind &kind,
    const std::function<bool(const FirstDirectoryInFile &found)> &change);

} // namespace engine::records::exif
