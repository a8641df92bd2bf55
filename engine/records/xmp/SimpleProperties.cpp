// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/xmp/SimpleProperties.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <utility>

namespace engine::records::xmp {

namespace {

// The RDF namespace is matched against the URI a prefix is bound to, not against the prefix
// itself, so rdf:RDF, rdf:Description, rdf:Bag, rdf:Seq, rdf:Alt and rdf:about are recognised
// whichever prefix the packet binds to it.
constexpr std::string_view rdfNs = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
// The reserved prefix xml always names this namespace. nsOf returns it without any declaration,
// and an attribute in it (such as xml:lang) is neither named as a field nor taken as a property.
constexpr std::string_view xmlNs = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view blanks = " \t\r\n";

// Compared byte by byte: the padding of a packet is thousands of blanks,
// each of which a search of a set of characters would look up in turn.
constexpr bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Thrown where the packet must go to the toolkit.
struct NotSurely
{
};

// Each byte of 0x80 or above must lead a sequence of 110xxxxx, 1110xxxx or 11110xxx followed by 1,
// 2 or 3 bytes of 10xxxxxx. Overlong forms, code points past 0x10FFFF and surrogates fail.
// Example: C3 A9 gives 3 << 6 | 0x29 = 0xE9 and is accepted; C0 A9 gives 0x29, below 0x80, and is
// refused as overlong.
bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = std::uint8_t(text[i]);
        int more = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xe0) == 0xc0) {
            more = 1;
            code = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            more = 2;
            code = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + more, which must be inside the text. A lead byte
        // C3 at the very end gives 0 + 1 >= 1 and fails.
        if (i + std::size_t(more) >= text.size())
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = std::uint8_t(text[i + std::size_t(k)]);
            if ((next & 0xc0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3f);
        }
        // The smallest code point each length may carry, indexed by the number of continuation
        // bytes.
        constexpr std::uint32_t least[] = { 0, 0x80, 0x800, 0x10000 };
        if (code < least[more] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += std::size_t(more) + 1;
    }
    return true;
}

// Encodes one code point as 1 to 4 bytes. decoded() calls it only with a code at or below 0x10FFFF
// that is not a surrogate. Example: 0xE9 becomes 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
void appendUtf8(std::string &out, std::uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xc0 | code >> 6);
        out += char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += char(0xe0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3f));
        out += char(0x80 | (code & 0x3f));
    } else {
        out += char(0xf0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3f));
        out += char(0x80 | (code >> 6 & 0x3f));
        out += char(0x80 | (code & 0x3f));
    }
}

// Text with its references replaced; what the toolkit would read otherwise
// (an entity a declaration names, a character XML does not allow) throws.
std::string decoded(std::string_view raw)
{
    // Checking the whole raw text first lets every byte that is not part of a reference be copied
    // as it stands.
    if (!isValidUtf8(raw))
        throw NotSurely();
    std::string text;
    text.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        // The reader splits text at each '<', so this is met only in attribute values, where XML
        // allows no '<'.
        if (c == '<')
            throw NotSurely();
        if (c != '&') {
            text += c;
            ++i;
            continue;
        }
        // A reference ends at the first ';'. More than 12 bytes from '&' to ';' is refused;
        // "&#x10FFFF;" spans 9.
        const std::size_t end = raw.find(';', i);
        if (end == std::string_view::npos || end - i > 12)
            throw NotSurely();
        const std::string_view name = raw.substr(i + 1, end - i - 1);
        if (name == "lt")
            text += '<';
        else if (name == "gt")
            text += '>';
        else if (name == "amp")
            text += '&';
        else if (name == "quot")
            text += '"';
        else if (name == "apos")
            text += '\'';
        else if (name.size() >= 2 && name[0] == '#') {
            // Only a lower-case 'x' marks hex. In "&#X41;" the digits become "X41", and the 'X' is
            // not a digit, so it throws.
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            if (digits.empty())
                throw NotSurely();
            std::uint32_t code = 0;
            for (const char d : digits) {
                int value = -1;
                if (d >= '0' && d <= '9')
                    value = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    value = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    value = d - 'A' + 10;
                if (value < 0)
                    throw NotSurely();
                code = code * (hex ? 16 : 10) + std::uint32_t(value);
                // Checking after every digit keeps the code in 32 bits: at most 0x10FFFF * 16 + 15
                // before the check. Example: "&#233;" runs 2, 23, 233 = 0xE9.
                if (code > 0x10ffff)
                    throw NotSurely();
            }
            // Only what a value holds as it is: the toolkit changes
            // control characters and line ends.
            if (code < 0x20 || (code >= 0xd800 && code <= 0xdfff) || code == 0xfffe || code == 0xffff)
                throw NotSurely();
            appendUtf8(text, code);
        } else {
            throw NotSurely();
        }
        // Reading resumes after the ';'.
        i = end + 1;
    }
    return text;
}

