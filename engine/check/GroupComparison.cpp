// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/check/GroupComparison.h"

#include "engine/check/ExifTags.h"
#include "engine/check/GroupNames.h"
#include "engine/check/IptcReading.h"
#include "engine/check/XmpReading.h"

#include <algorithm>

namespace engine::check {

namespace {

using Kind = FilePart::Kind;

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
    // them; and Photoshop resources that only wrap the IPTC of its own (a
    // PNG's IPTC text holds its datasets bare or so wrapped).
    std::vector<ByteSpan> datasets;
    std::vector<Byte> resources;
    std::vector<Byte> wrapped;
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
    if (const std::uint64_t header = xmpHeaderSize(*payload))
        bytes.packets.push_back(payload->from(header)->all());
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
        // The first page's XMP; every page's IPTC and Photoshop resources,
        // which readers show page by page.
        for (const Directory &page : exif.directories) {
            if (page.kind != DirectoryKind::Page)
                continue;
            for (const Entry &entry : page.entries) {
                if (entry.tag == tags::xmp && page.page == 1)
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
        case Format::Png:
        case Format::Pgf:
            // Texts decoded: a packet; the IPTC, as its datasets or wrapped
            // as Photoshop resources; Photoshop resources that hold a copy.
            if (part.kind == Kind::Xmp)
                bytes.packets.push_back(part.bytes);
            else if (part.keyword != "Raw profile type iptc")
                addResources(bytes, part.bytes);
            else if (ByteView(part.bytes).holds("8BIM"))
                bytes.wrapped.insert(bytes.wrapped.end(), part.bytes.begin(), part.bytes.end());
            else
                bytes.datasets.push_back(part.bytes);
            break;
        default:
            break;
        }
    }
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
    // Whether the datasets, and the resources that hold them, read whole.
    bool iptcRead = true;
    bool resourcesRead = true;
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

// The resources' IPTC into datasets, their others beside.
void readResources(ByteSpan bytes, Datasets &datasets, Groups &groups, ReadBudget &budget)
{
    const std::optional<std::vector<PhotoshopResource>> resources = photoshopResources(bytes, budget);
    if (!resources) {
        groups.iptcRead = groups.resourcesRead = false;
        return;
    }
    for (const PhotoshopResource &resource : *resources) {
        if (resource.id == iptcResource)
            groups.iptcRead = readDatasets(resource.data, datasets, budget) && groups.iptcRead;
        else
            groups.otherResources.push_back(resource);
    }
}

void readIptc(const GroupBytes &bytes, Groups &groups, ReadBudget &budget)
{
    for (const ByteSpan block : bytes.datasets)
        groups.iptcRead = readDatasets(block, groups.datasets, budget) && groups.iptcRead;
    readResources(bytes.wrapped, groups.datasets, groups, budget);
    readResources(bytes.resources, groups.inResources, groups, budget);
}

void readXmpGroup(const GroupBytes &bytes, Groups &groups, XmpReadings &readings, ReadBudget &budget,
    const FieldFilter &filter)
{
    for (const ByteSpan packet : bytes.packets)
        groups.xmpRead = readings.read(packet, groups.xmp, budget, filter) && groups.xmpRead;
    // The pieces a packet names as its extension belong to it; others no
    // reader takes.
    if (const std::optional<std::string> id = plainText(groups.xmp, xmpNoteNamespace, "HasExtendedXMP")) {
        const std::optional<std::vector<Byte>> packet = extendedPacket(bytes.extended, *id, budget);
        groups.xmpRead
            = packet && (packet->empty() || readXmp(*packet, groups.xmp, budget, filter)) && groups.xmpRead;
    }
    for (auto &[key, values] : groups.xmp)
        std::sort(values.begin(), values.end());
}

std::string times(std::size_t count)
{
    return count == 1 ? std::string("once")
        : count == 2  ? std::string("twice")
                      : std::to_string(count) + " times";
}

// Whether the IPTC declares its texts UTF-8 (the character set ESC % G).
bool declaresUtf8(const Datasets &datasets)
{
    const auto set = datasets.find({ 1, 90 });
    if (set == datasets.end() || set->second.empty())
        return false;
    const ByteSpan value = set->second.front();
    return value.size() == 3 && value[0] == 0x1b && value[1] == '%' && value[2] == 'G';
}

// A text as UTF-8: one not declared so is read as UTF-8 where it reads as
// such throughout, as readers that find the character set from the text
// do, and otherwise as Latin-1.
std::vector<Byte> asUtf8(ByteSpan text, bool utf8)
{
    if (utf8 || isUtf8(text))
        return std::vector<Byte>(text.begin(), text.end());
    std::vector<Byte> converted;
    for (const Byte b : text) {
        if (b < 0x80) {
            converted.push_back(b);
        } else {
            converted.push_back(Byte(0xc0 | b >> 6));
            converted.push_back(Byte(0x80 | (b & 0x3f)));
        }
    }
    return converted;
}

std::optional<std::string> datasetsDifference(
    const Datasets &was, const Datasets &is, const RequestedChanges &changes)
{
    const auto named = [&](const std::pair<std::uint8_t, std::uint8_t> &key) {
        return changes.datasetMayChange(key.first, key.second);
    };
    // Where one file declares UTF-8 and the other does not, the texts
    // compare as what they read: a write that declares it gives the other
    // texts in it.
    const bool wasUtf8 = declaresUtf8(was);
    const bool isUtf8 = declaresUtf8(is);
    // The record's texts: all its datasets but its version and the preview
    // it may hold.
    const auto isText = [](const std::pair<std::uint8_t, std::uint8_t> &key) {
        return key.first == 2 && key.second != 0 && (key.second < 200 || key.second > 202);
    };
    // A dataset given over with the very same value reads as given once:
    // the library keeps one of a dataset that may stand only once, and the
    // value stays the same.
    const auto same = [&](const std::pair<std::uint8_t, std::uint8_t> &key, const std::vector<ByteSpan> &a,
                          const std::vector<ByteSpan> &b) {
        const auto sameValue = [&](ByteSpan x, ByteSpan y) {
            return wasUtf8 == isUtf8 || !isText(key) ? sameBytes(x, y)
                                                     : asUtf8(x, wasUtf8) == asUtf8(y, isUtf8);
        };
        const bool givenOver = b.size() == 1
            && std::all_of(a.begin(), a.end(), [&](ByteSpan value) { return sameValue(value, b.front()); });
        return givenOver || std::equal(a.begin(), a.end(), b.begin(), b.end(), sameValue);
    };
    for (const auto &[key, values] : was) {
        const auto written = is.find(key);
        if (named(key) || (written != is.end() && same(key, values, written->second)))
            continue;
        const std::string name = datasetWords(key.first, key.second);
        if (written == is.end())
            return name + " would be lost";
        const std::size_t after = written->second.size();
        if (after != values.size())
            return name + " would stand " + times(after) + " rather than " + times(values.size());
        return name + " would change";
    }
    for (const auto &[key, values] : is) {
        if (!named(key) && !was.contains(key))
            return "the write would add " + datasetWords(key.first, key.second)
                + ", which it was not asked for";
    }
    return std::nullopt;
}

std::optional<std::string> resourcesDifference(const std::vector<PhotoshopResource> &was,
    const std::vector<PhotoshopResource> &is, const RequestedChanges &changes)
{
    const auto kept = [&](const std::vector<PhotoshopResource> &resources) {
        std::vector<const PhotoshopResource *> found;
        for (const PhotoshopResource &resource : resources) {
            if (!changes.resourceMayChange(resource.id))
                found.push_back(&resource);
        }
        return found;
    };
    const std::vector<const PhotoshopResource *> before = kept(was);
    const std::vector<const PhotoshopResource *> after = kept(is);
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i >= after.size() || after[i]->id != before[i]->id)
            return resourceWords(before[i]->id) + " would be lost";
        if (!sameBytes(after[i]->name, before[i]->name) || !sameBytes(after[i]->data, before[i]->data))
            return resourceWords(before[i]->id) + " would change";
    }
    if (after.size() > before.size())
        return "the write would add " + resourceWords(after[before.size()]->id)
            + ", which it was not asked for";
    return std::nullopt;
}

