// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/ContainerEdit.h"

#include <optional>

// A WebP file edited where it stands: only the metadata's chunks change
// (the Exif's, the XMP's), with the bits of the extended header that say
// they are there and the RIFF size; the picture, its animation and alpha,
// its colour profile and every other chunk stay byte for byte. A chunk the
// file did not hold is added at the end, where readers expect it; a simple
// file that gains one takes the extended header the rebuild made.
namespace engine::formats::webp {

// The edit's splices; none where the file's chunks do not read to its RIFF
// size.
std::optional<edits::Splices> webpEditedInPlace(const edits::ContainerEdit &edit, std::uint16_t xmpLayout);

} // namespace engine::formats::webp
