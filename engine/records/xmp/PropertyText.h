// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/records/xmp/PropertyGroups.h"

#include <functional>
#include <optional>
#include <string>

// A property's values written as the element a packet holds it in: a text
// as the element's content, an array as an rdf:Bag, rdf:Seq or rdf:Alt of
// items (alternative languages each with its xml:lang), a structure as a
// resource of its fields, as a reader of the packet takes them back.
namespace engine::records::xmp {

// How new text is laid out where it goes: each element on a line of its
// own, indented as its neighbours are, or all on one line as in a packet
// without line breaks.
struct Layout
{
    bool lines = false;
    std::string indent;
    std::string unit = " ";
};

// The prefix a namespace has where the element goes (its URI, and the
// prefix the library prefers for it), declaring it there where it is not
// yet; none where it can be given none.
using Prefixes
    = std::function<std::optional<std::string>(const std::string &uri, const std::string &preferred)>;

// The element, from its '<' to its end tag's '>', under the name given.
// None where a value has a form this writing does not write (a qualifier
// other than a language, a kind of value the library keeps for no XMP).
std::optional<std::string> propertyElement(const PropertyGroup &group, const std::string &qualifiedName,
    const Prefixes &prefixes, const Layout &layout);

// The property's text where it is one plain text, without qualifiers.
std::optional<std::string> plainText(const PropertyGroup &group);

} // namespace engine::records::xmp
