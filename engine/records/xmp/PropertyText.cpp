// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/xmp/PropertyText.h"

#include "engine/records/xmp/PacketReading.h"
#include "engine/records/xmp/XmlText.h"

#include <exiv2/error.hpp>
#include <exiv2/properties.hpp>
#include <exiv2/value.hpp>

#include <charconv>
#include <map>
#include <memory>

namespace engine::records::xmp {

using namespace engine::walks;

namespace {

// A property, a field or an item, with what its path holds below it.
struct Part
{
    // Stays null until a datum is placed at exactly this path. The writer refuses a part without
    // one, for example an item whose only data are its fields.
    const Exiv2::Xmpdatum *datum = nullptr;
    // Items by their index, fields by their prefixed name, each in the
    // order the data give them.
    std::vector<std::pair<long, std::unique_ptr<Part>>> items;
    // Each part is held by a unique_ptr, so its address stays fixed as the vectors grow. The
    // pointers in the maps below stay valid for that reason.
    std::vector<std::pair<std::string, std::unique_ptr<Part>>> fields;
    // Used only for lookup. The vectors keep the order in which the data first named each item or
    // field, and that is the order written.
    std::map<long, Part *> itemAt;
    std::map<std::string, Part *> fieldAt;
    // Qualifiers by their prefixed name ("xml:lang"), with their text.
    std::vector<std::pair<std::string, std::string>> qualifiers;

    // Finds or makes the item. operator[] inserts a null entry for a new index, and that entry is
    // then pointed at the newly made part.
    Part &item(long index)
    {
        Part *&found = itemAt[index];
        if (!found) {
            items.emplace_back(index, std::make_unique<Part>());
            found = items.back().second.get();
        }
        return *found;
    }

    Part &field(const std::string &name)
    {
        Part *&found = fieldAt[name];
        if (!found) {
            fields.emplace_back(name, std::make_unique<Part>());
            found = fields.back().second.get();
        }
        return *found;
    }
};

// Places a datum at its path below the property ("[2]/stEvt:when"); false
// where the path does not read.
bool place(Part &property, std::string_view path, const Exiv2::Xmpdatum &datum)
{
    // The walk goes one step at a time, either "[n]" into an item or "/prefix:name" into a field.
    // It makes any missing part along the way.
    Part *part = &property;
    while (!path.empty()) {
        if (path[0] == '[') {
            const std::size_t close = path.find(']');
            // Reads the digits between '[' and ']'. For "[2]/stEvt:when", close is 2 and the index
            // is 2, leaving "/stEvt:when".
            long index = 0;
            const auto [end, error]
                = std::from_chars(path.data() + 1, path.data() + std::min(close, path.size()), index);
            // Refuses a missing ']', a non-number, or anything between the digits and the ']',
            // such as "[2x]".
            if (close == std::string_view::npos || error != std::errc() || end != path.data() + close)
                return false;
            part = &part->item(index);
            path.remove_prefix(close + 1);
            continue;
        }
        if (path[0] != '/')
            return false;
        // A field's name runs to the next step. For "/stEvt:when" there is none, so the name is
        // "stEvt:when" and the path then empties.
        const std::size_t next = path.find_first_of("[/", 1);
        const std::string_view name = path.substr(1, next == std::string_view::npos ? path.npos : next - 1);
        // A qualifier's step starts with '?', as in "/?xml:lang". It is kept by name, without the
        // '?', together with its text.
        if (name.starts_with('?')) {
            // A qualifier holds a text and stands last.
            if (next != std::string_view::npos)
                return false;
            part->qualifiers.emplace_back(std::string(name.substr(1)), datum.value().toString());
            return true;
        }
        part = &part->field(std::string(name));
        path.remove_prefix(name.size() + 1);
    }
    // A second datum for the same path leaves the data unreadable as one element.
    if (part->datum)
        return false;
    part->datum = &datum;
    return true;
}

// Writes one Part as RDF/XML element text into m_out, naming namespaces through the prefixes and
// placing lines by the layout. On failure m_out is left part-written, and propertyElement discards
// it.
class Writer
{
public:
    Writer(const Prefixes &prefixes, const Layout &layout)
        : m_prefixes(prefixes)
        , m_layout(layout)
    { }

