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

constexpr std::uint32_t digestSize = 16;

} // namespace

std::optional<std::vector<ResourceEdit>> iptcResourceEdits(
    const std::vector<std::pair<std::span<const std::uint8_t>, std::vector<Resource>>> &blocks,
    const edits::ValuesAsRead &asRead, const Exiv2::IptcData &now, bool digest)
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
    if (streams.empty()) {
        if (!edited->empty() && !blocks.empty())
            edits.front().added.emplace_back(iptcResource, edited->front());
        else if (!edited->empty())
            return std::nullopt;
    }
    for (std::size_t s = 0; s < streams.size(); ++s) {
        const QByteArray &bytes = (*edited)[s];
        if (bytes
            == QByteArrayView(
                reinterpret_cast<const char *>(streams[s].data()), qsizetype(streams[s].size())))
            continue;
        // A resource left without a dataset goes, as the library leaves it out.
        edits[where[s].first].replaced[where[s].second]
            = bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes);
    }
    if (!digest)
        return edits;
    // The digest of the first IPTC resource that stands in its block.
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const auto &[block, resources] = blocks[b];
        std::optional<QByteArray> iptc;
        for (const auto &[added, data] : edits[b].added) {
            if (added == iptcResource)
                iptc = data;
        }
        for (std::size_t r = 0; r < resources.size() && !iptc; ++r) {
            if (resources[r].id != iptcResource)
                continue;
            const auto replaced = edits[b].replaced.find(r);
            if (replaced == edits[b].replaced.end())
                iptc = edits::stretchOf(block, resources[r].start, resources[r].start + resources[r].size);
            else if (replaced->second)
                iptc = *replaced->second;
        }
        for (std::size_t r = 0; r < resources.size() && iptc; ++r) {
            if (resources[r].id == iptcDigestResource && resources[r].size == digestSize)
                edits[b].replaced[r] = QCryptographicHash::hash(*iptc, QCryptographicHash::Md5);
        }
    }
    return edits;
}

QByteArray withIptcResource(
    std::span<const Exiv2::byte> block, const std::vector<Resource> &resources, const Exiv2::IptcData &iptc)
{
    const auto isIptc = [](const Resource &r) { return r.id == Exiv2::Photoshop::iptc_; };
    const auto first = std::find_if(resources.begin(), resources.end(), isIptc);
    if (first == resources.end())
        return QByteArray();
    const auto bytesOf = [&](std::size_t from, std::size_t to) {
        return QByteArray(reinterpret_cast<const char *>(block.data() + from), qsizetype(to - from));
    };
    const Exiv2::DataBuf library = Exiv2::IptcParser::encode(iptc);
    const QByteArray encoded = withVersionsKept(block.subspan(first->start, first->size),
        QByteArray(reinterpret_cast<const char *>(library.pData_), library.size_));
    QByteArray rebuilt = bytesOf(0, first->at);
    if (!encoded.isEmpty()) {
        // Its signature, id and name as they were, then the new data.
        rebuilt.append(bytesOf(first->at, first->start - 4));
        const auto size = quint32(encoded.size());
        char sizeBytes[4];
        qToBigEndian(size, sizeBytes);
        rebuilt.append(sizeBytes, 4);
        rebuilt.append(encoded);
        if (size & 1)
            rebuilt.append('\0');
    }
    for (auto resource = first; resource != resources.end(); ++resource) {
        if (!isIptc(*resource))
            rebuilt.append(bytesOf(resource->at, resource->next));
    }
    return rebuilt.append(bytesOf(resources.back().next, block.size()));
}

} // namespace engine::records::iptc
