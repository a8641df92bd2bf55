// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/psd/ResourceBlock.h"

#include "engine/records/iptc/IptcInPlace.h"
#include "engine/write/ContainerEdit.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace engine::bridge {

namespace {

// The size of an IPTC digest resource's data; a digest resource of any other size is left alone.
constexpr std::uint32_t digestSize = 16;

// The length field counts the data only, and the pad byte keeps the record even; for example, 5
// data bytes give 4 + 5 + 1 = 10 bytes, with a length of 5.
QByteArray sizedData(const QByteArray &data)
{
    char size[4];
    qToBigEndian(quint32(data.size()), size);
    QByteArray bytes(size, 4);
    bytes.append(data);
    if (data.size() & 1)
        bytes.append('\0');
    return bytes;
}

} // namespace

// The id is written high byte first; for example, 0x0404 becomes bytes 04 04.
QByteArray resourceRecord(std::uint16_t id, const QByteArray &data)
{
    QByteArray record("8BIM", 4);
    record.append(char(id >> 8)).append(char(id & 0xff));
    record.append('\0').append('\0'); // an empty name, padded to an even size
    return record.append(sizedData(data));
}

// The block is copied record by record using each Resource's at, start and next offsets. An
// untouched record goes over verbatim, a replaced one keeps its bytes up to its length field, and
// one replaced by none is skipped. The added list must be sorted by id.
QByteArray editedResourceBlock(
    std::span<const std::uint8_t> block, const std::vector<Resource> &resources, const ResourceEdit &edit)
{
    QByteArray edited;
    std::size_t added = 0;
    // added only moves forward, so each added record is written exactly once, before the first
    // original record of a greater id.
    const auto addBefore = [&](std::uint16_t id) {
        for (; added < edit.added.size() && edit.added[added].first < id; ++added)
            edited.append(resourceRecord(edit.added[added].first, edit.added[added].second));
    };
    std::size_t from = 0;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const Resource &resource = resources[i];
        addBefore(resource.id);
        const auto replaced = edit.replaced.find(i);
        if (replaced == edit.replaced.end()) {
            edited.append(write::stretchOf(block, resource.at, resource.next));
        } else if (replaced->second) {
            // start - 4 is where the data's length field begins, so the copied header stops just
            // before it.
            edited.append(write::stretchOf(block, resource.at, resource.start - 4));
            edited.append(sizedData(*replaced->second));
        }
        // from tracks the end of the last record, so any bytes after the records are kept at the
        // end.
        from = resource.next;
    }
    // 0xffff flushes the additions below the largest id; the next loop appends any left over whose
    // id is 0xffff itself.
    addBefore(0xffff);
    for (; added < edit.added.size(); ++added)
        edited.append(resourceRecord(edit.added[added].first, edit.added[added].second));
    return edited.append(write::stretchOf(block, from, block.size()));
}

// Every IPTC resource of every block becomes one stream, in block order and then resource order.
// They are edited together by iptcEditedInPlace, and each result is mapped back through `where` to
// its block and resource index.
std::optional<std::vector<ResourceEdit>> iptcResourceEdits(
    const std::vector<std::pair<std::span<const std::uint8_t>, std::vector<Resource>>> &blocks,
    const write::ValuesAsRead &asRead, const Exiv2::IptcData &now)
{
    std::vector<std::span<const std::uint8_t>> streams;
    std::vector<std::pair<std::size_t, std::size_t>> where;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const auto &[block, resources] = blocks[b];
        for (std::size_t r = 0; r < resources.size(); ++r) {
            if (resources[r].id != iptcResource)
                continue;
            streams.push_back(block.subspan(resources[r].start, resources[r].size));
            where.emplace_back(b, r);
        }
    }
    const std::optional<std::vector<QByteArray>> edited = iptcEditedInPlace(streams, asRead, now);
    if (!edited)
        return std::nullopt;
    std::vector<ResourceEdit> edits(blocks.size());
    // With no IPTC resource anywhere, a non-empty result is added to the first block; with no
    // block to take it, the edit fails.
    if (streams.empty()) {
        if (!edited->empty() && !blocks.empty())
            edits.front().added.emplace_back(iptcResource, edited->front());
        else if (!edited->empty())
            return std::nullopt;
    }
    for (std::size_t s = 0; s < streams.size(); ++s) {
        const QByteArray &bytes = (*edited)[s];
        // An unchanged stream makes no entry, so its record stays byte for byte.
        if (bytes
            == QByteArrayView(
                reinterpret_cast<const char *>(streams[s].data()), qsizetype(streams[s].size())))
            continue;
        // A resource left without a dataset goes, as the library leaves it out.
        edits[where[s].first].replaced[where[s].second]
            = bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes);
    }
    // A digest that was current before is current after: a block's own
    // IPTC, else the file's first, as readers take the one it describes.
    const auto iptcOf = [&](std::size_t b, bool now) -> std::optional<QByteArray> {
        // Gives block b's IPTC before the edit (now false) or after it (now true): an added one
        // first, else the first IPTC resource not removed, as its replacement or its original
        // bytes.
        const auto &[block, resources] = blocks[b];
        if (now) {
            for (const auto &[added, data] : edits[b].added) {
                if (added == iptcResource)
                    return data;
            }
        }
        for (std::size_t r = 0; r < resources.size(); ++r) {
            if (resources[r].id != iptcResource)
                continue;
            const auto replaced = now ? edits[b].replaced.find(r) : edits[b].replaced.end();
            if (replaced == edits[b].replaced.end())
                return write::stretchOf(block, resources[r].start, resources[r].start + resources[r].size);
            if (replaced->second)
                return *replaced->second;
        }
        return std::nullopt;
    };
    // Falls back to the first block that holds IPTC, and to empty bytes when none does.
    const auto describedBy = [&](std::size_t b, bool now) {
        if (std::optional<QByteArray> own = iptcOf(b, now))
            return *own;
        for (std::size_t other = 0; other < blocks.size(); ++other) {
            if (std::optional<QByteArray> first = iptcOf(other, now))
                return *first;
        }
        return QByteArray();
    };
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const auto &[block, resources] = blocks[b];
        for (std::size_t r = 0; r < resources.size(); ++r) {
            if (resources[r].id != iptcDigestResource || resources[r].size != digestSize)
                continue;
            const QByteArray stored
                = write::stretchOf(block, resources[r].start, resources[r].start + resources[r].size);
            const QByteArray now = QCryptographicHash::hash(describedBy(b, true), QCryptographicHash::Md5);
            // A digest is rewritten only when it matched the old IPTC and differs from the new, so
            // a stale digest stays stale and an already current one gets no entry.
            if (stored == QCryptographicHash::hash(describedBy(b, false), QCryptographicHash::Md5)
                && stored != now)
                edits[b].replaced[r] = now;
        }
    }
    return edits;
}

} // namespace engine::bridge
