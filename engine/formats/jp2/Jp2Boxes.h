// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exiv2/types.hpp>

#include <span>

// A JPEG 2000 file's boxes, walked through the bounded cursor.
namespace engine::bridge {

// Whether the bytes start as a JPEG 2000 file of boxes, or a bare code
// stream, whose every box lies within the file and every box within the
// header's and the resolution's boxes within its parent; a box whose
// length is 0 runs to the end.
bool jp2BoxesWithin(std::span<const Exiv2::byte> file);

} // namespace engine::bridge
