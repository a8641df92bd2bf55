// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/xmp/PacketEditing.h"

#include "engine/records/xmp/PacketReading.h"
#include "engine/records/xmp/PropertyText.h"
#include "engine/records/xmp/XmlText.h"

#include <exiv2/error.hpp>
#include <exiv2/properties.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace engine::records::xmp {

using namespace engine::walks;

namespace {

// A replacement of the original text from at to end by text, with offsets into the unedited text:
// an insertion where at equals end, a removal where text is empty.
struct Edit
{
    std::uint32_t at = 0;
    std::uint32_t end = 0;
    std::string text;
};

// A property's position: its description's index in the packet and its index among that
// description's properties.
struct Place
{
    std::size_t description = 0;
    std::size_t property = 0;
};

// What a description gets beside the edits of what it holds: the
// namespaces declared on it, the elements added at its end.
struct Additions
{
    // Prefix and URI pairs in the order prefixFor made them, which is the order place writes the
    // declarations in.
    std::vector<std::pair<std::string, std::string>> declared;
    std::string elements;
};

// Collects edits against the unchanged text and applies them all at once in finish, so every
// offset the reading gave stays valid until then; edit is called for each changed property first,
// then finish once.
class Editor
{
public:
    // m_prefixes gets one empty slot per description, which effective fills on first use.
    Editor(std::string_view text, const Packet &packet)
        : m_text(text)
        , m_packet(packet)
        , m_prefixes(packet.descriptions.size())
    {
        // Indexes every property, attributes included, by namespace key and local name; a property
        // given several times gets several places, which edit will remove but not replace.
        for (std::size_t d = 0; d < packet.descriptions.size(); ++d) {
            const std::vector<Node> &properties = packet.descriptions[d].properties;
            for (std::size_t p = 0; p < properties.size(); ++p)
                m_places[nameOf(properties[p])].push_back({ d, p });
        }
    }

    // Edits one property to what now holds; none where it goes.
    bool edit(const PropertyName &name, const PropertyGroup *now)
    {
        // A name absent from the text counts zero places, so a removal of it succeeds with nothing
        // to do.
        const auto found = m_places.find(name);
        const std::size_t count = found == m_places.end() ? 0 : found->second.size();
        if (!now) {
            // Each time it is given; one the toolkit makes of a packet's
            // other parts (an old packet's subject as its instance) stands
            // as no property.
            for (std::size_t i = 0; i < count; ++i)
                remove(found->second[i]);
            return true;
        }
        // Two or more copies of a changed property leave no single place to edit, so the whole
        // edit fails.
        if (count > 1)
            return false;
        if (count == 1)
            return replace(found->second.front(), *now, name);
        // A property the text lacks goes to the description chosen by descriptionFor; none, and so
        // failure, when the packet has no description.
        const std::optional<std::size_t> description = descriptionFor(name);
        return description && add(*description, *now, name);
    }

    // Each property the text gives, once.
    std::vector<PropertyName> names() const
    {
        // Keys of the ordered map, so the names come sorted and each once however often the text
        // gives it.
        std::vector<PropertyName> all;
        for (const auto &[name, places] : m_places)
            all.push_back(name);
        return all;
    }

