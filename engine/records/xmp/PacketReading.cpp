// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/xmp/PacketReading.h"

#include "engine/records/xmp/XmlText.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace engine::records::xmp {

using namespace engine::walks;

namespace {

// The only URI the "xml" prefix may be bound to, and the only prefix that URI may take; bind
// refuses either one alone.
constexpr std::string_view xmlNamespace = "http://www.w3.org/XML/1998/namespace";
// Deeper than any structure a sound packet nests, and than the elements a
// writer puts around its RDF.
constexpr int deepest = 32;
// How many elements may enclose the RDF before the document is refused.
constexpr int deepestWrapper = 8;
// What a node costs the budget beside its bytes: the reading keeps it.
constexpr std::size_t nodeCost = 8;

using Token = XmlScan::Token;

// Reads the packet in one pass over the scan's tokens by recursive descent, from document through
// rdf and description to propertyElement and its content readers. Namespace bindings live in
// per-prefix stacks; each successful bind is matched by an unbind of the count it returned, in
// reverse nesting order.
class Reader
{
public:
    // valuesOf is held by reference and must outlive the reader.
    Reader(std::string_view text, walks::WalkBudget &budget, Keep keep, const WantedProperty &valuesOf)
        : m_text(text)
        , m_scan(text)
        , m_budget(budget)
        , m_keep(keep)
        , m_valuesOf(valuesOf)
    { }

    std::optional<Packet> read()
    {
        // Texts of uint32 size or more are refused, so every offset fits the 32-bit ranges; the
        // budget pays for the whole text up front.
        if (m_text.size() >= std::numeric_limits<std::uint32_t>::max() || !m_budget.spend(m_text.size())
            || !isXmlText(m_text))
            return std::nullopt;
        if (!document())
            return std::nullopt;
        m_packet.work.namespaces = m_packet.namespaces.size();
        for (const std::uint64_t count : m_perNamespace)
            m_packet.work.namespacePairs += count * (count - std::min<std::uint64_t>(count, 1)) / 2;
        return std::move(m_packet);
    }

private:
    // A tag as the scan read it, kept while the next ones are read.
    struct Tag
    {
        // The whole tag from '<' to '>'.
        TextRange range;
        TextRange name;
        bool closesItself = false;
        std::vector<XmlScan::Attribute> attributes;
    };

    struct Name
    {
        std::uint32_t ns = noNamespace;
        std::string_view local;
        TextRange localRange;
    };

    Token next()
    {
        // The tag is copied out because the scan's fields change with each token, while the tag's
        // name and attributes are needed after its content is read.
        const Token token = m_scan.next();
        if (token == Token::StartTag)
            m_tag = Tag { m_scan.range, m_scan.name, m_scan.closesItself, m_scan.attributes };
        return token;
    }

    bool blank(TextRange range) const
    {
        const std::string_view text = range.in(m_text);
        return std::all_of(text.begin(), text.end(), isXmlBlank);
    }

    bool node()
    {
        // Each node is counted and charged nodeCost on top of its bytes.
        ++m_packet.work.nodes;
        return m_budget.spend(nodeCost);
    }

    bool deeper(int depth)
    {
        // The deepest depth is recorded even past the limit, which alone decides the result.
        m_packet.work.depth = std::max(m_packet.work.depth, depth);
        return depth <= deepest;
    }

    std::uint32_t namespaceIndex(std::string uri)
    {
        // Each distinct URI gets an index in first-seen order, with a per-namespace counter grown
        // in step so the index serves both.
        const auto [found, added]
            = m_index.try_emplace(std::move(uri), std::uint32_t(m_packet.namespaces.size()));
        if (added) {
            m_packet.namespaces.push_back(found->first);
            m_perNamespace.push_back(0);
        }
        return found->second;
    }