// Whether decoded() would read the text, without making it.
void validate(std::string_view raw)
{
    // Without '&' or '<' only UTF-8 validity matters, so no copy is made. Otherwise decoded() does
    // the full check and its result is dropped.
    if (std::none_of(raw.begin(), raw.end(), [](char c) { return c == '&' || c == '<'; })) {
        if (!isValidUtf8(raw))
            throw NotSurely();
        return;
    }
    decoded(raw);
}

// A name's mark in a set of names: two names that share one are taken for
// the same, which leaves the packet to the toolkit, never reads it wrong.
std::size_t markOf(std::string_view ns, std::string_view local)
{
    // The local name's hash is mixed with a shifted form of the namespace's hash, so one local
    // name in two namespaces gets different marks. A collision only looks like a duplicate and
    // throws.
    const std::size_t first = std::hash<std::string_view>()(ns);
    return first
        ^ (std::hash<std::string_view>()(local) + 0x9e3779b97f4a7c15ULL + (first << 6) + (first >> 2));
}

// Views into the packet. The value is still raw, with its references not yet replaced.
struct Attribute
{
    std::string_view name;
    std::string_view value;
};

struct Tag
{
    std::string_view name;
    std::vector<Attribute> attributes;
    bool closes = false; // </name>
    bool empty = false; // <name/>
};

// One pass over the packet. read() alternates text() on the run before each '<' with markup() on
// the tag. m_open and m_bindings are stacks that close() unwinds. Values come from description()
// for the attribute form and from close() for the element form. Any NotSurely abandons the whole
// reading.
class Reader
{
public:
    // One empty value per wanted property, in the caller's order.
    Reader(std::string_view packet, std::span<const WantedProperty> wanted)
        : m_packet(packet)
        , m_wanted(wanted)
        , m_values(wanted.size())
    { }

    std::vector<std::optional<std::string>> read()
    {
        // A NUL byte, such as those a UTF-16 packet has between its ASCII bytes, is refused at
        // once.
        if (m_packet.find('\0') != std::string_view::npos)
            throw NotSurely();
        // textFrom marks where the text since the last tag begins; markup() then moves m_at past
        // the tag.
        std::size_t textFrom = 0;
        while (m_at < m_packet.size()) {
            const std::size_t open = m_packet.find('<', m_at);
            if (open == std::string_view::npos)
                break;
            text(m_packet.substr(textFrom, open - textFrom));
            m_at = open;
            markup();
            textFrom = m_at;
        }
        // An element still open at the end means unmatched tags.
        if (!m_open.empty())
            throw NotSurely();
        return std::move(m_values);
    }

private:
    // One entry per open element. bindings counts the prefixes it declared, so close() can drop
    // them. role decides how its children are read, and wanted indexes m_wanted when role is
    // Wanted.
    struct Open
    {
        std::string_view name;
        std::size_t bindings = 0;
        enum class Role : std::uint8_t { Other, Rdf, Description, Wanted, Container } role = Role::Other;
        std::size_t wanted = 0;
        bool hasChild = false;
        // The names of its fields so far: the toolkit refuses a packet
        // that gives one twice.
        std::unordered_set<std::size_t> fields = {};
    };