    // The value's kind decides the form. Each form refuses the sub-parts it cannot hold: an
    // alternative or a plain array takes no items or fields, and a structure takes no items.
    bool write(const Part &part, const std::string &name, int level)
    {
        if (!part.datum)
            return false;
        const Exiv2::Value &value = part.datum->value();
        std::string attributes;
        for (const auto &[qualifier, text] : part.qualifiers) {
            // xml:lang is the only qualifier written. Any other qualifier makes the whole property
            // unwritable here.
            if (qualifier != "xml:lang" || !appendLanguage(text, attributes))
                return false;
        }
        if (const auto *texts = dynamic_cast<const Exiv2::LangAltValue *>(&value))
            return part.items.empty() && part.fields.empty() && languages(*texts, name, attributes, level);
        if (const auto *items = dynamic_cast<const Exiv2::XmpArrayValue *>(&value))
            return part.items.empty() && part.fields.empty() && plainItems(*items, name, attributes, level);
        const auto *text = dynamic_cast<const Exiv2::XmpTextValue *>(&value);
        if (!text)
            return false;
        // A text value with an array type is an array's own datum. Its items are the parts placed
        // below it, each written in turn.
        if (text->xmpArrayType() != Exiv2::XmpValue::xaNone)
            return part.fields.empty()
                && array(part, arrayName(text->xmpArrayType()), name, attributes, level);
        if (text->xmpStruct() == Exiv2::XmpValue::xsStruct)
            return part.items.empty() && structure(part, name, attributes, level);
        if (!part.items.empty() || !part.fields.empty())
            return false;
        return textElement(name, attributes, value.toString());
    }

    std::string m_out;

private:
    static bool appendLanguage(const std::string &language, std::string &attributes)
    {
        attributes += " xml:lang=\"";
        if (!appendEscaped(language, '"', attributes))
            return false;
        attributes += '"';
        return true;
    }

    // An element of a text, closed on itself where the text is empty.
    bool textElement(const std::string &name, const std::string &attributes, const std::string &text)
    {
        // An empty text closes on itself, as "<name/>", with nothing after it.
        open(name, attributes, text.empty());
        if (text.empty())
            return true;
        if (!appendEscaped(text, 0, m_out))
            return false;
        close(name);
        return true;
    }

    static const char *arrayName(Exiv2::XmpValue::XmpArrayType type)
    {
        // Any type other than Bag or Seq is written as Alt.
        return type == Exiv2::XmpValue::xaBag ? "Bag" : type == Exiv2::XmpValue::xaSeq ? "Seq" : "Alt";
    }

    void line(int level)
    {
        // With lines off, everything stays on one line. With lines on, each new line gets the
        // layout's indent and then one unit per level.
        if (!m_layout.lines)
            return;
        m_out += '\n';
        m_out += m_layout.indent;
        for (int i = 0; i < level; ++i)
            m_out += m_layout.unit;
    }

    void open(const std::string &name, const std::string &attributes, bool empty)
    {
        m_out += '<';
        m_out += name;
        m_out += attributes;
        m_out += empty ? "/>" : ">";
    }

    void close(const std::string &name)
    {
        m_out += "</";
        m_out += name;
        m_out += '>';
    }

    // An element or attribute of RDF's own; an attribute without a
    // prefix would be of no namespace.
    std::optional<std::string> rdf(std::string_view local, bool attribute = false)
    {
        // The prefix is found by the RDF namespace, with "rdf" preferred. An empty prefix means
        // the default namespace, which serves an element but not an attribute.
        const std::optional<std::string> prefix = m_prefixes(std::string(rdfNamespace), "rdf");
        if (!prefix || (attribute && prefix->empty()))
            return std::nullopt;
        return prefix->empty() ? std::string(local) : *prefix + ':' + std::string(local);
    }

    // The items of an array, each written by item, inside the array's own
    // element inside the property's.
    template <typename Item>
    bool items(const std::string &name, const std::string &attributes, const char *kind, int level,
        long count, Item item)
    {
        // With lines on, two items at level 0 give the property's element, then its rdf:Seq one
        // level in and each rdf:li two levels in. No items gives a self-closed "<rdf:Seq/>" inside
        // the property's element.
        const std::optional<std::string> array = rdf(kind);
        const std::optional<std::string> li = rdf("li");
        if (!array || !li)
            return false;
        open(name, attributes, false);
        line(level + 1);
        open(*array, {}, count == 0);
        for (long i = 0; i < count; ++i) {
            line(level + 2);
            if (!item(i, *li))
                return false;
        }
        if (count > 0) {
            line(level + 1);
            close(*array);
        }
        line(level);
        close(name);
        return true;
    }

