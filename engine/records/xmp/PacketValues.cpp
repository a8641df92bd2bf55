// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/xmp/PacketValues.h"

#include "platform/XmpToolkit.h"

#include <exiv2/error.hpp>
#include <exiv2/properties.hpp>
#include <exiv2/value.hpp>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace engine::records::xmp {

using namespace engine::walks;

namespace {

// Adds a read packet's values to an Exiv2::XmpData under keys "Xmp.<prefix>.<name>". It keeps
// references to the packet, its text, the target and the filter, so it must not outlive any of
// them.
class ValueAdder
{
public:
    ValueAdder(const Packet &packet, std::string_view text, Exiv2::XmpData &xmp, const WantedProperty &wanted)
        : m_packet(packet)
        , m_text(text)
        , m_xmp(xmp)
        , m_wanted(wanted)
        , m_prefixes(packet.namespaces.size())
    { }

    // In the toolkit's order: namespace by namespace, in the order the
    // packet first gives a property of each, and in each the properties in
    // the packet's order.
    void add()
    {
        // Ranks each namespace by the first property that uses it. For properties in namespaces 2,
        // 0, 2 and 1, the ranks come out as 2→0, 0→1 and 1→2.
        std::vector<std::uint32_t> rank(m_packet.namespaces.size(), noNamespace);
        std::uint32_t ranked = 0;
        std::vector<std::pair<const Description *, const Node *>> properties;
        for (const Description &description : m_packet.descriptions) {
            for (const Node &property : description.properties) {
                if (property.ns < rank.size() && rank[property.ns] == noNamespace)
                    rank[property.ns] = ranked++;
                properties.emplace_back(&description, &property);
            }
        }
        const auto rankOf = [&](const Node *property) {
            return property->ns < rank.size() ? rank[property->ns] : noNamespace;
        };
        // The sort is stable, so properties of one namespace keep the packet's order. Any property
        // whose namespace is out of range ranks as noNamespace and sorts last.
        std::stable_sort(properties.begin(), properties.end(),
            [&](const auto &a, const auto &b) { return rankOf(a.second) < rankOf(b.second); });
        for (const auto &[description, property] : properties) {
            // The filter is given the namespaceKey form of the URI, so a URI with or without its
            // trailing slash matches the same wanted namespace.
            if (m_wanted && !m_wanted(namespaceKey(m_packet.uri(property->ns)), property->name.in(m_text)))
                continue;
            const std::optional<std::string> prefix = prefixOf(property->ns, *description);
            if (prefix)
                node(
                    "Xmp." + *prefix + '.' + std::string(property->name.in(m_text)), *property, *description);
        }
    }

private:
    // The packet's own prefix for the namespace where it binds it for the
    // description; "ns" where it binds it on an element inside.
    std::string packetPrefix(std::uint32_t ns, const Description &description) const
    {
        // Searches from the back because a later binding of a prefix hides an earlier one. An
        // empty (default) prefix, or no binding at all, falls back to "ns".
        const auto bound = std::find_if(description.bindings.rbegin(), description.bindings.rend(),
            [&](const Binding &binding) { return binding.ns == ns; });
        std::string prefix
            = bound != description.bindings.rend() && !bound->prefix.empty() ? bound->prefix : "ns";
        // A key names the prefix between dots.
        std::replace(prefix.begin(), prefix.end(), '.', '_');
        return prefix;
    }

    // True when the library already maps the prefix to a namespace. A library error counts as the
    // prefix being free.
    static bool prefixTaken(const std::string &prefix)
    {
        try {
            return !Exiv2::XmpProperties::ns(prefix).empty();
        } catch (const Exiv2::AnyError &) {
            return false;
        }
    }

    // m_prefixes caches one answer per namespace index. A nullopt means not yet looked up, and an
    // empty string means no prefix can be had, so a failed namespace is not tried again.
    std::optional<std::string> prefixOf(std::uint32_t ns, const Description &description)
    {
        if (ns >= m_prefixes.size())
            return std::nullopt;
        std::optional<std::string> &known = m_prefixes[ns];
        if (known)
            return known->empty() ? std::nullopt : known;
        known.emplace();
        const std::string &uri = m_packet.uri(ns);
        // The library takes an empty namespace for none it knows.
        if (uri.empty())
            return std::nullopt;
        // The library's table grows while another thread parses.
        std::lock_guard lock(platform::XmpToolkit::mutex());
        // A prefix the library already knows is used as it is. Otherwise a new one is registered,
        // at most mostNewNamespaces per adder. If the base "cam" is taken, the loop tries "cam_1",
        // then "cam_2", and so on.
        std::string prefix = Exiv2::XmpProperties::prefix(uri);
        if (prefix.empty()) {
            if (m_registered >= mostNewNamespaces)
                return std::nullopt;
            ++m_registered;
            const std::string base = packetPrefix(ns, description);
            prefix = base;
            for (int n = 1; prefixTaken(prefix); ++n)
                prefix = base + '_' + std::to_string(n);
            Exiv2::XmpProperties::registerNs(uri, prefix);
        }
        *known = prefix;
        return known;
    }

