// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/check/GroupComparison.h"

#include "engine/check/ExifTags.h"
#include "engine/check/IptcReading.h"
#include "engine/check/XmpReading.h"

#include <algorithm>
#include <cstdio>

namespace engine::check {

namespace {

using Kind = FilePart::Kind;

constexpr std::string_view xmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view extendedXmpHeader("http://ns.adobe.com/xmp/extension/\0", 35);
constexpr std::string_view photoshopHeader("Photoshop 3.0\0", 14);

// Where a file keeps its IPTC and XMP, as the bytes of their own.
struct GroupBytes
{
    std::vector<ByteSpan> packets;
    // A JPEG's further pieces of a packet too large for one segment: its
    // id, the whole's length, the piece's place in it, the piece.
    std::vector<ByteView> extended;
    // IPTC blocks of their own (a TIFF's, a JPEG 2000 file's), and the
    // Photoshop resources that hold IPTC too, joined as a reader joins
    // them.
    std::vector<ByteSpan> datasets;
    std::vector<Byte> resources;
    // Whether the format keeps its groups where the check finds them.
    bool found = true;
};

void addResources(GroupBytes &bytes, ByteSpan resources)
{
    bytes.resources.insert(bytes.resources.end(), resources.begin(), resources.end());
}

void addSegment(GroupBytes &bytes, const FilePart &part)
{
    // A marker, a length, then what the segment holds.
    const std::optional<ByteView> payload = ByteView(part.bytes).from(4);
    if (!payload)
        return;
    if (payload->holds(xmpHeader))
        bytes.packets.push_back(payload->from(xmpHeader.size())->all());
    else if (payload->holds(extendedXmpHeader))
        bytes.extended.push_back(*payload->from(extendedXmpHeader.size()));
    else if (payload->holds(photoshopHeader))
        addResources(bytes, payload->from(photoshopHeader.size())->all());
}

void addBox(GroupBytes &bytes, const FilePart &part)
{
    // A length, a name, a longer length where the first is 1, the uuid.
    const ByteView box(part.bytes);
    const std::uint64_t header = box.u32(0, Order::Big) == 1u ? 16 : 8;
    const std::optional<ByteView> payload = box.from(header + 16);
    if (!payload)
        return;
    if (part.kind == Kind::Xmp)
        bytes.packets.push_back(payload->all());
    else
        bytes.datasets.push_back(payload->all());
}

void addPsdResource(GroupBytes &bytes, const FilePart &part, ReadBudget &budget)
{
    if (part.kind == Kind::Iptc) {
        addResources(bytes, part.bytes);
        return;
    }
    const std::optional<std::vector<PhotoshopResource>> resource = photoshopResources(part.bytes, budget);
    if (resource && resource->size() == 1)
        bytes.packets.push_back(resource->front().data);
}

GroupBytes groupBytes(const FileLayout &layout, const ExifInventory &exif, ReadBudget &budget)
{
    GroupBytes bytes;
    if (layout.format == Format::Tiff) {
        if (const Directory *first = exif.find("p1")) {
            for (const Entry &entry : first->entries) {
                if (entry.tag == tags::xmp)
                    bytes.packets.push_back(entry.value);
                else if (entry.tag == tags::iptc)
                    bytes.datasets.push_back(entry.value);
                else if (entry.tag == tags::photoshop)
                    addResources(bytes, entry.value);
            }
        }
        return bytes;
    }
    for (const FilePart &part : layout.parts) {
        if (part.kind != Kind::Xmp && part.kind != Kind::Iptc)
            continue;
        switch (layout.format) {
        case Format::Jpeg:
        case Format::Exv:
            addSegment(bytes, part);
            break;
        case Format::WebP: {
            const ByteView chunk(part.bytes);
            const std::optional<std::uint32_t> size = chunk.u32(4, Order::Little);
            if (const std::optional<ByteSpan> data = size ? chunk.span(8, *size) : std::nullopt)
                bytes.packets.push_back(*data);
            break;
        }
        case Format::Psd:
            addPsdResource(bytes, part, budget);
            break;
        case Format::Jpeg2000:
            addBox(bytes, part);
            break;
        default:
            break;
        }
    }
    bytes.found = layout.format != Format::Png && layout.format != Format::Pgf;
    return bytes;
}

// The groups as read, or why they could not be.
struct Groups
{
    // The IPTC blocks of their own, and the IPTC the resources hold.
    Datasets datasets;
    Datasets inResources;
    std::vector<PhotoshopResource> otherResources;
    XmpProperties xmp;
    bool iptcRead = true;
    bool xmpRead = true;
};

// A packet too large for one segment, joined from its pieces, in the order
// their places give; empty where the file holds none of its pieces (no
// reader finds more), none where a piece is missing or they do not add up.
std::optional<std::vector<Byte>> extendedPacket(
    const std::vector<ByteView> &pieces, const std::string &id, ReadBudget &budget)
{
    constexpr std::uint64_t idSize = 32;
    std::vector<std::pair<std::uint32_t, ByteSpan>> ours;
    std::optional<std::uint32_t> length;
    for (const ByteView &piece : pieces) {
        if (!piece.holds(id) || id.size() != idSize)
            continue;
        const std::optional<std::uint32_t> whole = piece.u32(idSize, Order::Big);
        const std::optional<std::uint32_t> at = piece.u32(idSize + 4, Order::Big);
        if (!whole || !at || (length && *length != *whole))
            return std::nullopt;
        length = whole;
        ours.emplace_back(*at, piece.from(idSize + 8)->all());
    }
    if (!length)
        return std::vector<Byte>();
    if (!budget.spend(*length))
        return std::nullopt;
    std::sort(ours.begin(), ours.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Byte> packet;
    for (const auto &[at, data] : ours) {
        if (at != packet.size() || data.size() > *length - packet.size())
            return std::nullopt;
        packet.insert(packet.end(), data.begin(), data.end());
    }
    if (packet.size() != *length)
        return std::nullopt;
    return packet;
}

Groups readGroups(const GroupBytes &bytes, ReadBudget &budget)
{
    Groups groups;
    for (const ByteSpan block : bytes.datasets)
        groups.iptcRead = readDatasets(block, groups.datasets, budget) && groups.iptcRead;
    if (const std::optional<std::vector<PhotoshopResource>> resources
        = photoshopResources(bytes.resources, budget)) {
        for (const PhotoshopResource &resource : *resources) {
            if (resource.id == iptcResource)
                groups.iptcRead = readDatasets(resource.data, groups.inResources, budget) && groups.iptcRead;
            else
                groups.otherResources.push_back(resource);
        }
    } else {
        groups.iptcRead = false;
    }
    for (const ByteSpan packet : bytes.packets)
        groups.xmpRead = readXmp(packet, groups.xmp, budget) && groups.xmpRead;
    // The pieces a packet names as its extension belong to it; others no
    // reader takes.
    if (const std::optional<std::string> id = plainText(groups.xmp, xmpNoteNamespace, "HasExtendedXMP")) {
        const std::optional<std::vector<Byte>> packet = extendedPacket(bytes.extended, *id, budget);
        groups.xmpRead
            = packet && (packet->empty() || readXmp(*packet, groups.xmp, budget)) && groups.xmpRead;
    }
    for (auto &[key, values] : groups.xmp)
        std::sort(values.begin(), values.end());
    return groups;
}

std::string datasetName(const std::pair<std::uint8_t, std::uint8_t> &key)
{
    return std::to_string(key.first) + ":" + std::to_string(key.second);
}

std::string times(std::size_t count)
{
    return count == 1 ? std::string("once")
        : count == 2  ? std::string("twice")
                      : std::to_string(count) + " times";
}

std::optional<std::string> datasetsDifference(
    const Datasets &was, const Datasets &is, const WriteRequest &request)
{
    const auto named = [&](const std::pair<std::uint8_t, std::uint8_t> &key) {
        return std::find(request.iptcWritten.begin(), request.iptcWritten.end(),
                   NamedDataset { key.first, key.second })
            != request.iptcWritten.end();
    };
    // A dataset given over with the very same value reads as given once:
    // the library keeps one of a dataset that may stand only once, and the
    // value stays the same.
    const auto same = [](const std::vector<ByteSpan> &a, const std::vector<ByteSpan> &b) {
        const bool givenOver = b.size() == 1
            && std::all_of(a.begin(), a.end(), [&](ByteSpan value) { return sameBytes(value, b.front()); });
        return givenOver || std::equal(a.begin(), a.end(), b.begin(), b.end(), sameBytes);
    };
    for (const auto &[key, values] : was) {
        const auto written = is.find(key);
        if (named(key) || (written != is.end() && same(values, written->second)))
            continue;
        if (written == is.end())
            return "its IPTC dataset " + datasetName(key)
                + " would be lost, which the write was not asked to";
        const std::size_t after = written->second.size();
        if (after != values.size())
            return "its IPTC dataset " + datasetName(key) + " would stand " + times(after) + " rather than "
                + times(values.size()) + ", which the write was not asked to";
        return "its IPTC dataset " + datasetName(key) + " would change, which the write was not asked to";
    }
    for (const auto &[key, values] : is) {
        if (!named(key) && !was.contains(key))
            return "its IPTC would gain a dataset the write was not asked for: " + datasetName(key);
    }
    return std::nullopt;
}

std::string hex(std::uint16_t number)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", number);
    return text;
}

std::optional<std::string> resourcesDifference(const std::vector<PhotoshopResource> &was,
    const std::vector<PhotoshopResource> &is, const WriteRequest &request)
{
    const auto kept = [&](const std::vector<PhotoshopResource> &resources) {
        std::vector<const PhotoshopResource *> found;
        for (const PhotoshopResource &resource : resources) {
            if (std::find(request.resourcesWritten.begin(), request.resourcesWritten.end(), resource.id)
                == request.resourcesWritten.end())
                found.push_back(&resource);
        }
        return found;
    };
    const std::vector<const PhotoshopResource *> before = kept(was);
    const std::vector<const PhotoshopResource *> after = kept(is);
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i >= after.size() || after[i]->id != before[i]->id || !sameBytes(after[i]->name, before[i]->name)
            || !sameBytes(after[i]->data, before[i]->data))
            return "its Photoshop resource " + hex(before[i]->id) + " would change";
    }
    if (after.size() > before.size())
        return "its Photoshop resources would gain one the write was not asked for: "
            + hex(after[before.size()]->id);
    return std::nullopt;
}

