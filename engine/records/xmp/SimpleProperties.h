// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A few simple properties of an XMP packet read from its text, without the
// library's toolkit: the reading a list of photos needs, which shows a
// handful of dates and names of each photo's XMP and would otherwise parse
// every packet whole, one photo at a time under the toolkit's lock.
//
// It reads a top-level property of a description as an attribute
// (xmp:CreateDate="...") or as an element holding only text, in time and
// memory in proportion to the packet. Where the packet holds anything it
// does not read as surely as the toolkit would (a wanted property in
// another form, a packet in UTF-16, a CDATA section or a declaration, an
// entity it does not know, bytes that are no UTF-8, tags that do not
// match, a property given twice, descriptions about different things,
// whitespace the toolkit would turn into spaces), it says so, and the
// caller has the toolkit parse the packet.
namespace engine::records::xmp {

struct WantedProperty
{
    std::string ns;
    std::string name;
};

// The value of each wanted property, in their order (none where the packet
// holds none); none at all where the packet must go to the toolkit.
std::optional<std::vector<std::optional<std::string>>> simpleProperties(
    std::string_view packet, std::span<const WantedProperty> wanted);

} // namespace engine::records::xmp