    // Additions are placed first because place itself pushes the edits that insert declarations
    // and elements.
    std::optional<std::string> finish()
    {
        for (const auto &[d, additions] : m_additions)
            if (!place(d, additions))
                return std::nullopt;
        // Sorted by start, then by end, so an insertion at an offset comes before a replacement
        // starting there: (10,10) then (10,20) is accepted.
        std::sort(m_edits.begin(), m_edits.end(),
            [](const Edit &a, const Edit &b) { return a.at != b.at ? a.at < b.at : a.end < b.end; });
        std::string out;
        // The unsigned sum wraps on an edit that shrinks the text but still totals the output's
        // exact length.
        std::size_t grown = m_text.size();
        for (const Edit &edit : m_edits)
            grown += edit.text.size() - edit.end + edit.at;
        out.reserve(grown);
        std::uint32_t at = 0;
        for (const Edit &edit : m_edits) {
            // An edit starting inside the last one overlaps it: a removal of 40 to 60 followed by
            // an insertion at 50 gives none.
            if (edit.at < at)
                return std::nullopt;
            out.append(m_text.substr(at, edit.at - at));
            out += edit.text;
            at = edit.end;
        }
        out.append(m_text.substr(at));
        pad(out);
        return out;
    }

private:
    // The URI goes through namespaceKey, so a namespace written with and without its closing slash
    // gives the same name.
    PropertyName nameOf(const Node &property) const
    {
        return { namespaceKey(m_packet.uri(property.ns)), std::string(property.name.in(m_text)) };
    }

    // The blanks between the line's start and at, where only blanks stand
    // there.
    std::optional<std::string_view> lineIndent(std::uint32_t at) const
    {
        // Walks back over spaces and tabs only; the indent counts only when a line break or the
        // text's start stands before them, so "\n   <dc:x" at the '<' gives three spaces.
        std::uint32_t start = at;
        while (start > 0 && (m_text[start - 1] == ' ' || m_text[start - 1] == '\t'))
            --start;
        if (start > 0 && m_text[start - 1] != '\n' && m_text[start - 1] != '\r')
            return std::nullopt;
        return m_text.substr(start, at - start);
    }

    // Where the blanks before at start.
    std::uint32_t blanksBefore(std::uint32_t at) const
    {
        // Unlike lineIndent this passes every XML blank, line breaks too, so a removal from here
        // takes the property's whole line with it.
        while (at > 0 && isXmlBlank(m_text[at - 1]))
            --at;
        return at;
    }

    const Description &description(std::size_t d) const { return m_packet.descriptions[d]; }

    // How the description's own elements are laid out.
    Layout layoutOf(std::size_t d) const
    {
        const Description &read = description(d);
        Layout layout;
        // A description start tag not alone on its line gives the default layout, and additions
        // are written without line breaks.
        const std::optional<std::string_view> own = lineIndent(read.whole.at);
        if (!own)
            return layout;
        layout.lines = true;
        // The first element property on a line of its own sets the unit: description indent "  "
        // and child indent "    " give a unit of two spaces; else the unit Layout starts with
        // stays.
        const auto element = std::find_if(read.properties.begin(), read.properties.end(),
            [&](const Node &property) { return !property.attribute && lineIndent(property.whole.at); });
        if (element != read.properties.end()) {
            const std::string_view child = *lineIndent(element->whole.at);
            if (child.size() > own->size() && child.starts_with(*own))
                layout.unit = std::string(child.substr(own->size()));
        }
        layout.indent = std::string(*own) + layout.unit;
        return layout;
    }

    // The namespace each prefix names on the description, the last binding
    // of a prefix hiding earlier ones.
    const std::map<std::string, std::uint32_t> &effective(std::size_t d)
    {
        // Built once per description; assigning by prefix in binding order lets a later binding of
        // the same prefix replace an earlier one.
        std::optional<std::map<std::string, std::uint32_t>> &known = m_prefixes[d];
        if (!known) {
            known.emplace();
            for (const Binding &binding : description(d).bindings)
                (*known)[binding.prefix] = binding.ns;
        }
        return *known;
    }

