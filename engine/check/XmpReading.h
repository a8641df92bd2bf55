// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/check/ByteView.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The XMP as the check reads it, apart from the library: each top-level
// property of a packet's RDF by its namespace's URI and its name, never by
// the prefix a writer chose, with its value in one form however the RDF
// spells it (an attribute or an element, one description or several, a
// structure nested as a description, as a resource or as a typed node), so that two packets
// compare as a second reader sees them. The items of a sequence and of a
// bag keep their order; those of an alternative, each with its language,
// do not matter. The first description's subject (rdf:about, or about
// without a namespace as older writers gave it) reads as a property of
// RDF's namespace named "about".
namespace engine::check {

// A namespace as a write names it: the library ends every namespace it
// knows with a slash where it ends in neither a slash nor a hash
// ("http://pix4d.com/camera/1.0" becomes ".../1.0/"), whichever the packet
// gave. The files' own namespaces are compared as they spell them.
std::string namespaceKey(std::string ns);

// A property's values (one, or more where several descriptions give it),
// each in the one form.
using XmpProperties = std::map<std::pair<std::string, std::string>, std::vector<std::string>>;

inline constexpr const char *xmpNoteNamespace = "http://ns.adobe.com/xmp/note/";
inline constexpr const char *rdfNamespaceUri = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// Which fields of a structure to leave out of its value: by the namespace
// of the property that holds it, and the field's namespace and name. A
// structure or an array left with nothing is left out in turn.
using FieldFilter
    = std::function<bool(std::string_view propertyNs, std::string_view ns, std::string_view name)>;

// Adds the properties of a packet; false where it does not read whole as
// XML or as RDF.
bool readXmp(ByteSpan packet, XmpProperties &into, ReadBudget &budget, const FieldFilter &leftOut = {});

// The packets of the two files a check compares, each read once however
// many of its comparisons ask for it. Only a reading without a filter, of
// a packet among the files' own bytes, that read whole, is kept: the
// bytes it was read from must stay as they are while this lives.
class XmpReadings
{
public:
    // As readXmp.
    bool read(ByteSpan packet, XmpProperties &into, ReadBudget &budget, const FieldFilter &leftOut = {});

private:
    struct Reading
    {
        ByteSpan packet;
        XmpProperties properties;
    };
    std::vector<Reading> m_readings;
};

// Whether a packet reads whole as XML, whatever its RDF: one that does
// not is damaged, one that does but that readXmp does not take is in a
// form the check does not read.
bool isWholeXml(ByteSpan packet, ReadBudget &budget);

// A property's text, where it is one plain text.
std::optional<std::string> plainText(
    const XmpProperties &properties, const std::string &ns, const std::string &name);

} // namespace engine::check