    // Binds the namespaces the tag declares; how many, for unbind. False
    // where a declaration is not sound.
    std::optional<std::size_t> bind(const Tag &tag)
    {
        std::size_t count = 0;
        for (const XmlScan::Attribute &attribute : tag.attributes) {
            const std::string_view name = attribute.name.in(m_text);
            if (name != "xmlns" && !name.starts_with("xmlns:"))
                continue;
            // "xmlns" alone gives the empty, default prefix; "xmlns:dc" gives "dc".
            const std::string_view prefix = name.size() > 5 ? name.substr(6) : std::string_view();
            std::string uri;
            // A prefix is a name of no colon.
            if (!appendDecoded(attribute.value.in(m_text), true, uri) || prefix == "xmlns"
                || prefix.find(':') != std::string_view::npos || (prefix == "xml") != (uri == xmlNamespace)
                || (!prefix.empty() && uri.empty()))
                return std::nullopt;
            // The URI's bytes plus a node's cost are charged per declaration.
            if (!m_budget.spend(uri.size() + nodeCost))
                return std::nullopt;
            // An empty URI, allowed only on the default prefix, binds it to no namespace, undoing
            // an outer default.
            const std::uint32_t ns = uri.empty() ? noNamespace : namespaceIndex(std::move(uri));
            // Pushed both on the prefix's own stack, for resolve, and on the ordered list, for
            // unbind and for bindings.
            m_byPrefix[prefix].push_back(ns);
            m_bound.push_back({ prefix, ns });
            ++count;
        }
        return count;
    }

    void unbind(std::size_t count)
    {
        // Pops the most recent bindings, so it must undo the innermost bind first.
        for (; count > 0; --count) {
            std::vector<std::uint32_t> &stack = m_byPrefix[m_bound.back().first];
            stack.pop_back();
            m_bound.pop_back();
        }
    }

    // The namespace and local name of a tag's or an attribute's name; none
    // where its prefix is bound to none. An attribute without a prefix is
    // in no namespace.
    std::optional<Name> resolve(TextRange range, bool attribute) const
    {
        const std::string_view name = range.in(m_text);
        // Splits at the first colon: "dc:title" gives prefix "dc" and local "title".
        const std::size_t colon = name.find(':');
        const std::string_view prefix
            = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
        const std::uint32_t localAt = colon == std::string_view::npos ? 0 : std::uint32_t(colon + 1);
        Name resolved { noNamespace, name.substr(localAt), { range.at + localAt, range.end } };
        // An empty local name or a second colon, as in "a:b:c", is refused.
        if (resolved.local.empty() || resolved.local.find(':') != std::string_view::npos)
            return std::nullopt;
        // The "xml" prefix needs no declaration.
        if (prefix == "xml") {
            resolved.ns = m_xml;
            return resolved;
        }
        if (attribute && prefix.empty())
            return resolved;
        // The innermost binding wins; an unprefixed element with no default binding is in no
        // namespace, while an unbound named prefix is refused.
        const auto bound = m_byPrefix.find(prefix);
        if (bound != m_byPrefix.end() && !bound->second.empty())
            resolved.ns = bound->second.back();
        else if (!prefix.empty())
            return std::nullopt;
        return resolved;
    }

    bool isRdf(const Name &name, std::string_view local) const
    {
        // Compares the URI, so the RDF namespace is found under any prefix.
        return name.ns != noNamespace && m_packet.uri(name.ns) == rdfNamespace && name.local == local;
    }

    bool isXml(const Name &name, std::string_view local) const
    {
        return name.ns == m_xml && name.local == local;
    }

    static bool isDeclaration(std::string_view name) { return name == "xmlns" || name.starts_with("xmlns:"); }

    // Compares names as written, not as resolved, so an end tag must spell its prefix as the start
    // tag did.
    bool endsTag(const Tag &tag) { return m_scan.name.in(m_text) == tag.name.in(m_text); }

