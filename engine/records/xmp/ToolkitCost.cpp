// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/xmp/ToolkitCost.h"

#include "engine/records/xmp/PacketValues.h"
#include "platform/XmpToolkit.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <utility>

namespace engine::xmp {

namespace {

// What each part of the toolkit's work takes, measured against a walk's
// time over a byte: a lookup of one property, field or description
// against another, of one namespace against another (the library's own
// list of namespaces, searched in turn), and a node made and handed on.
constexpr std::uint64_t pairCost = 1;
constexpr std::uint64_t namespacePairCost = 10;
constexpr std::uint64_t nodeCost = 400;

// What the toolkit and the library's copies of its values keep of each
// node: about 700 bytes, some thirty times a keyword's text in a bag. A
// packet is read in memory a few times its size, or by the program's own
// reading, which keeps a small part of that.
constexpr std::uint64_t toolkitNodeBytes = 700;
constexpr std::uint64_t memoryPerPacketByte = 8;
constexpr std::uint64_t memoryBeyondThePacket = std::uint64_t(8) << 20;

thread_local FileBeingRead *fileOnThisThread = nullptr;

std::uint64_t pairs(std::uint64_t count)
{
    return count * (count - std::min<std::uint64_t>(count, 1)) / 2;
}

// The work of a packet the reading cannot take: as if each tag and each
// attribute were a property of one namespace.
ToolkitWork mostWork(const std::string &packet)
{
    const auto nodes = std::uint64_t(
        std::count_if(packet.begin(), packet.end(), [](char c) { return c == '<' || c == '='; }));
    ToolkitWork work;
    work.namespacePairs = pairs(nodes);
    work.nodes = nodes;
    return work;
}

constexpr std::string_view dcNamespace = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view exifNamespace = "http://ns.adobe.com/exif/1.0/";
constexpr std::string_view dynamicMediaNamespace = "http://ns.adobe.com/xmp/1.0/DynamicMedia/";

// A node the reading took apart whole, whose languages the toolkit keeps
// as they are written (it writes each in lower case).
bool readWhole(const Node &node)
{
    return node.form != Form::Unread && std::none_of(node.language.begin(), node.language.end(), [](char c) {
        return c >= 'A' && c <= 'Z';
    }) && std::all_of(node.children.begin(), node.children.end(), [](const Node &n) { return readWhole(n); });
}

bool isLanguageText(const Node &item)
{
    return item.form == Form::Text && !item.language.empty();
}

// Whether the toolkit reads a top-level property as it is written: it
// gives the Dublin Core's lists the kind of list their schema names, a
// list of texts in languages where the schema names one, dates to a GPS
// time, and moves an old copyright of media to the Dublin Core's rights.
bool toolkitTakesAsWritten(std::string_view ns, std::string_view name, const Node &property)
{
    if (ns == dcNamespace) {
        static constexpr std::string_view bags[]
            = { "contributor", "language", "publisher", "relation", "subject", "type" };
        static constexpr std::string_view seqs[] = { "creator", "date" };
        static constexpr std::string_view languageTexts[] = { "description", "rights", "title" };
        const auto among = [&](const auto &names) {
            return std::find(std::begin(names), std::end(names), name) != std::end(names);
        };
        if (among(bags))
            return property.form == Form::Bag;
        if (among(seqs))
            return property.form == Form::Seq;
        if (among(languageTexts))
            return property.form == Form::Alt
                && std::all_of(property.children.begin(), property.children.end(), isLanguageText);
        return true;
    }
    if (ns == exifNamespace)
        return name != "GPSTimeStamp" && (name != "UserComment" || property.form == Form::Text);
    return ns != dynamicMediaNamespace || name != "copyright";
}

// The subject a description names (rdf:about), as its start tag gives it.
std::string_view aboutOf(const Description &description, std::string_view text)
{
    const std::string_view tag = description.startTag.in(text);
    const std::size_t at = tag.find("about=");
    if (at == std::string_view::npos || at + 7 > tag.size())
        return {};
    const char quote = tag[at + 6];
    const std::size_t end = tag.find(quote, at + 7);
    return end == std::string_view::npos ? std::string_view() : tag.substr(at + 7, end - at - 7);
}

// A subject the toolkit takes for an instance's ID, which it moves to a
// property of its own.
bool namesAnInstance(std::string_view about)
{
    if (about.starts_with("uuid:"))
        return true;
    return about.size() == 36 && about[8] == '-' && about[13] == '-' && about[18] == '-' && about[23] == '-';
}

// Whether the reading gives exactly the values the toolkit would: it took
// every property, field and item apart, the library takes every namespace
// the packet binds, the toolkit touches none of them up, no property is
// given twice and every description is about one subject (the toolkit
// refuses a packet where one is not).
bool readAsTheToolkitWould(const Packet &packet, std::string_view text)
{
    if (packet.namespaces.size() > mostNewNamespaces || packet.descriptions.empty())
        return false;
    const std::string_view about = aboutOf(packet.descriptions.front(), text);
    if (namesAnInstance(about))
        return false;
    std::set<std::pair<std::uint32_t, std::string_view>> given;
    for (const Description &description : packet.descriptions) {
        if (aboutOf(description, text) != about)
            return false;
        for (const Node &property : description.properties) {
            const std::string_view name = property.name.in(text);
            if (property.ns == noNamespace || !given.emplace(property.ns, name).second || !readWhole(property)
                || !toolkitTakesAsWritten(packet.uri(property.ns), name, property))
                return false;
        }
    }
    return true;
}

} // namespace

std::uint64_t toolkitCost(const ToolkitWork &work)
{
    return pairCost * (work.namespacePairs + work.fieldPairs + pairs(work.descriptions))
        + namespacePairCost * pairs(work.namespaces) + nodeCost * work.nodes;
}

bool toolkitMayRead(const std::string &packet)
{
    FileBeingRead *file = fileOnThisThread;
    bridge::WalkBudget own = bridge::WalkBudget::forFile(packet.size());
    bridge::WalkBudget &budget = file ? file->m_budget : own;
    // A file's packet is read whole at once: one the toolkit is not given
    // is read for its values.
    std::optional<Packet> read = readPacket(packet, budget, file ? Keep::Values : Keep::Work);
    const ToolkitWork work = read ? read->work : mostWork(packet);
    bridge::WalkBudget allowed = bridge::WalkBudget::forFile(packet.size());
    const bool inMemory
        = work.nodes * toolkitNodeBytes <= memoryPerPacketByte * packet.size() + memoryBeyondThePacket;
    // A file's packet that the reading took wholly apart gives its values
    // from that reading: the toolkit would give the same values, one packet
    // at a time in the whole program, several times slower. One holding a
    // form the reading leaves whole goes to the toolkit where it may.
    const bool readByTheProgram = file && read && readAsTheToolkitWould(*read, packet);
    if (!readByTheProgram && allowed.spend(toolkitCost(work)) && inMemory)
        return true;
    if (file && read) {
        file->m_keptText = packet;
        file->m_kept = std::move(read);
    }
    return false;
}

bool toolkitMayWrite(const Exiv2::XmpData &xmp, std::size_t packetBytes)
{
    // The data by top-level property within each namespace, by field
    // within each structure, and each item of an array; and the bytes of
    // their names and values, which the packet made of them holds.
    std::map<std::string, std::uint64_t> perNamespace;
    std::map<std::string, std::uint64_t> perStructure;
    ToolkitWork work;
    std::size_t dataBytes = 0;
    for (const Exiv2::Xmpdatum &datum : xmp) {
        const std::string key = datum.key();
        const std::size_t dot = key.find('.', 4);
        const std::size_t last = key.find_last_of("[/");
        if (last == std::string::npos || last < dot)
            ++perNamespace[key.substr(0, dot)];
        else if (key[last] == '/')
            ++perStructure[key.substr(0, last)];
        // An array's items, or a text's alternatives, are nodes of their
        // own; a text is one, however long (its count is its length).
        const bool items = datum.typeId() == Exiv2::xmpBag || datum.typeId() == Exiv2::xmpSeq
            || datum.typeId() == Exiv2::xmpAlt || datum.typeId() == Exiv2::langAlt;
        work.nodes += 1 + (items ? std::uint64_t(std::max(0L, datum.count() - 1)) : 0);
        dataBytes += key.size() + datum.toString().size();
    }
    for (const auto &[ns, count] : perNamespace)
        work.namespacePairs += pairs(count);
    for (const auto &[structure, count] : perStructure)
        work.fieldPairs += pairs(count);
    work.namespaces = perNamespace.size();
    // Measured against the packet it makes, as a packet read is: what the
    // values hold, or the packet the file held where that was larger.
    const std::size_t bytes = std::max(packetBytes, dataBytes);
    bridge::WalkBudget allowed = bridge::WalkBudget::forFile(bytes);
    return allowed.spend(toolkitCost(work))
        && work.nodes * toolkitNodeBytes <= memoryPerPacketByte * bytes + memoryBeyondThePacket;
}

void gateTheToolkit()
{
    platform::XmpToolkit::setPacketGate(toolkitMayRead);
}

FileBeingRead::FileBeingRead(bridge::WalkBudget &budget)
    : m_budget(budget)
    , m_outer(fileOnThisThread)
{
    gateTheToolkit();
    fileOnThisThread = this;
}

FileBeingRead::~FileBeingRead()
{
    fileOnThisThread = m_outer;
}

bool FileBeingRead::addKeptValues(Exiv2::XmpData &xmp) const
{
    if (!m_kept || !xmp.empty() || xmp.xmpPacket() != m_keptText)
        return false;
    addPacketValues(*m_kept, m_keptText, xmp);
    return true;
}

} // namespace engine::xmp
