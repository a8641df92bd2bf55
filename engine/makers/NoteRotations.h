// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/ImageKind.h"
#include "engine/walks/WalkBudget.h"

#include <exiv2/exif.hpp>
#include <exiv2/image.hpp>

#include <cstdint>
#include <optional>
#include <string>

// The rotation a maker's note keeps of its own, beside the first
// directory's orientation: Panasonic's, Minolta's and Sony's rotation tags,
// two bits of Pentax's camera settings, Canon's AutoRotate in its shot
// information. A write leaves the note as it is, so the photo is listed
// with the rotation that stays there.
namespace engine::makers {

// The orientation a maker note's rotation tag stands for; none for
// another datum or a value it does not name.
std::optional<uint16_t> rotationOf(const Exiv2::Exifdatum &datum, const std::string &key);

// A Canon note's rotation number as the engine's own reading of the note
// finds it: from the base its values land on. Where another program moved
// the note without its offsets, the library reads another number from where
// they say (none, or a turn the camera never made). None where the file's
// bytes hold no Canon note whose shot information reads.
std::optional<long> canonRotation(const Exiv2::Image &image, const edits::ImageKind &kind,
    const Exiv2::byte *data, long size, walks::WalkBudget &budget);
// The orientation Canon's rotation number stands for; none for a number it
// does not name.
std::optional<uint16_t> canonOrientation(long stored);

} // namespace engine::makers
