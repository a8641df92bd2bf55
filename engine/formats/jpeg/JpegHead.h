// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exiv2/types.hpp>

#include <cstdint>
#include <vector>

namespace engine::formats::jpeg {

// A JPEG's bytes from its start through the marker of its image data, read
// from the open file in a few reads: all that a reading of its metadata
// reads, the library's and the walks' alike, which for a photo is a few
// kilobytes of a file of megabytes. Empty where the file is no JPEG, or its
// segments end otherwise than in its picture within the file, for a
// reading of the whole file.
std::vector<Exiv2::byte> jpegHead(int descriptor, std::uint64_t fileSize);

} // namespace engine::formats::jpeg