    // The document around the RDF: the packet's processing instructions, a
    // wrapper or two (x:xmpmeta) and the blanks that pad it.
    bool document()
    {
        // The xml namespace is registered before any other so the "xml" prefix always has an
        // index.
        m_xml = namespaceIndex(std::string(xmlNamespace));
        struct Wrapper
        {
            Tag tag;
            std::size_t bound = 0;
        };
        std::vector<Wrapper> wrappers;
        // Whether a top-level element has ended; a second one is refused.
        bool rootClosed = false;
        bool rdfRead = false;
        // The end of the last token that was not blank text, where a padding before the closing
        // instruction begins.
        std::uint32_t markupEnd = 0;
        for (;;) {
            const Token token = next();
            switch (token) {
            case Token::End:
                // Only a document that held the RDF and closed every wrapper is accepted.
                return rdfRead && wrappers.empty();
            case Token::Fault:
                return false;
            case Token::Text: {
                // Text stands only inside the elements around the RDF; a
                // byte order mark may open the text.
                TextRange text = m_scan.range;
                // A byte order mark at the very start is left out of the blank check.
                if (text.at == 0 && m_text.starts_with("\xef\xbb\xbf"))
                    text.at = std::min<std::uint32_t>(3, text.end);
                // Blank text skips the markupEnd update, so blanks fall into the padding.
                if (blank(text))
                    continue;
                if (wrappers.empty())
                    return false;
                break;
            }
            case Token::Instruction:
                // The padding is the run between the last markup outside every wrapper and the
                // closing xpacket instruction, kept only when not empty.
                if (m_scan.range.in(m_text).starts_with("<?xpacket end") && wrappers.empty()
                    && markupEnd < m_scan.range.at)
                    m_packet.padding = TextRange { markupEnd, m_scan.range.at };
                break;
            case Token::Comment:
            case Token::Cdata:
                // Comments may stand outside the wrappers; CDATA may not.
                if (wrappers.empty() && token == Token::Cdata)
                    return false;
                break;
            case Token::StartTag: {
                if (rootClosed && wrappers.empty())
                    return false;
                const Tag tag = m_tag;
                const std::optional<std::size_t> bound = bind(tag);
                const std::optional<Name> name = bound ? resolve(tag.name, false) : std::nullopt;
                if (!name)
                    return false;
                if (isRdf(*name, "RDF")) {
                    // Only one RDF element is read; rdf reads it to its end tag.
                    if (rdfRead || !rdf(tag))
                        return false;
                    rdfRead = true;
                    // The RDF is already read whole, so its bindings go at once.
                    unbind(*bound);
                    rootClosed = wrappers.empty();
                } else if (tag.closesItself) {
                    unbind(*bound);
                    rootClosed = wrappers.empty();
                } else {
                    // Any other element opens a wrapper whose bindings stay until its end tag.
                    if (wrappers.size() >= deepestWrapper)
                        return false;
                    wrappers.push_back({ tag, *bound });
                }
                break;
            }
            case Token::EndTag:
                if (wrappers.empty() || !endsTag(wrappers.back().tag))
                    return false;
                // A wrapper's end tag must match the innermost open one.
                unbind(wrappers.back().bound);
                wrappers.pop_back();
                rootClosed = wrappers.empty();
                break;
            }
            markupEnd = m_scan.range.end;
        }
    }

    // Reads on over blanks, comments and instructions to the next tag;
    // false at anything else.
    Token nextTag()
    {
        // Blank text and CDATA, comments and instructions are passed; anything else but a tag, the
        // end included, comes back as a fault.
        for (;;) {
            const Token token = next();
            if (token == Token::Comment || token == Token::Instruction
                || ((token == Token::Text || token == Token::Cdata) && blank(m_scan.text)))
                continue;
            return token == Token::StartTag || token == Token::EndTag ? token : Token::Fault;
        }
    }

    bool rdf(const Tag &tag)
    {
        // A self-closing RDF holds no descriptions, which the reading accepts.
        if (tag.closesItself)
            return true;
        for (;;) {
            const Token token = nextTag();
            if (token == Token::EndTag)
                return endsTag(tag);
            // Every child of the RDF must be an rdf:Description.
            if (token != Token::StartTag || !description(m_tag))
                return false;
        }
    }

    // The bindings in force where a description starts.
    std::vector<Binding> bindings()
    {
        std::vector<Binding> all;
        // An empty list when the budget refuses the charge.
        if (!m_budget.spend(m_bound.size() * nodeCost))
            return all;
        all.reserve(m_bound.size());
        for (const auto &[prefix, ns] : m_bound) {
            // Bindings to no namespace are dropped; hidden ones stay, listed before those that
            // hide them.
            if (ns != noNamespace)
                all.push_back({ std::string(prefix), ns });
        }
        return all;
    }

