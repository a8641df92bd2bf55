// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/tiff/PageValues.h"

#include "engine/records/exif/ExifTagRules.h"
#include "engine/records/tiff/TiffDirectories.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

namespace engine::formats::tiff {

using namespace engine::records::tiff;
using namespace engine::walks;

// Walks the chain of directories from the first and asks holds only of pages from the fifth on.
// The walk ends with false where an offset is zero, an offset comes round again, the budget runs
// out, or a directory does not read. With a chain of six pages, holds is asked of the fifth and
// the sixth.
bool pageBeyondTheLibraryHolds(std::span<const Exiv2::byte> file, WalkBudget &budget,
    const std::function<bool(const TiffDirectory &)> &holds)
{
    // The library reads the first four pages of the chain.
    constexpr std::size_t pagesRead = 4;
    const std::optional<TiffBytes> tiff = TiffBytes::ofRawFile(file);
    std::optional<uint32_t> at = tiff ? tiff->firstDirectory() : std::nullopt;
    std::set<uint32_t> seen;
    // The set ends a chain that loops back on itself, since insert fails for an offset already
    // seen; each page spends 16 of the budget.
    for (std::size_t page = 0; at && *at != 0 && seen.insert(*at).second && budget.spend(16); ++page) {
        const std::optional<TiffDirectory> directory = tiff->directory(*at);
        if (!directory)
            return false;
        // page counts from zero, so page 4 is the fifth directory, the first the library leaves.
        if (page >= pagesRead && holds(*directory))
            return true;
        at = directory->next;
    }
    return false;
}

bool pageValuesBeyondTheLibrary(std::span<const Exiv2::byte> file, WalkBudget &budget)
{
    // A directory holds such a value where any of its entries' tags is a page value.
    return pageBeyondTheLibraryHolds(file, budget, [](const TiffDirectory &directory) {
        return std::any_of(directory.entries.begin(), directory.entries.end(),
            [](const TiffEntry &entry) { return records::exif::isPageValue(entry.tag); });
    });
}

} // namespace engine::formats::tiff