    // A key or value the library rejects is dropped here, and the rest of the packet goes on being
    // added.
    void add(const std::string &key, const Exiv2::Value &value)
    {
        try {
            m_xmp.add(Exiv2::XmpKey(key), &value);
        } catch (const Exiv2::AnyError &) {
            // A name the library cannot key: the value is not shown.
        }
    }

    // The text as it is: the library's own reading of a text takes one
    // that starts "type=" for a kind of value.
    static Exiv2::XmpTextValue textValue(const std::string &text)
    {
        // Assigns value_ directly rather than calling read(), so a text starting with "type="
        // stays literal text.
        Exiv2::XmpTextValue value;
        value.value_ = text;
        return value;
    }

    static bool isSimple(const Node &item)
    {
        // Simple items can share one XmpArrayValue; an item with a language needs its own
        // qualifier.
        return (item.form == Form::Text || item.form == Form::Resource) && item.language.empty();
    }

    static bool isLanguageText(const Node &item) { return item.form == Form::Text && !item.language.empty(); }

    void qualified(const std::string &key, const Node &node)
    {
        // Stores the language as the qualifier "key/?xml:lang" after the value itself.
        if (!node.language.empty())
            add(key + "/?xml:lang", textValue(node.language));
    }

    void node(const std::string &key, const Node &node, const Description &description)
    {
        // A structure first gets an empty struct marker. Each field then goes under
        // "key/prefix:name", and a field whose namespace gets no prefix is skipped. Unread forms
        // add nothing.
        switch (node.form) {
        case Form::Text:
        case Form::Resource:
            add(key, textValue(node.text));
            qualified(key, node);
            return;
        case Form::Structure: {
            Exiv2::XmpTextValue structure;
            structure.setXmpStruct();
            add(key, structure);
            for (const Node &field : node.children) {
                if (const std::optional<std::string> prefix = prefixOf(field.ns, description))
                    this->node(
                        key + '/' + *prefix + ':' + std::string(field.name.in(m_text)), field, description);
            }
            return;
        }
        case Form::Bag:
        case Form::Seq:
        case Form::Alt:
            array(key, node, description);
            return;
        case Form::Unread:
            return;
        }
    }

    void array(const std::string &key, const Node &node, const Description &description)
    {
        const std::vector<Node> &items = node.children;
        // An Alt whose items all have a language becomes one LangAltValue keyed by language, so a
        // repeated language keeps only its last text. An empty Alt does not take this path.
        if (node.form == Form::Alt && !items.empty()
            && std::all_of(items.begin(), items.end(), isLanguageText)) {
            Exiv2::LangAltValue texts;
            for (const Node &item : items)
                texts.value_[item.language] = item.text;
            add(key, texts);
            return;
        }
        const Exiv2::XmpValue::XmpArrayType type = node.form == Form::Bag ? Exiv2::XmpValue::xaBag
            : node.form == Form::Seq                                      ? Exiv2::XmpValue::xaSeq
                                                                          : Exiv2::XmpValue::xaAlt;
        // all_of holds on an empty list, so an empty array becomes an empty array value of its
        // kind. Otherwise each simple item's text is appended in order.
        if (std::all_of(items.begin(), items.end(), isSimple)) {
            Exiv2::XmpArrayValue values(node.form == Form::Bag ? Exiv2::xmpBag
                    : node.form == Form::Seq                   ? Exiv2::xmpSeq
                                                               : Exiv2::xmpAlt);
            for (const Node &item : items)
                values.read(item.text);
            add(key, values);
            return;
        }
        // Mixed or nested items get an array marker, then each item under its 1-based index, as in
        // "key[1]" and "key[2]".
        Exiv2::XmpTextValue container;
        container.setXmpArrayType(type);
        add(key, container);
        for (std::size_t i = 0; i < items.size(); ++i)
            this->node(key + '[' + std::to_string(i + 1) + ']', items[i], description);
    }

    const Packet &m_packet;
    std::string_view m_text;
    Exiv2::XmpData &m_xmp;
    const WantedProperty &m_wanted;
    // One cached prefix per index of Packet::namespaces; m_registered counts the namespaces this
    // adder has registered.
    std::vector<std::optional<std::string>> m_prefixes;
    std::size_t m_registered = 0;
};

} // namespace

// The adder is built and used once per call, so its prefix cache and registration count start
// fresh for each packet.
void addPacketValues(
    const Packet &packet, std::string_view text, Exiv2::XmpData &xmp, const WantedProperty &wanted)
{
    ValueAdder(packet, text, xmp, wanted).add();
}

} // namespace engine::records::xmp