    // A property or a field named where it stands: in the one tree all
    // descriptions make, or in its structure. An array's items share a name.
    void named(std::string_view ns, std::string_view local)
    {
        // Children of a description and the root element go into m_properties, which all
        // descriptions share, so a property given in two descriptions counts as twice. Items of a
        // container are not named, and any other element names into its parent's fields.
        std::unordered_set<std::size_t> *fields = &m_properties;
        if (!m_open.empty() && m_open.back().role == Open::Role::Container)
            return;
        if (!m_open.empty() && m_open.back().role != Open::Role::Description)
            fields = &m_open.back().fields;
        if (!fields->insert(markOf(ns, local)).second)
            throw NotSurely();
    }

    void text(std::string_view raw)
    {
        if (raw.empty())
            return;
        // Whitespace between elements also arrives here and is only checked, never kept.
        if (m_open.empty() || m_open.back().role != Open::Role::Wanted) {
            validate(raw);
            return;
        }
        const std::string value = decoded(raw);
        // The toolkit keeps line ends and blanks as XML reads them; only
        // plain text is taken here.
        if (value.find('\r') != std::string::npos || value.find_first_of(blanks) == 0
            || (!value.empty() && blanks.find(value.back()) != std::string_view::npos))
            throw NotSurely();
        m_text += value;
    }

    // Processing instructions such as the packet wrapper and comments are skipped whole. Any other
    // "<!" (CDATA, DOCTYPE) is refused.
    void markup()
    {
        const std::string_view rest = m_packet.substr(m_at);
        if (rest.starts_with("<?")) {
            skipPast("?>");
        } else if (rest.starts_with("<!--")) {
            skipPast("-->");
        } else if (rest.starts_with("<!")) {
            throw NotSurely();
        } else {
            element(tag());
        }
    }

    void skipPast(std::string_view end)
    {
        // The search starts past the first two characters of the opener.
        const std::size_t found = m_packet.find(end, m_at + 2);
        if (found == std::string_view::npos)
            throw NotSurely();
        m_at = found + end.size();
    }

    static bool isNameChar(char c)
    {
        // A name runs to the first blank, '=', '/', '>', '<' or quote. ':' and non-ASCII bytes
        // count as name characters.
        return c != '=' && c != '/' && c != '>' && c != '<' && c != '"' && c != '\'' && !isBlank(c);
    }

    std::string_view name()
    {
        const std::size_t from = m_at;
        while (m_at < m_packet.size() && isNameChar(m_packet[m_at]))
            ++m_at;
        // "<>" or "< x" gives an empty name and throws.
        if (m_at == from)
            throw NotSurely();
        return m_packet.substr(from, m_at - from);
    }

    void skipBlanks()
    {
        while (m_at < m_packet.size() && isBlank(m_packet[m_at]))
            ++m_at;
    }

    // Reads a start tag, end tag or empty-element tag into views. Blanks between attributes are
    // not required, so a="1"b="2" is accepted. An end tag with attributes throws. Example: <rdf:li
    // xml:lang='x-default'> gives the name rdf:li and one attribute.
    Tag tag()
    {
        Tag tag;
        ++m_at; // '<'
        if (m_at < m_packet.size() && m_packet[m_at] == '/') {
            tag.closes = true;
            ++m_at;
        }
        tag.name = name();
        for (;;) {
            skipBlanks();
            if (m_at >= m_packet.size())
                throw NotSurely();
            const char c = m_packet[m_at];
            if (c == '>') {
                ++m_at;
                return tag;
            }
            if (c == '/' && !tag.closes && m_at + 1 < m_packet.size() && m_packet[m_at + 1] == '>') {
                tag.empty = true;
                m_at += 2;
                return tag;
            }
            if (tag.closes)
                throw NotSurely();
            Attribute attribute;
            attribute.name = name();
            skipBlanks();
            if (m_at >= m_packet.size() || m_packet[m_at] != '=')
                throw NotSurely();
            ++m_at;
            skipBlanks();
            if (m_at >= m_packet.size() || (m_packet[m_at] != '"' && m_packet[m_at] != '\''))
                throw NotSurely();
            // The value ends at the next quote of the same kind, so the other kind may appear
            // inside it.
            const std::size_t close = m_packet.find(m_packet[m_at], m_at + 1);
            if (close == std::string_view::npos)
                throw NotSurely();
            attribute.value = m_packet.substr(m_at + 1, close - m_at - 1);
            m_at = close + 1;
            tag.attributes.push_back(attribute);
        }
    }

