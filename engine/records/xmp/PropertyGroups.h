// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exiv2/xmp_exiv2.hpp>

#include <compare>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The library's XMP data taken property by property, as a packet's text
// stands: each top-level property with its fields, items and qualifiers,
// by its namespace and name, and what it holds in one form, so that two
// sets of data tell which properties differ.
namespace engine::records::xmp {

struct PropertyName
{
    // The namespace as the library names it (records::xmp::namespaceKey).
    std::string ns;
    std::string name;

    // By name first: the properties of one namespace share its long URI.
    auto operator<=>(const PropertyName &other) const
    {
        if (const auto byName = name <=> other.name; byName != 0)
            return byName;
        return ns <=> other.ns;
    }
    bool operator==(const PropertyName &) const = default;
};

struct PropertyGroup
{
    // The property's own value first where it has one, then its fields'
    // and items', in the data's order.
    std::vector<const Exiv2::Xmpdatum *> data;
    // What it holds, in one form: equal for two groups that a packet
    // writes alike.
    std::string form;
};

using PropertyGroups = std::map<PropertyName, PropertyGroup>;

// None where a prefix names a namespace the library does not know.
std::optional<PropertyGroups> propertyGroups(const Exiv2::XmpData &xmp);

// The namespace the library names by the prefix; none where it knows
// none. Looked up under the toolkit's lock: the library's table grows while
// another thread parses.
std::optional<std::string> namespaceOfPrefix(const std::string &prefix);

// The property a key of the data names ("Xmp.xmpMM.History[1]/stEvt:when"
// gives xmpMM's History): the part of the name before its path.
std::string topLevelName(const std::string &tagName);

// The names of the properties whose forms differ, or that one holds and
// the other does not.
std::vector<PropertyName> changedProperties(const PropertyGroups &was, const PropertyGroups &is);

} // namespace engine::records::xmp
