// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/photoshop/PhotoshopResources.h"

#include "engine/walks/ByteCursor.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <exiv2/iptc.hpp>
#include <exiv2/jpgimage.hpp>
#include <exiv2/psdimage.hpp>

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace engine::records::photoshop {

using namespace engine::walks;

namespace {

constexpr uint16_t digestResource = 0x0425;
constexpr uint32_t digestSize = 16;

struct Digest
{
    Exiv2::byte *stored = nullptr;
    QByteArray current;
};

// The stored digests and those of the IPTC each describes: its block's own,
// else the file's first, as readers take it; none, where there is none.
std::vector<Digest> findDigests(Exiv2::byte *data, long size, const edits::Container &format)
{
    struct Block
    {
        Exiv2::byte *digest = nullptr;
        std::optional<QByteArrayView> iptc;
    };
    std::vector<Block> blocks;
    format.forEachResourceBlock(data, size, [&](Exiv2::byte *block, long blockSize) {
        const std::optional<ResourceData> digest = findResource(block, blockSize, 0, digestResource);
        const std::optional<ResourceData> iptc = findResource(block, blockSize, 0, Exiv2::Photoshop::iptc_);
        Block found;
        if (digest && digest->size == digestSize)
            found.digest = block + digest->start;
        if (iptc)
            found.iptc
                = QByteArrayView(reinterpret_cast<const char *>(block + iptc->start), qsizetype(iptc->size));
        blocks.push_back(found);
    });
    const auto first
        = std::find_if(blocks.begin(), blocks.end(), [](const Block &b) { return b.iptc.has_value(); });
    std::vector<Digest> digests;
    for (const Block &block : blocks) {
        if (!block.digest)
            continue;
        const QByteArrayView iptc = block.iptc ? *block.iptc
            : first != blocks.end()            ? *first->iptc
                                               : QByteArrayView();
        digests.push_back({ block.digest, QCryptographicHash::hash(iptc, QCryptographicHash::Md5) });
    }
    return digests;
}

bool isCurrent(const Digest &digest)
{
    return std::memcmp(digest.stored, digest.current.constData(), std::size_t(digest.current.size())) == 0;
}

} // namespace

Exiv2::DataBuf withoutIptcResources(std::span<const Exiv2::byte> block)
{
    // After each IPTC resource it skips, the library looks for the next
    // within the size the block had left before the skip, so it reads up to
    // as far past the block's end as it has skipped, however the block ends.
    // It is handed a copy followed by that many zero bytes and more, where
    // no resource starts.
    constexpr std::size_t signatureAndPadding = 16;
    std::vector<Exiv2::byte> roomy(2 * block.size() + signatureAndPadding, 0);
    std::copy(block.begin(), block.end(), roomy.begin());
    return Exiv2::Photoshop::setIptcIrb(roomy.data(), long(block.size()), Exiv2::IptcData());
}

bool JoinedResources::whole(std::span<const Exiv2::byte> block)
{
    // As the library reads a record: its mark, its id, its name padded to
    // an even size (counted in one byte, which a name of 255 wraps to
    // nothing), its data's size and its data, padded to an even size.
    constexpr std::size_t smallestRecord = 12;
    const std::size_t size = block.size();
    while (!m_broken && m_next < size && size - m_next >= smallestRecord) {
        if (!Exiv2::Photoshop::isIrb(block.data() + m_next, 4)) {
            m_broken = true;
            break;
        }
        auto name = uint8_t(block[m_next + 6] + 1);
        name = uint8_t(name + (name & 1));
        const std::size_t sizeAt = m_next + 6 + name;
        if (sizeAt + 4 > size)
            return false;
        const uint32_t dataSize = Exiv2::getULong(block.data() + sizeAt, Exiv2::bigEndian);
        if (dataSize > size - (sizeAt + 4))
            return false;
        m_next = sizeAt + 4 + dataSize + (dataSize & 1);
    }
    return !m_broken && m_next >= size;
}

std::optional<ResourceData> findResource(const Exiv2::byte *block, long size, std::size_t from, uint16_t id)
{
    const ByteCursor whole(block, size);
    if (from >= whole.remaining())
        return std::nullopt;
    const Exiv2::byte *record = nullptr;
    uint32_t header = 0;
    uint32_t length = 0;
    if (Exiv2::Photoshop::locateIrb(
            block + from, long(whole.remaining() - from), id, &record, &header, &length)
        != 0)
        return std::nullopt;
    // Where the library found it, held against the block's end.
    std::optional<ByteCursor> resource = whole.at(std::size_t(record - block));
    if (!resource || !resource->skip(header))
        return std::nullopt;
    const std::size_t start = resource->position();
    if (!resource->skip(length))
        return std::nullopt;
    // Data of an odd size is padded, where the block holds the padding.
    resource->skip(length & 1);
    return ResourceData { start, length, resource->position() };
}

std::optional<std::vector<Resource>> resourcesOf(std::span<const Exiv2::byte> block)
{
    std::vector<Resource> resources;
    ByteCursor records(block);
    while (records.remaining() > 0) {
        const std::size_t at = records.position();
        if (records.remaining() < 4 || !Exiv2::Photoshop::isIrb(block.data() + at, 4)) {
            // Only zero bytes may follow the last record.
            const std::optional<std::span<const Exiv2::byte>> rest = records.bytes(records.remaining());
            if (std::any_of(rest->begin(), rest->end(), [](Exiv2::byte b) { return b != 0; }))
                return std::nullopt;
            break;
        }
        records.skip(4);
        const std::optional<uint16_t> id = records.uint16();
        // The name: a length, then as many characters, padded to an even size.
        const std::optional<uint8_t> nameLength = id ? records.byte() : std::nullopt;
        if (!nameLength || !records.skip(*nameLength + ((*nameLength + 1) & 1)))
            return std::nullopt;
        const std::optional<uint32_t> size = records.uint32();
        const std::size_t start = records.position();
        if (!size || !records.skip(*size))
            return std::nullopt;
        // Data of an odd size is padded, where the block holds the padding.
        if (*size & 1)
            records.skip(1);
        resources.push_back({ *id, at, start, *size, records.position() });
    }
    return resources;
}

bool hasCurrentIptcDigest(const Exiv2::Image &image, const edits::Container &format)
{
    Exiv2::BasicIo &io = image.io();
    if (io.open() != 0)
        return false;
    Exiv2::IoCloser closer(io);
    const std::vector<Digest> digests = findDigests(io.mmap(), long(io.size()), format);
    const bool current = std::any_of(digests.begin(), digests.end(), isCurrent);
    io.munmap();
    return current;
}

std::optional<std::pair<double, double>> photoshopResolution(
    const Exiv2::Image &image, const edits::Container &format)
{
    // Its numbers of pixels in sixteen bits and a fraction in sixteen more,
    // each before its units.
    constexpr uint16_t resolutionResource = 0x03ed;
    constexpr std::size_t resolutionSize = 16;
    Exiv2::BasicIo &io = image.io();
    if (io.open() != 0)
        return std::nullopt;
    Exiv2::IoCloser closer(io);
    std::optional<std::pair<double, double>> found;
    format.forEachResourceBlock(io.mmap(), long(io.size()), [&](Exiv2::byte *block, long blockSize) {
        const std::optional<ResourceData> resolution = findResource(block, blockSize, 0, resolutionResource);
        if (found || !resolution || resolution->size < resolutionSize)
            return;
        const Exiv2::byte *data = block + resolution->start;
        found = std::pair(double(Exiv2::getULong(data, Exiv2::bigEndian)) / 65536.0,
            double(Exiv2::getULong(data + 8, Exiv2::bigEndian)) / 65536.0);
    });
    io.munmap();
    return found;
}

void refreshIptcDigest(Exiv2::byte *data, long size, const edits::Container &format)
{
    for (const Digest &digest : findDigests(data, size, format))
        std::memcpy(digest.stored, digest.current.constData(), std::size_t(digest.current.size()));
}

Exiv2::Blob iptcOfResources(const Exiv2::byte *resources, long size)
{
    Exiv2::Blob iptc;
    for (std::optional<ResourceData> found = findResource(resources, size, 0, Exiv2::Photoshop::iptc_); found;
         found = findResource(resources, size, found->next, Exiv2::Photoshop::iptc_))
        iptc.insert(iptc.end(), resources + found->start, resources + found->start + found->size);
    return iptc;
}

} // namespace engine::records::photoshop