    // The namespace a qualified name's prefix names where it stands; an
    // attribute without a prefix is in none, which the toolkit reads its
    // own way.
    std::string_view nsOf(std::string_view qualified, bool attribute = false) const
    {
        // The prefix is what comes before the first colon. An element without one takes the
        // binding of "xmlns".
        const std::size_t colon = qualified.find(':');
        if (attribute && colon == std::string_view::npos)
            throw NotSurely();
        const std::string_view prefix
            = colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon);
        if (prefix == "xml")
            return xmlNs;
        // Searching from the back makes the innermost declaration win over an outer one for the
        // same prefix.
        for (auto binding = m_bindings.rbegin(); binding != m_bindings.rend(); ++binding) {
            if (binding->first == prefix)
                return binding->second;
        }
        // An element or an attribute in no namespace the toolkit refuses.
        throw NotSurely();
    }

    static std::string_view localOf(std::string_view qualified)
    {
        const std::size_t colon = qualified.find(':');
        return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
    }

    static bool isDeclaration(std::string_view name) { return name == "xmlns" || name.starts_with("xmlns:"); }

    // A linear scan that returns the first match, so a wanted property listed twice fills only its
    // first slot.
    std::optional<std::size_t> wantedIndex(std::string_view ns, std::string_view local) const
    {
        for (std::size_t i = 0; i < m_wanted.size(); ++i) {
            if (m_wanted[i].ns == ns && m_wanted[i].name == local)
                return i;
        }
        return std::nullopt;
    }

    // A second value for one wanted property throws.
    void found(std::size_t index, std::string value)
    {
        if (m_values[index])
            throw NotSurely();
        m_values[index] = std::move(value);
    }

    void element(const Tag &tag)
    {
        if (tag.closes) {
            // The match is on the name as written, prefix included: </y:a> does not close <x:a>
            // even where both prefixes name one namespace.
            if (m_open.empty() || m_open.back().name != tag.name)
                throw NotSurely();
            close();
            return;
        }
        if (!m_open.empty())
            m_open.back().hasChild = true;
        Open open { tag.name, 0 };
        // Declarations are bound before nsOf runs, so an element may use a prefix it declares
        // itself.
        for (const Attribute &attribute : tag.attributes) {
            if (!isDeclaration(attribute.name))
                continue;
            const std::string_view prefix
                = attribute.name == "xmlns" ? std::string_view() : attribute.name.substr(6);
            m_bindings.emplace_back(prefix, decoded(attribute.value));
            ++open.bindings;
        }

        const std::string_view ns = nsOf(tag.name);
        const std::string_view local = localOf(tag.name);
        const Open::Role parent = m_open.empty() ? Open::Role::Other : m_open.back().role;
        // rdf:RDF and rdf:Description are never named, and neither are children of rdf:RDF, which
        // must be descriptions anyway.
        if (parent != Open::Role::Rdf && (ns != rdfNs || (local != "RDF" && local != "Description")))
            named(ns, local);
        if (ns == rdfNs && local == "RDF") {
            open.role = Open::Role::Rdf;
        } else if (ns == rdfNs && (local == "Bag" || local == "Seq" || local == "Alt")) {
            open.role = Open::Role::Container;
        } else if (parent == Open::Role::Rdf) {
            // A typed node, or anything else the toolkit reads its own way.
            if (ns != rdfNs || local != "Description")
                throw NotSurely();
            open.role = Open::Role::Description;
            description(tag);
        } else if (parent == Open::Role::Description) {
            // Only wanted properties take the Wanted role. Other properties stay Other, and their
            // children name into their own fields.
            if (const std::optional<std::size_t> index = wantedIndex(ns, local)) {
                // A qualifier (a language, a type) the toolkit reads its own way.
                for (const Attribute &attribute : tag.attributes) {
                    if (!isDeclaration(attribute.name))
                        throw NotSurely();
                }
                open.role = Open::Role::Wanted;
                open.wanted = *index;
                // The wanted element's text starts empty; close() hands it over.
                m_text.clear();
            }
        } else if (parent == Open::Role::Wanted) {
            // A structure, an array or a qualified value.
            throw NotSurely();
        }
        // Pushed before its attributes are read, so m_open.back() below is this element.
        m_open.push_back(std::move(open));
        // A structure's fields given as attributes.
        for (const Attribute &attribute : tag.attributes) {
            // Every attribute value is checked. Attributes of a description are handled in
            // description() instead, since its role is not Other.
            validate(attribute.value);
            if (m_open.back().role == Open::Role::Other && !isDeclaration(attribute.name)) {
                const std::string_view fieldNs = nsOf(attribute.name, true);
                if (fieldNs != rdfNs && fieldNs != xmlNs)
                    named(fieldNs, localOf(attribute.name));
            }
        }
        // An empty element closes at once, so a wanted <x:a/> gives an empty string.
        if (tag.empty)
            close();
    }

    // rdf:about is reconciled across descriptions, other rdf and xml attributes are skipped, and
    // each remaining attribute is a top-level property, named in m_properties and kept when
    // wanted.
    void description(const Tag &tag)
    {
        for (const Attribute &attribute : tag.attributes) {
            if (isDeclaration(attribute.name))
                continue;
            const std::string_view ns = nsOf(attribute.name, true);
            const std::string_view local = localOf(attribute.name);
            if (ns == rdfNs && local == "about") {
                const std::string about = decoded(attribute.value);
                // An empty subject agrees with any, and the first non-empty one is kept. Example:
                // "" then "a" keeps "a"; a later "b" throws.
                if (m_about && *m_about != about && !m_about->empty() && !about.empty())
                    throw NotSurely();
                if (!m_about || m_about->empty())
                    m_about = about;
                continue;
            }
            if (ns == rdfNs || ns == xmlNs)
                continue;
            if (!m_properties.insert(markOf(ns, local)).second)
                throw NotSurely();
            const std::optional<std::size_t> index = wantedIndex(ns, local);
            if (!index)
                continue;
            // XML turns these into spaces in an attribute value, so the raw text would not be the
            // value the toolkit reads.
            if (attribute.value.find_first_of("\t\r\n") != std::string_view::npos)
                throw NotSurely();
            found(*index, decoded(attribute.value));
        }
    }

    void close()
    {
        // A wanted element with any child element is refused rather than read as text.
        const Open &open = m_open.back();
        if (open.role == Open::Role::Wanted) {
            if (open.hasChild)
                throw NotSurely();
            found(open.wanted, std::move(m_text));
            m_text.clear();
        }
        // This element's bindings are last on the stack, since those of elements inside it went at
        // their own close.
        m_bindings.resize(m_bindings.size() - open.bindings);
        m_open.pop_back();
    }

    std::string_view m_packet;
    std::span<const WantedProperty> m_wanted;
    std::vector<std::optional<std::string>> m_values;
    std::size_t m_at = 0;
    std::vector<Open> m_open;
    // Each prefix declared where the reading stands, and its namespace.
    std::vector<std::pair<std::string_view, std::string>> m_bindings;
    // The first non-empty rdf:about seen, or an empty one until a non-empty one is.
    std::optional<std::string> m_about;
    // Marks of every top-level property across all descriptions, plus the root element.
    std::unordered_set<std::size_t> m_properties;
    // The text gathered so far for the wanted element being read.
    std::string m_text;
};

} // namespace

std::optional<std::vector<std::optional<std::string>>> simpleProperties(
    std::string_view packet, std::span<const WantedProperty> wanted)
{
    try {
        return Reader(packet, wanted).read();
    } catch (const NotSurely &) {
        return std::nullopt;
    }
}

} // namespace engine::records::xmp
