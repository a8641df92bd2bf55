// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/iptc/IptcResources.h"

#include "engine/edits/ContainerEdit.h"
#include "engine/records/iptc/IptcInPlace.h"
#include "engine/records/iptc/IptcVersions.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <exiv2/jpgimage.hpp>

#include <algorithm>

namespace engine::records::iptc {

using namespace engine::records::photoshop;

namespace {

// The size of an MD5 digest, the only digest resource this code recomputes.
constexpr std::uint32_t digestSize = 16;

} // namespace

std::optional<std::vector<ResourceEdit>> iptcResourceEdits(
    const std::vector<std::pair<std::span<const std::uint8_t>, std::vector<Resource>>> &blocks,
    const edits::ValuesAsRead &asRead, const Exiv2::IptcData &now)
{
    // The data of each IPTC resource of every block, in block order, with its block and resource
    // index in where, so an edited stream maps back to its resource.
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
    // All IPTC resources are edited together, as the library joins them into one IPTC.
    const std::optional<std::vector<QByteArray>> edited = iptcEditedInPlace(streams, asRead, now);
    if (!edited)
        return std::nullopt;
    std::vector<ResourceEdit> edits(blocks.size());
    // With no IPTC resource, edited holds one stream or none: it goes into the first block, and
    // with no block to take it the edit is refused.
    if (streams.empty()) {
        if (!edited->empty() && !blocks.empty())
            edits.front().added.emplace_back(iptcResource, edited->front());
        else if (!edited->empty())
            return std::nullopt;
    }
    for (std::size_t s = 0; s < streams.size(); ++s) {
        const QByteArray &bytes = (*edited)[s];
        // A stream that comes back unchanged leaves its resource out of the edit, byte for byte as
        // it was.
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
        // With now false, the first IPTC resource of the block as stored; with now true, an added
        // resource comes first, then the replacement of the first resource, where one that goes
        // passes on to the block's next.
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
                return edits::stretchOf(block, resources[r].start, resources[r].start + resources[r].size);
            if (replaced->second)
                return *replaced->second;
        }
        return std::nullopt;
    };
    // The block's own IPTC, else the first block's that holds any, else empty bytes.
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
            // Only digest resources of a digest's size are considered; others stay as they are.
            if (resources[r].id != iptcDigestResource || resources[r].size != digestSize)
                continue;
            const QByteArray stored
                = edits::stretchOf(block, resources[r].start, resources[r].start + resources[r].size);
            const QByteArray now = QCryptographicHash::hash(describedBy(b, true), QCryptographicHash::Md5);
            // Rewritten only where the digest matched the IPTC before and does not match it after,
            // so a stale digest stays stale and one still current is not touched.
            if (stored == QCryptographicHash::hash(describedBy(b, false), QCryptographicHash::Md5)
                && stored != now)
                edits[b].replaced[r] = now;
        }
    }
    return edits;
}

QByteArray withIptcResource(
    std::span<const Exiv2::byte> block, const std::vector<Resource> &resources, const Exiv2::IptcData &iptc)
{
    // A resource holding IPTC, by the library's id for it.
    const auto isIptc = [](const Resource &r) { return r.id == Exiv2::Photoshop::iptc_; };
    const auto first = std::find_if(resources.begin(), resources.end(), isIptc);
    // A null array where there is no IPTC resource.
    if (first == resources.end())
        return QByteArray();
    const auto bytesOf = [&](std::size_t from, std::size_t to) {
        return QByteArray(reinterpret_cast<const char *>(block.data() + from), qsizetype(to - from));
    };
    const Exiv2::DataBuf library = Exiv2::IptcParser::encode(iptc);
    // The first IPTC resource's stored bytes go with the library's encoding to withVersionsKept.
    const QByteArray now = withVersionsKept(block.subspan(first->start, first->size),
        QByteArray(reinterpret_cast<const char *>(library.pData_), library.size_));
    // A digest of the IPTC that was current stays so.
    const QByteArray was = QCryptographicHash::hash(
        bytesOf(first->start, first->start + first->size), QCryptographicHash::Md5);
    // A resource's bytes up to its size field, then a big-endian four-byte size, the data, and a
    // zero byte where the size is odd: 15 bytes of data take 16.
    const auto withData = [&](const Resource &resource, const QByteArray &data) {
        // Its signature, id and name as they were, then the new data.
        QByteArray record = bytesOf(resource.at, resource.start - 4);
        char sizeBytes[4];
        qToBigEndian(quint32(data.size()), sizeBytes);
        record.append(sizeBytes, 4).append(data);
        if (data.size() & 1)
            record.append('\0');
        return record;
    };
    // Bytes before the first resource are kept as they are.
    QByteArray rebuilt = bytesOf(0, resources.front().at);
    for (auto resource = resources.begin(); resource != resources.end(); ++resource) {
        // The first IPTC resource gets the new data; where the IPTC is now empty it falls through
        // and, like every other IPTC resource, is dropped.
        if (resource == first && !now.isEmpty())
            rebuilt.append(withData(*resource, now));
        else if (resource->id == iptcDigestResource && resource->size == digestSize
            && bytesOf(resource->start, resource->start + resource->size) == was)
            rebuilt.append(withData(*resource, QCryptographicHash::hash(now, QCryptographicHash::Md5)));
        else if (!isIptc(*resource))
            rebuilt.append(bytesOf(resource->at, resource->next));
    }
    // Bytes after the last resource are kept as they are.
    return rebuilt.append(bytesOf(resources.back().next, block.size()));
}

} // namespace engine::records::iptc
