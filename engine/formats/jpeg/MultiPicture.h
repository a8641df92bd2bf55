// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/Splices.h"
#include "engine/walks/WalkBudget.h"

#include <exiv2/types.hpp>

#include <span>

// A multi-picture JPEG (a camera's larger preview, or the second picture of
// a pair, after the main one) indexes its further pictures in an APP2
// "MPF" segment by their offset from that segment's TIFF header. The
// library copies the pictures and the segment as they are, so every byte a
// write inserts or removes between the two leaves the index pointing off.
namespace engine::formats::jpeg {

// Moves the written file's index to where its further pictures now stand:
// after the main picture, where the write leaves them byte for byte, as
// far from the file's end as they were.
void placeFurtherPictures(
    std::span<const Exiv2::byte> original, std::span<Exiv2::byte> written, walks::WalkBudget &budget);

// The same for a write that makes the splices over the original: the
// index's offsets brought in step with where the splices leave the further
// pictures, as more splices; false where one cannot be added.
bool placeFurtherPictures(
    std::span<const Exiv2::byte> original, edits::Splices &splices, walks::WalkBudget &budget);

} // namespace engine::formats::jpeg