    // A prefix for the namespace on the description: one bound there, one
    // declared there already by this edit, or a new declaration.
    std::optional<std::string> prefixFor(std::size_t d, const std::string &uri, const std::string &preferred)
    {
        const std::string key = namespaceKey(uri);
        const std::map<std::string, std::uint32_t> &bound = effective(d);
        // Reuses a prefix already bound on the description to the same namespace key, the
        // alphabetically first when several are.
        for (const auto &[prefix, ns] : bound) {
            if (namespaceKey(m_packet.uri(ns)) == key)
                return prefix;
        }
        // Indexing m_additions makes an entry for the description even when nothing is declared;
        // place handles the empty entry.
        std::vector<std::pair<std::string, std::string>> &declared = m_additions[d].declared;
        for (const auto &[prefix, ns] : declared) {
            if (namespaceKey(ns) == key)
                return prefix;
        }
        // The library's prefix is kept unless it is empty or a reserved "xml" or "xmlns" form,
        // which fall back to "ns".
        const std::string base = preferred.empty() || preferred == "xml" || preferred.starts_with("xmlns")
            ? std::string("ns")
            : preferred;
        std::string prefix = base;
        const auto taken = [&](const std::string &candidate) {
            return bound.contains(candidate) || candidate == "xml"
                || std::any_of(
                    declared.begin(), declared.end(), [&](const auto &d) { return d.first == candidate; });
        };
        // Numbers the base until it is free: with "dc" bound already, the tries run "dc1", "dc2"
        // and so on.
        for (int n = 1; taken(prefix); ++n)
            prefix = base + std::to_string(n);
        declared.emplace_back(prefix, uri);
        return prefix;
    }

    Prefixes prefixesOf(std::size_t d)
    {
        // Lets propertyElement find prefixes for the namespaces of nested fields on the same
        // description, declaring them there when needed.
        return [this, d](const std::string &uri, const std::string &preferred) {
            return prefixFor(d, uri, preferred);
        };
    }

    // The namespace of the property as the library names it, and the
    // prefix it prefers.
    static std::optional<std::pair<std::string, std::string>> namespaceOf(const PropertyGroup &group)
    {
        // The group's first datum names the library's prefix, which namespaceOfPrefix turns into
        // the URI; an unknown prefix gives none.
        const std::string prefix = group.data.front()->groupName();
        const std::optional<std::string> ns = namespaceOfPrefix(prefix);
        if (!ns)
            return std::nullopt;
        return std::pair(*ns, prefix);
    }

    std::optional<std::string> qualifiedName(
        std::size_t d, const PropertyGroup &group, const PropertyName &name)
    {
        const auto ns = namespaceOf(group);
        const std::optional<std::string> prefix = ns ? prefixFor(d, ns->first, ns->second) : std::nullopt;
        if (!prefix)
            return std::nullopt;
        // An empty prefix is the description's default namespace, so the bare name is written.
        return prefix->empty() ? name.name : *prefix + ':' + name.name;
    }

    void remove(const Place &place)
    {
        const Node &node = description(place.description).properties[place.property];
        // Starts at the blanks before the node, so an attribute loses the space before it and an
        // element its line break and indent.
        m_edits.push_back({ blanksBefore(node.whole.at), node.whole.end, {} });
    }

