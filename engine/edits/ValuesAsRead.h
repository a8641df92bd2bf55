// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exiv2/iptc.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The IPTC and the XMP as a write read them, beside which the values it is
// about to write show which datasets and properties it set or removed: a
// digest of each dataset's and each top-level property's values in their
// order, not a copy of the library's lists, which for a photo of 200,000
// keywords would hold tens of megabytes for the length of the write. Two
// readings whose digests agree where the values differ would leave the
// change unnamed, and the check of the written file would then refuse it:
// a digest can make a write be refused, never let one through.
namespace engine::edits {

struct ValuesAsRead
{
    using Dataset = std::pair<std::uint8_t, std::uint8_t>;
    // The prefix the library gives the namespace, and the name.
    using Property = std::pair<std::string, std::string>;
    std::map<Dataset, std::uint64_t> iptc;
    std::map<Property, std::uint64_t> xmp;
    // The whole XMP, its values in their order.
    std::uint64_t xmpInOrder = 0;
    std::size_t xmpCount = 0;

    static ValuesAsRead of(const Exiv2::IptcData &iptc, const Exiv2::XmpData &xmp);
};

// Whether the XMP holds what was read, value for value in the same order.
bool sameXmp(const ValuesAsRead &was, const Exiv2::XmpData &is);

// The datasets whose values differ between what was read and what is.
std::vector<ValuesAsRead::Dataset> changedDatasets(const ValuesAsRead &was, const Exiv2::IptcData &is);

// The XMP properties, by their prefix and top-level name, whose values
// differ between what was read and what is.
std::vector<ValuesAsRead::Property> changedProperties(const ValuesAsRead &was, const Exiv2::XmpData &is);

} // namespace engine::edits
