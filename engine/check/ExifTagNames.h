// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The Exif tags the check knows by name: each by the directory the Exif
// standard gives it and its number, with its name as keys spell it
// ("FNumber") and as a person reads it ("F number"). The request's keys
// are turned into tags with it, and the result screen names a value with
// it rather than by its number.
namespace engine::check {

enum class TagGroup : std::uint8_t {
    // A page's directory: the first, a thumbnail's, a TIFF's further pages.
    Image,
    // The Exif directory.
    Photo,
    GpsInfo,
    Interoperability,
};

struct TagName
{
    TagGroup group;
    std::uint16_t tag;
    std::string_view name;
    // Where the name split into words does not read well.
    std::string_view words = {};
};

// The tag a key's group and name give ("Photo", "FNumber"); none for one
// the table does not know.
std::optional<TagName> tagNamed(std::string_view group, std::string_view name);

// The tag of that number in the group; none for one it does not know.
std::optional<TagName> tagOf(TagGroup group, std::uint16_t tag);

// The tag's name as a person reads it: "F number", "date taken".
std::string wordsOf(const TagName &tag);

// A name in one word split into its words, in small letters but for runs
// of capitals ("GPSTimeStamp" reads "GPS time stamp").
std::string splitIntoWords(std::string_view name);

} // namespace engine::check
