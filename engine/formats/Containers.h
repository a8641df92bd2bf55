// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/ImageKind.h"
#include "engine/walks/WalkBudget.h"

#include <exiv2/image.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The table of the formats the program edits, one container each, keyed by
// the file's type as the library detects it (engine/edits/Container is the
// face each offers). Every question a step has of a file's format is asked
// of the container this table gives; no other place asks which format a
// file is.
namespace engine::formats {

// The container of the library's type of image; a stand-in that knows no
// format's structure for a type the program does not edit.
const edits::Container &containerOf(int imageType);
const edits::Container &containerOf(const Exiv2::Image &image);
// The container of the format a file opens as, for the walks that run
// before the library reads it, or where it cannot; none where it opens as
// no format the program edits.
const edits::Container *containerOfFile(std::span<const std::uint8_t> file);

// The photo's kind, with its format's container.
edits::ImageKind imageKind(const Exiv2::Image &image);

// Why the file reads as cut short, by its format's own structure; none
// where it lies within it as far as the walk reads, which spends the budget.
std::optional<std::string> cutShortReason(std::span<const std::uint8_t> file, walks::WalkBudget &budget);

// Whether a picture decoder may be handed the file: every chunk or box its
// format's decoder sets memory aside for lies within it; a format the
// program guards on its own (a JPEG's segments are counted, a TIFF's picture
// read strip by strip), or none it edits, passes.
bool decoderMayRead(std::span<const std::uint8_t> file);

// Why the library should not read the file, as the photo's listing says
// it; none when it reads it in time and memory in proportion to its bytes:
// what its format would have it join or search, what the walks before
// spent of the file's budget, and what the Exif's directories name.
std::optional<std::string> beyondTheLibrary(
    std::span<const std::uint8_t> file, const edits::ImageKind &kind, walks::WalkBudget &budget);

} // namespace engine::formats
