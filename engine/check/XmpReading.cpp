// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/check/XmpReading.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace engine::check {

namespace {

// Compared against the reader's namespaceUri() to tell RDF's own elements and attributes (RDF,
// Description, li, about, resource, parseType) from the properties a packet holds.
constexpr QStringView rdfNamespace = u"http://www.w3.org/1999/02/22-rdf-syntax-ns#";
// Attributes in this namespace (xml:lang among them) are never taken as properties; xml:lang is
// read apart as a value's language.
constexpr QStringView xmlNamespace = u"http://www.w3.org/XML/1998/namespace";
// The same, to look attributes up by without making a string of them.
constexpr QLatin1StringView rdfNamespaceLatin1("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
constexpr QLatin1StringView xmlNamespaceLatin1("http://www.w3.org/XML/1998/namespace");
// Deeper than any structure a sound packet nests.
constexpr int deepest = 32;

// Each piece of the one form says how long it is, so that no text can pass
// for the form's own marks.
std::string counted(char kind, std::string_view text)
{
    // Example: counted('=', "ab") gives "=2:ab", so a value that itself holds "=2:" or ':' cannot
    // end a piece early or start another.
    return kind + std::to_string(text.size()) + ':' + std::string(text);
}

// The count is of UTF-8 bytes, not of UTF-16 units: "é" counts 2.
std::string counted(char kind, QStringView text)
{
    return counted(kind, text.toUtf8().toStdString());
}

using Key = std::pair<std::string, std::string>;
using Fields = std::vector<std::pair<Key, std::string>>;

// A key is the namespace URI and the local name, so two prefixes bound to one URI give the same
// key.
Key keyOf(QStringView ns, QStringView name)
{
    return { ns.toUtf8().toStdString(), name.toUtf8().toStdString() };
}

bool isRdf(const QXmlStreamReader &xml, QStringView name)
{
    return xml.namespaceUri() == rdfNamespace && xml.name() == name;
}

// One pass over one packet. read() skips to rdf:RDF and hands each rdf:Description to
// readDescription, which takes properties from attributes and from child elements through
// propertyValue. propertyValue recurses into structures and arrays, and every step draws on the
// one budget. m_propertyNs and m_leftOutOne carry the filter's state through that recursion.
class RdfReader
{
public:
    // fromRawData wraps the packet's bytes without copying them, so they must outlive the reader.
    RdfReader(ByteSpan packet, ReadBudget &budget, const FieldFilter &leftOut)
        : m_xml(
            QByteArray::fromRawData(reinterpret_cast<const char *>(packet.data()), qsizetype(packet.size())))
        , m_budget(budget)
        , m_leftOut(leftOut)
    { }

    // A packet with no rdf:RDF adds nothing and is true only where the XML ended without error.
    // Otherwise it is true only where every child of rdf:RDF is a readable rdf:Description.
    bool read(XmpProperties &into)
    {
        // Up to its RDF: a packet's wrapper and what pads it matter not.
        while (!(m_xml.isStartElement() && isRdf(m_xml, u"RDF"))) {
            if (!next())
                return !m_xml.hasError() && m_xml.atEnd();
        }
        QString subject;
        // The subject is taken from the first description whose about is not empty; later
        // descriptions' subjects are not read.
        const bool read = eachChild([&] {
            if (subject.isEmpty())
                subject = subjectOf(m_xml.attributes());
            Fields fields;
            if (!isRdf(m_xml, u"Description") || !readDescription(0, fields))
                return false;
            // Values left empty, such as a structure whose fields the filter all dropped, are not
            // stored. A property given by several descriptions gathers all their values.
            for (auto &[key, value] : fields) {
                if (!value.empty())
                    into[key].push_back(std::move(value));
            }
            return true;
        });
        // The description's subject reads as a value of its own to
        // another reader, which no write may change unasked.
        if (!subject.isEmpty())
            into[keyOf(rdfNamespace, u"about")].push_back(counted('=', subject));
        return read;
    }

private:
    bool next()
    {
        // Each token costs one, plus the length of its text, so many tiny tokens and long text
        // both run the budget down; a parse error ends reading as a failure.
        if (!m_budget.spend(1) || m_xml.atEnd())
            return false;
        m_xml.readNext();
        if (m_xml.hasError())
            return false;
        return m_budget.spend(std::uint64_t(m_xml.text().size()));
    }

    // Reads each child element of the element the reader stands at, to its
    // end, where nothing but blanks stands between them.
    template <typename Child> bool eachChild(Child child)
    {
        // Returns at the element's own end only because each child callback reads its element
        // through to that element's end; a child left half-read would end the loop at its own end
        // tag instead.
        for (;;) {
            if (!next())
                return false;
            if (m_xml.isEndElement())
                return true;
            // Text other than blanks between children makes the whole element unreadable.
            if (m_xml.isCharacters() && !m_xml.isWhitespace())
                return false;
            if (m_xml.isStartElement() && !child())
                return false;
        }
    }

    static QString subjectOf(const QXmlStreamAttributes &attributes)
    {
        // Prefers rdf:about and falls back to an about without a namespace.
        const QStringView about = attributes.value(rdfNamespaceLatin1, QLatin1StringView("about"));
        return (about.isEmpty() ? attributes.value(QLatin1StringView(), QLatin1StringView("about")) : about)
            .toString();
    }

    // A description's properties, given as its attributes or its elements.
    bool readDescription(int depth, Fields &fields)
    {
        // Attributes are taken before eachChild moves the reader off the element.
        attributeFields(depth, fields);
        return eachChild([&] {
            Key key = keyOf(m_xml.namespaceUri(), m_xml.name());
            // At depth 0 each child is a top-level property; its namespace is kept for the filter
            // of the fields nested inside it.
            if (depth == 0)
                m_propertyNs = key.first;
            // Only nested fields can be left out; the value is still read, so that the reader
            // passes its end either way.
            const bool leftOut = depth > 0 && isLeftOut(key);
            std::optional<std::string> value = propertyValue(depth + 1);
            if (value && !leftOut)
                fields.emplace_back(std::move(key), std::move(*value));
            else if (leftOut)
                m_leftOutOne = true;
            // A child that cannot be read fails the whole description, whether or not it was left
            // out.
            return value.has_value();
        });
    }

    bool isLeftOut(const Key &field) const
    {
        // An empty filter leaves nothing out.
        return m_leftOut && m_leftOut(m_propertyNs, field.first, field.second);
    }

    // The attributes that are properties, not RDF's nor XML's own; a
    // nested one where the filter leaves it in.
    void attributeFields(int depth, Fields &fields)
    {
        for (const QXmlStreamAttribute &attribute : m_xml.attributes()) {
            if (attribute.namespaceUri() == rdfNamespace || attribute.namespaceUri() == xmlNamespace)
                continue;
            // Older writers name the description's subject without RDF's
            // namespace, which readers take as RDF's own.
            if (attribute.namespaceUri().isEmpty()
                && (attribute.name() == u"about" || attribute.name() == u"ID"
                    || attribute.name() == u"nodeID"))
                continue;
            Key key = keyOf(attribute.namespaceUri(), attribute.name());
            // Attributes at depth 0 are top-level properties and set the namespace the filter
            // judges by; deeper ones are nested fields the filter may drop.
            if (depth == 0) {
                m_propertyNs = key.first;
            } else if (isLeftOut(key)) {
                m_leftOutOne = true;
                continue;
            }
            fields.emplace_back(std::move(key), counted('=', attribute.value()));
        }
    }

    static std::string structureOf(Fields &fields)
    {
        // Fields with blank values are dropped and the rest sorted by key, so field order and
        // attribute-versus-element spelling do not change the form. Example: one field ("a", "b")
        // with value "=1:x" gives "{15:n1:ap1:bv4:=1:x".
        std::erase_if(fields, [](const auto &field) { return field.second.empty(); });
        std::sort(fields.begin(), fields.end());
        std::string form;
        for (const auto &[key, value] : fields)
            form += counted('n', key.first) + counted('p', key.second) + counted('v', value);
        return counted('{', form);
    }

    // The items of a bag, a sequence or an alternative.
    std::optional<std::string> arrayValue(char kind, int depth)
    {
        std::vector<std::string> items;
        const bool read = eachChild([&] {
            // Any child but rdf:li makes the array unreadable; an empty item, such as one the
            // filter emptied, is dropped.
            std::optional<std::string> item = isRdf(m_xml, u"li") ? propertyValue(depth + 1) : std::nullopt;
            if (item && !item->empty())
                items.push_back(std::move(*item));
            return item.has_value();
        });
        if (!read)
            return std::nullopt;
        // Alternative items are sorted so that their order does not count; bag and sequence items
        // keep the packet's order.
        if (kind == 'A')
            std::sort(items.begin(), items.end());
        std::string form;
        for (const std::string &item : items)
            form += counted('i', item);
        // The built form is charged too, so nesting that repeats its forms upward is still
        // bounded.
        if (!m_budget.spend(form.size()))
            return std::nullopt;
        return counted(kind, form);
    }

    // The value of the property element the reader stands at, to its end.
    std::optional<std::string> propertyValue(int depth)
    {
        // Nesting beyond the bound reads as unreadable, not as empty.
        if (depth > deepest)
            return std::nullopt;
        // Whether the filter left a field out within this value.
        const bool leftOutBefore = m_leftOutOne;
        // Saved and cleared so that the flag tells only of fields left out within this value; it
        // is merged back before returning.
        m_leftOutOne = false;
        const QXmlStreamAttributes attributes = m_xml.attributes();
        const QString language = attributes.value(xmlNamespaceLatin1, QLatin1StringView("lang")).toString();
        const QString resource
            = attributes.value(rdfNamespaceLatin1, QLatin1StringView("resource")).toString();
        const QString parseType
            = attributes.value(rdfNamespaceLatin1, QLatin1StringView("parseType")).toString();
        // The literal's inner XML is taken as text, child elements included.
        if (parseType == u"Literal") {
            const QString literal = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (m_xml.hasError() || !m_budget.spend(std::uint64_t(literal.size())))
                return std::nullopt;
            return counted('@', language) + counted('L', literal);
        }
        const bool resourceType = parseType == u"Resource";
        // Any other parseType is a form the check does not read.
        if (!parseType.isEmpty() && !resourceType)
            return std::nullopt;
        Fields fields;
        // Attributes on the property element are shorthand fields of a structure.
        attributeFields(depth, fields);
        QString text;
        std::optional<std::string> node;
        for (;;) {
            if (!next())
                return std::nullopt;
            if (m_xml.isEndElement())
                break;
            if (m_xml.isCharacters()) {
                text += m_xml.text();
                continue;
            }
            if (!m_xml.isStartElement())
                continue;
            // With parseType Resource each child element is a field of the structure, filtered as
            // any nested field.
            if (resourceType) {
                Key key = keyOf(m_xml.namespaceUri(), m_xml.name());
                const bool leftOut = isLeftOut(key);
                std::optional<std::string> value = propertyValue(depth + 1);
                if (!value)
                    return std::nullopt;
                if (leftOut)
                    m_leftOutOne = true;
                else
                    fields.emplace_back(std::move(key), std::move(*value));
                continue;
            }
            // A second node inside one property is not read.
            if (node)
                return std::nullopt;
            if (isRdf(m_xml, u"Bag") || isRdf(m_xml, u"Seq") || isRdf(m_xml, u"Alt")) {
                // A bag and a sequence read alike, items in their order: writers
                // take one for the other, and readers list both the same.
                const char kind = m_xml.name() == u"Alt" ? 'A' : 'S';
                // Attributes on the array element join the property's fields, which then make the
                // value a structure with the array appended.
                attributeFields(depth, fields);
                if (!(node = arrayValue(kind, depth + 1)))
                    return std::nullopt;
            } else if (isRdf(m_xml, u"Description")) {
                Fields nested;
                if (!readDescription(depth + 1, nested))
                    return std::nullopt;
                node = structureOf(nested);
            } else if (m_xml.namespaceUri() != rdfNamespace) {
                // A typed node (a phone's motion photo lists its items as
                // "Container:Item") reads as a description whose type is
                // a field of its own, as the toolkit reads it.
                Fields nested;
                // The type is the namespace URI joined directly to the local name.
                const QString type = m_xml.namespaceUri().toString() + m_xml.name().toString();
                if (!readDescription(depth + 1, nested))
                    return std::nullopt;
                nested.emplace_back(keyOf(rdfNamespace, u"type"), counted('~', type));
                node = structureOf(nested);
            } else {
                return std::nullopt;
            }
        }
        // Empty or blank text counts as no text.
        const bool textless = std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
        std::erase_if(fields, [](const auto &field) { return field.second.empty(); });
        // A value that held only what the filter dropped reads as empty, which its holder then
        // drops; the flag stays set so that an enclosing value may empty in turn.
        if (m_leftOutOne && textless && fields.empty() && (!node || node->empty() || isEmptyForm(*node))) {
            m_leftOutOne = true;
            return std::string();
        }
        // Merged back with the state saved at entry.
        m_leftOutOne = m_leftOutOne || leftOutBefore;
        std::string value;
        // Example: <ex:a>hi</ex:a> gives "=2:hi", and with xml:lang="en" the result becomes
        // "@2:en=2:hi". Text mixed with fields or a node, or a resource beside a structure, is not
        // read.
        if (node && fields.empty() && textless)
            value = *node;
        else if ((node || resourceType || !fields.empty()) && textless && resource.isEmpty())
            value = structureOf(fields) + node.value_or(std::string());
        else if (!node && fields.empty() && !resourceType && !resource.isNull() && text.isEmpty())
            value = counted('~', resource);
        else if (!node && fields.empty() && !resourceType)
            value = counted('=', text);
        else
            return std::nullopt;
        if (!language.isEmpty())
            value = counted('@', language) + value;
        if (!m_budget.spend(value.size()))
            return std::nullopt;
        return value;
    }

    // An array or a structure with nothing in it.
    static bool isEmptyForm(const std::string &form)
    {
        // An empty array or structure is its mark and "0:": counted('S', "") is "S0:".
        return form.size() == 3 && (form[0] == 'S' || form[0] == 'A' || form[0] == '{')
            && form.substr(1) == "0:";
    }

    QXmlStreamReader m_xml;
    ReadBudget &m_budget;
    // Held by reference: the filter passed in must outlive the reader.
    const FieldFilter &m_leftOut;
    // The namespace of the top-level property being read.
    std::string m_propertyNs;
    // Set when the filter drops a field within the value being read.
    bool m_leftOutOne = false;
};

} // namespace

bool readXmp(ByteSpan packet, XmpProperties &into, ReadBudget &budget, const FieldFilter &leftOut)
{
    // The packet's whole size is charged before parsing, on top of what the reader spends as it
    // goes.
    if (!budget.spend(packet.size()))
        return false;
    return RdfReader(packet, budget, leftOut).read(into);
}

bool XmpReadings::read(ByteSpan packet, XmpProperties &into, ReadBudget &budget, const FieldFilter &leftOut)
{
    // A filtered reading differs from the plain one, so it is neither looked up nor kept.
    if (leftOut)
        return readXmp(packet, into, budget, leftOut);
    const auto add = [&](const XmpProperties &properties) {
        for (const auto &[key, values] : properties) {
            std::vector<std::string> &held = into[key];
            held.insert(held.end(), values.begin(), values.end());
        }
    };
    const auto found = std::find_if(m_readings.begin(), m_readings.end(), [&](const Reading &reading) {
        // Matches by address and size, not by content: the same bytes at another address are read
        // again.
        return reading.packet.data() == packet.data() && reading.packet.size() == packet.size();
    });
    if (found != m_readings.end()) {
        // Appends the kept values to into, as a fresh reading would.
        add(found->properties);
        return true;
    }
    XmpProperties properties;
    const bool whole = readXmp(packet, properties, budget);
    // What was read before a failure is still added, but only a whole reading is kept, so a
    // failing packet is read again each time it is asked for.
    add(properties);
    if (whole)
        m_readings.push_back({ packet, std::move(properties) });
    return whole;
}

bool isWholeXml(ByteSpan packet, ReadBudget &budget)
{
    if (!budget.spend(packet.size()))
        return false;
    QXmlStreamReader xml(
        QByteArray::fromRawData(reinterpret_cast<const char *>(packet.data()), qsizetype(packet.size())));
    // Each token costs one unit beyond the packet's size; running out leaves atEnd false, which
    // reads as not whole.
    while (!xml.atEnd() && budget.spend(1))
        xml.readNext();
    return xml.atEnd() && !xml.hasError();
}

std::string namespaceKey(std::string ns)
{
    if (!ns.empty() && ns.back() != '/' && ns.back() != '#')
        ns += '/';
    return ns;
}

std::optional<std::string> plainText(
    const XmpProperties &properties, const std::string &ns, const std::string &name)
{
    const auto found = properties.find({ ns, name });
    // Only a single value in the '=' text form counts; a value with a language starts with '@' and
    // is not plain.
    if (found == properties.end() || found->second.size() != 1 || !found->second.front().starts_with('='))
        return std::nullopt;
    const std::string &form = found->second.front();
    // Drops the mark and the count up to the first ':', so "=2:hi" gives "hi".
    return form.substr(form.find(':') + 1);
}

} // namespace engine::check
