// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/walks/WalkBudget.h"

#include <exiv2/types.hpp>

#include <optional>
#include <span>
#include <string>

// A copy or a download interrupted leaves a file whose own structure names
// bytes past its end: a JPEG segment longer than what is left, a TIFF
// directory, or the values its entries name, beyond the last byte. Where
// the library cannot read such a file, its own words ("Failed to read
// image data") tell a person nothing; this says what happened.
namespace engine::walks {

// Why the file reads as cut short; none where its structure lies within
// it as far as the walk reads, which spends the budget on each directory.
std::optional<std::string> cutShortReason(std::span<const Exiv2::byte> file, WalkBudget &budget);

} // namespace engine::walks