    bool replace(const Place &place, const PropertyGroup &now, const PropertyName &name)
    {
        const Node &node = description(place.description).properties[place.property];
        // The reading leaves a self-closing element's content as an empty range at the tag's end,
        // which is how such an element is told apart.
        const bool closedElement = !node.attribute && node.content.at == node.whole.end;
        if (const std::optional<std::string> plain = plainText(now)) {
            // Only an attribute, or a text element without xml:lang that has content tags, keeps
            // its markup and gets just its content replaced.
            if (node.attribute || (node.form == Form::Text && node.language.empty() && !closedElement)) {
                std::string text;
                // An attribute value is escaped against the quote before it, read from the text;
                // element content passes no quote.
                if (!appendEscaped(*plain, node.attribute ? m_text[node.content.at - 1] : '\0', text))
                    return false;
                m_edits.push_back({ node.content.at, node.content.end, std::move(text) });
                return true;
            }
        }
        // An attribute cannot hold anything but plain text, so it is removed and the value added
        // as an element at the description's end.
        if (node.attribute) {
            remove(place);
            return add(place.description, now, name);
        }
        // The element's own name, where its prefix names its namespace on
        // the description too (not only on the element, which goes).
        std::optional<std::string> qualified;
        const std::string_view written = node.qualifiedName.in(m_text);
        const std::size_t colon = written.find(':');
        const std::string prefix(
            colon == std::string_view::npos ? std::string_view() : written.substr(0, colon));
        const std::map<std::string, std::uint32_t> &bound = effective(place.description);
        // The written name is kept only when its prefix resolves on the description to the very
        // namespace index the element had, since the element's own declarations go with it.
        if (const auto found = bound.find(prefix); found != bound.end() && found->second == node.ns)
            qualified = std::string(written);
        else
            qualified = qualifiedName(place.description, now, name);
        Layout layout = layoutOf(place.description);
        // The new element takes the old one's own indent so it lines up where it stood; an element
        // sharing its line is written without line breaks.
        if (const std::optional<std::string_view> indent = lineIndent(node.whole.at))
            layout.indent = std::string(*indent);
        else
            layout.lines = false;
        const std::optional<std::string> element = qualified
            ? propertyElement(now, *qualified, prefixesOf(place.description), layout)
            : std::nullopt;
        if (!element)
            return false;
        // The whole element, tags included, is replaced.
        m_edits.push_back({ node.whole.at, node.whole.end, *element });
        return true;
    }

    bool add(std::size_t d, const PropertyGroup &now, const PropertyName &name)
    {
        const std::optional<std::string> qualified = qualifiedName(d, now, name);
        const Layout layout = layoutOf(d);
        const std::optional<std::string> element
            = qualified ? propertyElement(now, *qualified, prefixesOf(d), layout) : std::nullopt;
        if (!element)
            return false;
        std::string &elements = m_additions[d].elements;
        // Each added element starts a line of its own at the description's element indent when the
        // description is laid out in lines.
        if (layout.lines)
            elements += '\n' + layout.indent;
        elements += *element;
        return true;
    }

    // The description that holds the namespace's other properties, or the
    // first.
    std::optional<std::size_t> descriptionFor(const PropertyName &name) const
    {
        if (m_packet.descriptions.empty())
            return std::nullopt;
        // The first description with any property, attribute or element, in the namespace wins;
        // without one the first description takes the property.
        for (std::size_t d = 0; d < m_packet.descriptions.size(); ++d) {
            const std::vector<Node> &properties = description(d).properties;
            if (std::any_of(properties.begin(), properties.end(),
                    [&](const Node &property) { return namespaceKey(m_packet.uri(property.ns)) == name.ns; }))
                return d;
        }
        return 0;
    }

    // The declarations into the description's start tag, the elements at
    // its end.
    bool place(std::size_t d, const Additions &additions)
    {
        const Description &read = description(d);
        // Where the start tag's closing "/>" or ">" begins.
        const std::uint32_t tagEnd = read.startTag.end - (read.closesItself ? 2 : 1);
        if (!additions.declared.empty()) {
            // Declarations go before the blanks that precede the tag's end, so right after its
            // last attribute.
            const std::uint32_t at = blanksBefore(tagEnd);
            // Each on a line of its own where the tag's attributes are.
            std::string separator = " ";
            const std::string_view tag = m_text.substr(read.startTag.at, at - read.startTag.at);
            // A tag spanning lines gives each declaration the last line's indent: "\n
            // dc:a=\"\"" as its tail makes the separator a line break and four spaces.
            if (const std::size_t newline = tag.rfind('\n'); newline != std::string_view::npos) {
                const std::size_t indent = tag.find_first_not_of(" \t", newline + 1);
                separator = '\n' + std::string(tag.substr(newline + 1, indent - newline - 1));
            }
            std::string declarations;
            for (const auto &[prefix, uri] : additions.declared) {
                declarations += separator + "xmlns:" + prefix + "=\"";
                // The URI is escaped for the double quotes it is written between.
                if (!appendEscaped(uri, '"', declarations))
                    return false;
                declarations += '"';
            }
            m_edits.push_back({ at, at, std::move(declarations) });
        }
        if (additions.elements.empty())
            return true;
        // A self-closing description cannot hold elements, so its "/>" becomes ">", the elements
        // and a closing tag spelt as its start tag's name, on its own line at the description's
        // indent when laid out in lines.
        if (read.closesItself) {
            const Layout layout = layoutOf(d);
            std::string closing = additions.elements;
            if (layout.lines)
                closing += '\n' + std::string(*lineIndent(read.whole.at));
            closing += "</" + std::string(read.qualifiedName.in(m_text)) + '>';
            m_edits.push_back({ tagEnd, read.startTag.end, '>' + closing });
            return true;
        }
        // Elements go after the last element property's end, or right after the start tag when it
        // has none, so blanks and comments before the end tag stay after them.
        std::uint32_t at = read.startTag.end;
        for (const Node &property : read.properties) {
            if (!property.attribute)
                at = std::max(at, property.whole.end);
        }
        m_edits.push_back({ at, at, additions.elements });
        return true;
    }

