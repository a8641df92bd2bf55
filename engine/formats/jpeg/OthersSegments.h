// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/PartsOthersKeep.h"
#include "engine/walks/WalkBudget.h"

#include <exiv2/types.hpp>

#include <span>

// What other programs and cameras keep in a JPEG's own segments and in the
// trailers after its picture, each read within its bounds: a picture
// editor's comment and copyright, a Unicode comment, a camera's segments
// that do not parse, thermal cameras' data, a further copy of the Exif, and
// the IPTC, camera data and damage of the trailers.
namespace engine::formats::jpeg {

// The walks over the bytes spend the file's budget.
edits::PartsOthersKeep jpegPartsOthersKeep(std::span<const Exiv2::byte> file, walks::WalkBudget &budget);

} // namespace engine::formats::jpeg