    // A property given as an attribute: its text.
    std::optional<Node> attributeNode(const XmlScan::Attribute &attribute, const Name &name)
    {
        Node property;
        property.attribute = true;
        property.ns = name.ns;
        property.name = name.localRange;
        property.qualifiedName = attribute.name;
        // The attribute's whole range, for removal, and its value's range, for replacing its text.
        property.whole = attribute.whole;
        property.content = attribute.value;
        // The value is decoded only when the property's values are kept.
        if (!node() || (m_values && !appendDecoded(attribute.value.in(m_text), true, property.text)))
            return std::nullopt;
        return property;
    }

    bool description(const Tag tag)
    {
        const std::optional<std::size_t> bound = bind(tag);
        const std::optional<Name> name = bound ? resolve(tag.name, false) : std::nullopt;
        if (!name || !isRdf(*name, "Description"))
            return false;
        Description read;
        read.startTag = tag.range;
        read.qualifiedName = tag.name;
        read.closesItself = tag.closesItself;
        // Under Keep::Work nothing about the description is kept but counts.
        if (m_keep != Keep::Work)
            read.bindings = bindings();
        read.whole = tag.range;
        // Attribute properties come first, in the order the tag gives them.
        if (!fields(tag, read))
            return false;
        if (!tag.closesItself) {
            for (;;) {
                const Token token = nextTag();
                if (token == Token::EndTag && endsTag(tag))
                    break;
                std::optional<Name> named;
                if (token == Token::StartTag) {
                    // Resolved with the bindings of its own tag too.
                    const std::optional<std::size_t> own = bind(m_tag);
                    named = own ? resolve(m_tag.name, false) : std::nullopt;
                    if (own)
                        unbind(*own);
                }
                if (!named)
                    return false;
                // Set per top-level property and consulted by every nested read below it.
                m_values = wantsValues(*named);
                std::optional<Node> property = propertyElement(m_tag, 1, false);
                if (!property)
                    return false;
                keepProperty(read, std::move(*property));
            }
            // The description reaches to its end tag's end.
            read.whole.end = m_scan.range.end;
        }
        unbind(*bound);
        ++m_packet.work.descriptions;
        if (m_keep != Keep::Work)
            m_packet.descriptions.push_back(std::move(read));
        return true;
    }

    bool wantsValues(const Name &name) const
    {
        // Keep::Values keeps every value, Keep::Places only those valuesOf asks for, and
        // Keep::Work none.
        return m_keep == Keep::Values
            || (m_keep == Keep::Places && m_valuesOf && name.ns != noNamespace
                && m_valuesOf(namespaceKey(m_packet.uri(name.ns)), name.local));
    }

    void keepProperty(Description &read, Node &&property)
    {
        // Counted per namespace even when properties are not kept.
        ++m_perNamespace[property.ns];
        if (m_keep != Keep::Work)
            read.properties.push_back(std::move(property));
    }

    // A field or an item: counted, and kept where the values are.
    void adopt(Node &owner, Node &&child) const
    {
        // Always counted; the child node is kept only with values.
        ++owner.count;
        if (m_values)
            owner.children.push_back(std::move(child));
    }

    // The properties a description gives as its tag's attributes. False
    // where one is not sound; a description's subject and the like are no
    // properties.
    bool fields(const Tag &tag, Description &into)
    {
        return attributeFields(tag, true, [&](Node &&field) { keepProperty(into, std::move(field)); });
    }

    // The fields a structure gives as its tag's attributes.
    bool fields(const Tag &tag, Node &owner)
    {
        return attributeFields(tag, false, [&](Node &&field) { adopt(owner, std::move(field)); });
    }