    // The padding before the packet's end takes up what the text grew by,
    // or gives back what it shrank by, so that the packet keeps its size
    // where the padding allows; a line end that closes it stays.
    void pad(std::string &out) const
    {
        // Nothing to do without a padding range or when the text kept its size.
        if (!m_packet.padding || out.size() == m_text.size())
            return;
        const std::string_view padding = m_packet.padding->in(m_text);
        const std::size_t tail = padding.ends_with('\n') ? 1 : 0;
        // The padding's start shifts by the growth, which assumes every edit lies before the
        // padding; the unsigned wrap on shrinking again gives the right offset.
        const std::size_t start = m_packet.padding->at + out.size() - m_text.size();
        // The cut or the spaces go just before a closing line break, which stays.
        const std::size_t before = start + padding.size() - tail;
        if (out.size() > m_text.size()) {
            // Growth past the padding's blanks is only partly absorbed: grown by 30 with 20
            // spaces, the 20 go and the packet is 10 bytes longer.
            const std::size_t cut = std::min(out.size() - m_text.size(), padding.size() - tail);
            out.erase(before - cut, cut);
        } else {
            out.insert(before, m_text.size() - out.size(), ' ');
        }
    }

    std::string_view m_text;
    const Packet &m_packet;
    // Ordered by name, which names relies on for its sorted, once-each result.
    std::map<PropertyName, std::vector<Place>> m_places;
    std::vector<Edit> m_edits;
    // Ordered by description index, so finish places additions description by description.
    std::map<std::size_t, Additions> m_additions;
    std::vector<std::optional<std::map<std::string, std::uint32_t>>> m_prefixes;
};

} // namespace

std::optional<std::string> editedPacket(std::string_view text, const PropertyGroups &is,
    std::vector<PropertyName> changed, bool emptied, walks::WalkBudget &budget)
{
    // Nothing changed and nothing emptied returns the text as it is, without reading it.
    if (changed.empty() && !emptied)
        return std::string(text);
    // Keep::Places keeps the offsets and bindings the editor works from.
    const std::optional<Packet> packet = readPacket(text, budget, Keep::Places);
    if (!packet)
        return std::nullopt;
    Editor editor(text, *packet);
    if (emptied) {
        // Every property the text gives goes, and every one the data hold
        // is written.
        std::set<PropertyName> all(changed.begin(), changed.end());
        for (PropertyName &name : editor.names())
            all.insert(std::move(name));
        for (const auto &[name, group] : is)
            all.insert(name);
        // The set drops duplicates, so each name is edited once, in sorted order.
        changed.assign(all.begin(), all.end());
    }
    for (const PropertyName &name : changed) {
        const auto now = is.find(name);
        // The first property that cannot be edited fails the whole packet.
        if (!editor.edit(name, now == is.end() ? nullptr : &now->second))
            return std::nullopt;
    }
    return editor.finish();
}

} // namespace engine::records::xmp