std::optional<std::string> propertiesDifference(
    const XmpProperties &was, const XmpProperties &is, const RequestedChanges &changes)
{
    const auto named = [&](const std::pair<std::string, std::string> &key) {
        return changes.propertyMayChange(key.first, key.second);
    };
    const auto words = [](const std::pair<std::string, std::string> &key) {
        return key.first == rdfNamespaceUri ? std::string("the name the XMP gives the photo")
                                            : propertyWords(key.second);
    };
    for (const auto &[key, values] : was) {
        const auto written = is.find(key);
        if (named(key))
            continue;
        if (written == is.end())
            return words(key) + " would be lost";
        if (values != written->second)
            return words(key) + " would change";
    }
    for (const auto &[key, values] : is) {
        if (!named(key) && !was.contains(key))
            return "the write would add " + words(key) + ", which it was not asked for";
    }
    return std::nullopt;
}

// Whether the two files keep a group in the same bytes, so that no reading
// of it is needed to tell it is the same.
bool sameGroupBytes(const std::vector<ByteSpan> &a, const std::vector<ByteSpan> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameBytes);
}

} // namespace

std::optional<std::string> groupsDifference(const FileLayout &was, const ExifInventory &wasExif,
    const FileLayout &is, const ExifInventory &isExif, const RequestedChanges &changes, XmpReadings &xmp,
    ReadBudget &budget)
{
    const GroupBytes wasBytes = groupBytes(was, wasExif, budget);
    const GroupBytes isBytes = groupBytes(is, isExif, budget);
    // Positions nested in structures go only where the position is taken;
    // elsewhere the packets read as the proof of the copies reads them.
    const FieldFilter positions = changes.gpsTaken
        ? FieldFilter([&](std::string_view propertyNs, std::string_view ns, std::string_view name) {
              return changes.fieldMayGo(propertyNs, ns, name);
          })
        : FieldFilter();
    Groups before;
    Groups after;
    const bool iptcAsItWas = sameGroupBytes(wasBytes.datasets, isBytes.datasets)
        && sameBytes(wasBytes.resources, isBytes.resources) && sameBytes(wasBytes.wrapped, isBytes.wrapped);
    if (!iptcAsItWas) {
        readIptc(wasBytes, before, budget);
        readIptc(isBytes, after, budget);
        // A clean of the IPTC needs only the resources beside it read.
        const auto read = [&](const Groups &groups) {
            return groups.resourcesRead && (changes.iptcTaken || groups.iptcRead);
        };
        if (!read(before))
            return std::string("its IPTC is damaged, so a change to it could not be checked");
        if (!read(after))
            return std::string("the written file's IPTC would be damaged");
        for (const std::optional<std::string> &why :
            { datasetsDifference(before.datasets, after.datasets, changes),
                datasetsDifference(before.inResources, after.inResources, changes),
                resourcesDifference(before.otherResources, after.otherResources, changes) }) {
            if (why)
                return why;
        }
    }
    const bool xmpAsItWas = sameGroupBytes(wasBytes.packets, isBytes.packets)
        && wasBytes.extended.size() == isBytes.extended.size()
        && std::equal(wasBytes.extended.begin(), wasBytes.extended.end(), isBytes.extended.begin(),
            [](const ByteView &a, const ByteView &b) { return sameBytes(a.all(), b.all()); });
    if (!xmpAsItWas && !changes.xmpTaken) {
        readXmpGroup(wasBytes, before, xmp, budget, positions);
        readXmpGroup(isBytes, after, xmp, budget, positions);
        if (!before.xmpRead) {
            // A sound packet in a form the check does not take is said so,
            // not called damaged.
            const bool whole = std::all_of(wasBytes.packets.begin(), wasBytes.packets.end(),
                [&](ByteSpan packet) { return isWholeXml(packet, budget); });
            return std::string(whole
                    ? "its XMP, though sound, is written in a form that could not be checked after a change"
                    : "its XMP is damaged, so a change to it could not be checked");
        }
        if (!after.xmpRead)
            return std::string("the written file's XMP would be damaged");
        return propertiesDifference(before.xmp, after.xmp, changes);
    }
    return std::nullopt;
}

} // namespace engine::check
