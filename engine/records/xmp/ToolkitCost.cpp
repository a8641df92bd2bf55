// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/xmp/ToolkitCost.h"

#include "engine/records/xmp/PacketValues.h"
#include "platform/XmpToolkit.h"

#include <algorithm>
#include <map>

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
    if (allowed.spend(toolkitCost(work)) && inMemory)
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
    // within each structure, and each item of an array.
    std::map<std::string, std::uint64_t> perNamespace;
    std::map<std::string, std::uint64_t> perStructure;
    ToolkitWork work;
    for (const Exiv2::Xmpdatum &datum : xmp) {
        const std::string key = datum.key();
        const std::size_t dot = key.find('.', 4);
        const std::size_t last = key.find_last_of("[/");
        if (last == std::string::npos || last < dot)
            ++perNamespace[key.substr(0, dot)];
        else if (key[last] == '/')
            ++perStructure[key.substr(0, last)];
        work.nodes += 1 + std::uint64_t(std::max(0L, datum.count() - 1));
    }
    for (const auto &[ns, count] : perNamespace)
        work.namespacePairs += pairs(count);
    for (const auto &[structure, count] : perStructure)
        work.fieldPairs += pairs(count);
    work.namespaces = perNamespace.size();
    bridge::WalkBudget allowed = bridge::WalkBudget::forFile(packetBytes);
    return allowed.spend(toolkitCost(work))
        && work.nodes * toolkitNodeBytes <= memoryPerPacketByte * packetBytes + memoryBeyondThePacket;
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