    template <typename Take> bool attributeFields(const Tag &tag, bool topLevel, Take take)
    {
        for (const XmlScan::Attribute &attribute : tag.attributes) {
            if (isDeclaration(attribute.name.in(m_text)))
                continue;
            const std::optional<Name> name = resolve(attribute.name, true);
            if (!name)
                return false;
            // Older writers name the subject without RDF's namespace.
            const bool subject = name->local == "about" || name->local == "ID" || name->local == "nodeID";
            if ((name->ns == noNamespace || isRdf(*name, name->local)) && subject)
                continue;
            // Attributes such as xml:lang on the tag are not properties.
            if (name->ns == m_xml)
                continue;
            // Any other attribute without a namespace, or in RDF's, is refused.
            if (name->ns == noNamespace || m_packet.uri(name->ns) == rdfNamespace)
                return false;
            // Only description attributes decide m_values; a structure's attribute fields inherit
            // it from their property.
            if (topLevel)
                m_values = wantsValues(*name);
            std::optional<Node> field = attributeNode(attribute, *name);
            if (!field)
                return false;
            take(std::move(*field));
        }
        return true;
    }

    // Passes over an element whose content is not read, to its end tag.
    bool skip(const Tag &tag, int depth)
    {
        if (tag.closesItself)
            return true;
        // Open element names are stacked so each end tag must match the innermost, and each nested
        // start tag is charged and depth-checked.
        std::vector<TextRange> open { tag.name };
        while (!open.empty()) {
            const Token token = next();
            if (token == Token::StartTag && !m_tag.closesItself) {
                if (!node() || !deeper(depth + int(open.size())))
                    return false;
                open.push_back(m_tag.name);
            } else if (token == Token::StartTag) {
                if (!node())
                    return false;
            } else if (token == Token::EndTag) {
                if (m_scan.name.in(m_text) != open.back().in(m_text))
                    return false;
                open.pop_back();
            } else if (token == Token::End || token == Token::Fault) {
                // The text ending or a scan fault before the element closes fails the reading.
                return false;
            }
        }
        return true;
    }

    // The fields or the items of the element the scan stands at, each
    // property element to its end, up to the element's end tag: the
    // owner's, where blanks alone stand between them.
    bool childElements(const Tag &tag, int depth, bool items, Node &owner)
    {
        for (;;) {
            const Token token = nextTag();
            if (token == Token::EndTag)
                return endsTag(tag);
            std::optional<Node> child
                = token == Token::StartTag ? propertyElement(m_tag, depth + 1, items) : std::nullopt;
            if (!child)
                return false;
            // Checked before adopt, which moves the child.
            unreadWithValue(owner, *child);
            adopt(owner, std::move(*child));
        }
    }

    // The fields of a structure given as a description inside a property.
    bool nestedDescription(const Tag &tag, int depth, Node &owner)
    {
        owner.form = Form::Structure;
        if (!fields(tag, owner))
            return false;
        // A structure's fields are its tag's attributes and then any child elements.
        return tag.closesItself || childElements(tag, depth, false, owner);
    }

    // A structure of an rdf:value is a value with qualifiers, which the
    // reading does not take apart.
    void unreadWithValue(Node &owner, const Node &field) const
    {
        // Items carry no namespace, so only an rdf:value field marks the owner.
        if (field.ns != noNamespace && m_packet.uri(field.ns) == rdfNamespace)
            owner.form = Form::Unread;
    }

    bool array(const Tag &tag, const Name &name, int depth, Node &owner)
    {
        // Only called for Bag, Seq and Alt, so anything else here is Alt.
        owner.form = name.local == "Bag" ? Form::Bag : name.local == "Seq" ? Form::Seq : Form::Alt;
        return tag.closesItself || childElements(tag, depth, true, owner);
    }

