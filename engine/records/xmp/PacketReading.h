// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/walks/WalkBudget.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An XMP packet as its own text holds it, read apart from the library's
// toolkit: each description with the properties it gives (as attributes or
// elements, as text, a resource, a structure or an array of items with
// their languages), each with the range of text it stands in, and what the
// toolkit would take to read it. The reading goes over the text once, in
// time and memory in proportion to it; every offset it keeps lies within
// the text. It reads packets in UTF-8, as XMP in image files is written.
namespace engine::records::xmp {

// A range of the packet's text, from its first byte to past its last.
struct TextRange
{
    std::uint32_t at = 0;
    std::uint32_t end = 0;

    std::uint32_t size() const { return end - at; }
    bool empty() const { return end == at; }
    std::string_view in(std::string_view text) const { return text.substr(at, end - at); }
};

// How a property, a field or an item gives its value. A form the reading
// does not take apart (a literal of XML, a value with qualifiers given by
// rdf:value, a node of a type of its own) stands as it is: its range is
// known, its value not.
enum class Form : std::uint8_t { Text, Resource, Structure, Bag, Seq, Alt, Unread };

inline constexpr std::uint32_t noNamespace = UINT32_MAX;

struct Node
{
    Form form = Form::Text;
    // Given as an attribute of its description or structure, or as an
    // element.
    bool attribute = false;
    // The namespace, an index into Packet::namespaces; an item has none.
    std::uint32_t ns = noNamespace;
    // The local name, and the name as written, with its prefix.
    TextRange name;
    TextRange qualifiedName;
    // The element from its '<' to past its end tag's '>', or the attribute
    // from its name to past its closing quote.
    TextRange whole;
    // An element's content, between its start tag and its end tag (empty,
    // at the tag's end, for an element that closes itself); an
    // attribute's value between its quotes.
    TextRange content;
    // The text and the language (xml:lang) of a value, as a reader takes
    // them; a resource's URI.
    std::string text;
    std::string language;
    // A structure's fields, an array's items, and how many it has (as
    // many, where the reading keeps them).
    std::vector<Node> children;
    std::uint32_t count = 0;
};

// A namespace's prefix bound where a description stands.
struct Binding
{
    std::string prefix;
    std::uint32_t ns = 0;
};

struct Description
{
    TextRange whole;
    TextRange startTag;
    TextRange qualifiedName;
    bool closesItself = false;
    // The bindings in force in its start tag (those of the elements around
    // it first, then its own, so a later one of a prefix hides an earlier).
    std::vector<Binding> bindings;
    std::vector<Node> properties;
};

// What the library's toolkit would do to read the packet: it looks up
// each property among those of its namespace, each field among those of
// its structure, each description and each namespace among those read
// before it, so that its time grows as the square of each of those
// counts; and it takes a while over every node it makes.
struct ToolkitWork
{
    std::uint64_t namespacePairs = 0;
    std::uint64_t fieldPairs = 0;
    std::uint64_t descriptions = 0;
    std::uint64_t namespaces = 0;
    std::uint64_t nodes = 0;
    int depth = 0;
};

struct Packet
{
    // Each namespace URI the packet binds, once.
    std::vector<std::string> namespaces;
    std::vector<Description> descriptions;
    // The blanks before the packet's closing processing instruction
    // (<?xpacket end="w"?>), which a writer leaves for edits in place.
    std::optional<TextRange> padding;
    ToolkitWork work;

    const std::string &uri(std::uint32_t ns) const { return namespaces[ns]; }
};

inline constexpr std::string_view rdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// What a reading keeps: the work alone; each description's properties with
// where they stand, the values of those wanted; or every value.
enum class Keep { Work, Places, Values };
// A top-level property by its namespace (as records::xmp::namespaceKey
// gives it) and its name.
using WantedProperty = std::function<bool(const std::string &ns, std::string_view name)>;

// The packet's reading; none where its text is no well-formed XML in
// UTF-8, holds no RDF or a form of RDF it does not read (a node of a type
// of its own among the descriptions), nests deeper than any sound packet,
// or would take more than the budget leaves. It spends on each byte and
// each node it reads. A property whose value is not kept has neither text,
// language nor children.
std::optional<Packet> readPacket(std::string_view text, walks::WalkBudget &budget, Keep keep = Keep::Values,
    const WantedProperty &valuesOf = {});

// A namespace as the library names it: ended with a slash where it ends in
// neither a slash nor a hash, so that "http://pix4d.com/camera/1.0" and
// ".../1.0/" are one.
std::string namespaceKey(std::string_view uri);

} // namespace engine::records::xmp
