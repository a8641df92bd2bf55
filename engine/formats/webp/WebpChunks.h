// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exiv2/types.hpp>

#include <span>

// A WebP file's RIFF chunks, walked through the bounded cursor.
namespace engine::bridge {

// Whether the bytes start as a WebP whose RIFF size and every chunk's
// length, padded to an even size, lie within them.
bool webpChunksWithin(std::span<const Exiv2::byte> file);

} // namespace engine::bridge