    bool languages(
        const Exiv2::LangAltValue &texts, const std::string &name, const std::string &attributes, int level)
    {
        // Empty texts are left out, as the form in PropertyGroups leaves them out, so the element
        // written matches the form compared.
        std::vector<const std::pair<const std::string, std::string> *> written;
        for (const auto &language : texts.value_) {
            if (!language.second.empty())
                written.push_back(&language);
        }
        return items(
            name, attributes, "Alt", level, long(written.size()), [&](long i, const std::string &li) {
                std::string attribute = " xml:lang=\"";
                if (!appendEscaped(written[std::size_t(i)]->first, '"', attribute))
                    return false;
                open(li, attribute + '"', false);
                if (!appendEscaped(written[std::size_t(i)]->second, 0, m_out))
                    return false;
                close(li);
                return true;
            });
    }

    bool plainItems(
        const Exiv2::XmpArrayValue &values, const std::string &name, const std::string &attributes, int level)
    {
        const Exiv2::TypeId type = values.typeId();
        // The value's type picks the array's kind, and any type other than a bag or a sequence is
        // written as Alt.
        const char *kind = type == Exiv2::xmpBag ? "Bag" : type == Exiv2::xmpSeq ? "Seq" : "Alt";
        return items(name, attributes, kind, level, values.count(),
            [&](long i, const std::string &li) { return textElement(li, {}, values.toString(i)); });
    }

    bool array(
        const Part &part, const char *kind, const std::string &name, const std::string &attributes, int level)
    {
        return items(
            name, attributes, kind, level, long(part.items.size()), [&](long i, const std::string &li) {
                // An item of a structured array is a full part of its own, written as rdf:li two
                // levels below the property.
                return write(*part.items[std::size_t(i)].second, li, level + 2);
            });
    }

    bool structure(const Part &part, const std::string &name, const std::string &attributes, int level)
    {
        // This is an attribute, so it needs a non-empty prefix for RDF.
        const std::optional<std::string> parseType = rdf("parseType", true);
        if (!parseType)
            return false;
        // A structure with no fields closes on itself but keeps rdf:parseType="Resource".
        open(name, attributes + ' ' + *parseType + "=\"Resource\"", part.fields.empty());
        if (part.fields.empty())
            return true;
        for (const auto &[fieldName, field] : part.fields) {
            // A field is named "prefix:local". The library's prefix gives the namespace URI, and
            // the URI gives the prefix in use here, which may differ from the library's.
            const std::size_t colon = fieldName.find(':');
            if (colon == std::string::npos)
                return false;
            const std::string preferred = fieldName.substr(0, colon);
            const std::optional<std::string> uri = namespaceOfPrefix(preferred);
            const std::optional<std::string> prefix = uri ? m_prefixes(*uri, preferred) : std::nullopt;
            if (!prefix)
                return false;
            line(level + 1);
            const std::string local = fieldName.substr(colon + 1);
            if (!write(*field, prefix->empty() ? local : *prefix + ':' + local, level + 1))
                return false;
        }
        line(level);
        close(name);
        return true;
    }

    const Prefixes &m_prefixes;
    const Layout &m_layout;
};

} // namespace

// Places every datum of the group at its path, then writes the assembled property. Any path that
// does not read, or any part that cannot be written, gives none.
std::optional<std::string> propertyElement(const PropertyGroup &group, const std::string &qualifiedName,
    const Prefixes &prefixes, const Layout &layout)
{
    Part property;
    for (const Exiv2::Xmpdatum *datum : group.data) {
        const std::string tagName = datum->tagName();
        // Cutting the top-level name from the tag name leaves the path: "History[1]/stEvt:when"
        // gives "[1]/stEvt:when", and a lone "History" gives an empty path.
        if (!place(property, std::string_view(tagName).substr(topLevelName(tagName).size()), *datum))
            return std::nullopt;
    }
    Writer writer(prefixes, layout);
    if (!writer.write(property, qualifiedName, 0))
        return std::nullopt;
    return std::move(writer.m_out);
}

// Only a group of one top-level datum whose value is a simple text, neither an array nor a
// structure, gives its text. Every other group gives none.
std::optional<std::string> plainText(const PropertyGroup &group)
{
    if (group.data.size() != 1
        || group.data.front()->tagName() != topLevelName(group.data.front()->tagName()))
        return std::nullopt;
    const auto *text = dynamic_cast<const Exiv2::XmpTextValue *>(&group.data.front()->value());
    if (!text || text->xmpArrayType() != Exiv2::XmpValue::xaNone
        || text->xmpStruct() != Exiv2::XmpValue::xsNone)
        return std::nullopt;
    return text->toString();
}

} // namespace engine::records::xmp