std::optional<std::string> propertiesDifference(
    const XmpProperties &was, const XmpProperties &is, const WriteRequest &request)
{
    const auto named = [&](const std::pair<std::string, std::string> &key) {
        return std::any_of(
            request.xmpWritten.begin(), request.xmpWritten.end(), [&](const NamedProperty &name) {
                return name.name == key.second && namespaceKey(name.ns) == key.first;
            });
    };
    for (const auto &[key, values] : was) {
        const auto written = is.find(key);
        if (!named(key) && (written == is.end() || values != written->second))
            return "its XMP value " + key.second + " (" + key.first
                + ") would change, which the write was not asked to";
    }
    for (const auto &[key, values] : is) {
        if (!named(key) && !was.contains(key))
            return "its XMP would gain a value the write was not asked for: " + key.second + " (" + key.first
                + ")";
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> groupsDifference(const FileLayout &was, const ExifInventory &wasExif,
    const FileLayout &is, const ExifInventory &isExif, const WriteRequest &request, ReadBudget &budget)
{
    const bool iptcByValue = request.iptcMayChange && !request.iptcTaken;
    const bool xmpByValue = request.xmpMayChange && !request.xmpTaken;
    if (!iptcByValue && !xmpByValue)
        return std::nullopt;
    const GroupBytes wasBytes = groupBytes(was, wasExif, budget);
    const GroupBytes isBytes = groupBytes(is, isExif, budget);
    if (!wasBytes.found)
        return std::nullopt;
    const Groups before = readGroups(wasBytes, budget);
    const Groups after = readGroups(isBytes, budget);
    if (iptcByValue) {
        if (!before.iptcRead)
            return std::string("its IPTC could not be read whole, so a change to it could not be checked");
        if (!after.iptcRead)
            return std::string("the written file's IPTC would not read whole");
        for (const std::optional<std::string> &why :
            { datasetsDifference(before.datasets, after.datasets, request),
                datasetsDifference(before.inResources, after.inResources, request),
                resourcesDifference(before.otherResources, after.otherResources, request) }) {
            if (why)
                return why;
        }
    }
    if (xmpByValue) {
        if (!before.xmpRead)
            return std::string("its XMP could not be read whole, so a change to it could not be checked");
        if (!after.xmpRead)
            return std::string("the written file's XMP would not read whole");
        return propertiesDifference(before.xmp, after.xmp, request);
    }
    return std::nullopt;
}

} // namespace engine::check