    // The element the scan stands at, a property, a field or an item, to
    // its end tag.
    std::optional<Node> propertyElement(const Tag tag, int depth, bool item)
    {
        // The depth check and the node charge come before anything is bound.
        if (!deeper(depth) || !node())
            return std::nullopt;
        const std::optional<std::size_t> bound = bind(tag);
        const std::optional<Name> name = bound ? resolve(tag.name, false) : std::nullopt;
        // An element in no namespace is refused, an item must be rdf:li and a non-item must not,
        // and of RDF's other names only rdf:value stands as a property or field.
        if (!name || name->ns == noNamespace || item != isRdf(*name, "li")
            || (!item && m_packet.uri(name->ns) == rdfNamespace && name->local != "value"))
            return std::nullopt;
        Node read;
        read.ns = item ? noNamespace : name->ns;
        read.name = name->localRange;
        read.qualifiedName = tag.name;
        read.whole = tag.range;
        // Content starts as an empty range at the start tag's end and stays so for a self-closing
        // element, which the editing relies on.
        read.content = { tag.range.end, tag.range.end };
        std::optional<std::string> resource;
        std::optional<std::string_view> parseType;
        // An rdf:value element itself is kept unread.
        bool unread = isRdf(*name, "value");
        for (const XmlScan::Attribute &attribute : tag.attributes) {
            if (isDeclaration(attribute.name.in(m_text)))
                continue;
            const std::optional<Name> attributeName = resolve(attribute.name, true);
            if (!attributeName)
                return std::nullopt;
            const std::string_view value = attribute.value.in(m_text);
            if (isXml(*attributeName, "lang")) {
                if ((m_values && !appendDecoded(value, true, read.language)) || !node())
                    return std::nullopt;
            } else if (isRdf(*attributeName, "resource")) {
                // Emplaced even when not decoded, so the resource's presence is known.
                resource.emplace();
                if (m_values && !appendDecoded(value, true, *resource))
                    return std::nullopt;
            } else if (isRdf(*attributeName, "parseType")) {
                parseType = value;
            } else if (isRdf(*attributeName, "ID") || isRdf(*attributeName, "datatype")) {
                // rdf:ID and rdf:datatype are passed over without effect.
                continue;
            } else if (attributeName->ns == noNamespace || attributeName->ns == m_xml
                || m_packet.uri(attributeName->ns) == rdfNamespace) {
                // Any other attribute without namespace, in xml's or in RDF's, makes the element
                // unread rather than failing it.
                unread = true;
            } else {
                // A namespaced attribute is a field of the element, making it a structure.
                std::optional<Node> field = attributeNode(attribute, *attributeName);
                if (!field)
                    return std::nullopt;
                adopt(read, std::move(*field));
            }
        }
        const bool resourceType = parseType == "Resource";
        // parseType "Resource" makes a structure; any other value leaves the element unread.
        unread = unread || (parseType && !resourceType);
        if (!(tag.closesItself ? closedElement(read, resource, resourceType, unread)
                               : elementContent(tag, depth, read, resource, resourceType, unread)))
            return std::nullopt;
        // The last token read is the element's end tag, or the self-closing start tag itself.
        read.whole.end = m_scan.range.end;
        unbind(*bound);
        if (read.form == Form::Structure) {
            const std::uint64_t fields = read.count;
            // Pairs among a structure's fields: five fields give ten.
            m_packet.work.fieldPairs += fields * (fields - std::min<std::uint64_t>(fields, 1)) / 2;
        }
        return read;
    }

    // An element that closes itself: an empty text, a resource, or a
    // structure whose fields are its attributes.
    static bool closedElement(
        Node &read, const std::optional<std::string> &resource, bool resourceType, bool unread)
    {
        // rdf:resource with fields or parseType Resource is unread, fields or Resource type alone
        // a structure, a bare resource its URI; otherwise the form Node starts with, with empty
        // text.
        if (unread || (resource && (read.count > 0 || resourceType)))
            read.form = Form::Unread;
        else if (resourceType || read.count > 0)
            read.form = Form::Structure;
        else if (resource) {
            read.form = Form::Resource;
            read.text = *resource;
        }
        return true;
    }

