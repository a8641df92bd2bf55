// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/records/tiff/TiffDirectories.h"
#include "engine/walks/WalkBudget.h"

#include <exiv2/types.hpp>

#include <functional>
#include <span>

// The values a document's pages give of their own (its description,
// camera, date, artist and copyright), which readers show of each page.
// The library reads the first four pages' directories; a write brings
// theirs in step and a clean of the Exif takes them, but a later page's
// stay as they are.
namespace engine::formats::tiff {

// Whether a page the library does not read (after the fourth) holds what
// is asked of its directory. The walk over the chain spends the file's
// budget.
bool pageBeyondTheLibraryHolds(std::span<const Exiv2::byte> file, walks::WalkBudget &budget,
    const std::function<bool(const records::tiff::TiffDirectory &)> &holds);

// Whether a page the library does not read gives such a
// value. The walk over the chain spends the file's budget.
bool pageValuesBeyondTheLibrary(std::span<const Exiv2::byte> file, walks::WalkBudget &budget);

} // namespace engine::formats::tiff