    bool elementContent(const Tag &tag, int depth, Node &read, const std::optional<std::string> &resource,
        bool resourceType, bool unread)
    {
        if (unread) {
            // Fields already adopted from attributes are dropped and the content skipped to the
            // end tag, which content.end stops before.
            read.form = Form::Unread;
            read.children.clear();
            read.count = 0;
            if (!skip(tag, depth))
                return false;
            read.content.end = m_scan.range.at;
            return true;
        }
        if (resourceType) {
            read.form = Form::Structure;
            // The content ends where the end tag starts even when the reading fails.
            const bool whole = childElements(tag, depth, false, read);
            read.content.end = m_scan.range.at;
            return whole;
        }
        std::string text;
        bool child = false;
        bool blankText = true;
        for (;;) {
            const Token token = next();
            if (token == Token::Text || token == Token::Cdata) {
                const bool blankHere = blank(m_scan.text);
                // After a child element only blank text may follow.
                if (child && !blankHere)
                    return false;
                blankText = blankText && blankHere;
                // Text is charged and decoded only with values; CDATA is taken as it stands, other
                // text is decoded.
                if (!m_values)
                    continue;
                if (!m_budget.spend(m_scan.text.size())
                    || !(token == Token::Cdata ? (text.append(m_scan.text.in(m_text)), true)
                                               : appendDecoded(m_scan.text.in(m_text), false, text)))
                    return false;
            } else if (token == Token::StartTag) {
                // At most one child element, and only after blank text.
                if (child || !blankText)
                    return false;
                child = true;
                const Tag inner = m_tag;
                const std::optional<std::size_t> bound = bind(inner);
                const std::optional<Name> name = bound ? resolve(inner.name, false) : std::nullopt;
                if (!name)
                    return false;
                bool whole = false;
                // Arrays and nested descriptions are read into this node; any other element leaves
                // it unread, skipped one level deeper.
                if (isRdf(*name, "Bag") || isRdf(*name, "Seq") || isRdf(*name, "Alt")) {
                    whole = array(inner, *name, depth, read);
                } else if (isRdf(*name, "Description")) {
                    whole = nestedDescription(inner, depth, read);
                } else {
                    read.form = Form::Unread;
                    whole = skip(inner, depth + 1);
                }
                unbind(*bound);
                if (!whole)
                    return false;
            } else if (token == Token::EndTag) {
                if (!endsTag(tag))
                    return false;
                break;
            } else if (token == Token::End || token == Token::Fault) {
                return false;
            }
        }
        read.content.end = m_scan.range.at;
        if (child) {
            // A child element alongside rdf:resource is unread.
            if (resource)
                read.form = Form::Unread;
            return true;
        }
        if (resource) {
            // A resource element may hold only blanks and no attribute fields.
            if (!blankText || read.count > 0)
                return false;
            read.form = Form::Resource;
            read.text = *resource;
        } else if (read.count > 0) {
            if (!blankText)
                return false;
            // Attribute fields with only blanks inside make a structure.
            read.form = Form::Structure;
        } else {
            read.text = std::move(text);
        }
        return true;
    }

    std::string_view m_text;
    XmlScan m_scan;
    walks::WalkBudget &m_budget;
    const Keep m_keep;
    const WantedProperty &m_valuesOf;
    // Whether the values of the property being read are kept.
    bool m_values = true;
    Tag m_tag;
    Packet m_packet;
    std::uint32_t m_xml = 0;
    std::unordered_map<std::string, std::uint32_t> m_index;
    std::vector<std::uint64_t> m_perNamespace;
    // Prefixes are views into the text, which outlives the reader.
    std::unordered_map<std::string_view, std::vector<std::uint32_t>> m_byPrefix;
    // Bindings in the order made, so unbind and bindings see the innermost last.
    std::vector<std::pair<std::string_view, std::uint32_t>> m_bound;
};

} // namespace

std::optional<Packet> readPacket(
    std::string_view text, walks::WalkBudget &budget, Keep keep, const WantedProperty &valuesOf)
{
    // Some writers end the packet with the NUL of a C string, which
    // readers pass over.
    const std::size_t end = text.find_last_not_of('\0');
    // A text of NULs alone becomes empty, which the reading then refuses for want of RDF.
    return Reader(text.substr(0, end == std::string_view::npos ? 0 : end + 1), budget, keep, valuesOf).read();
}

std::string namespaceKey(std::string_view uri)
{
    std::string key(uri);
    if (!key.empty() && key.back() != '/' && key.back() != '#')
        key += '/';
    return key;
}

} // namespace engine::records::xmp
