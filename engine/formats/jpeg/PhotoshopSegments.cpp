// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/jpeg/PhotoshopSegments.h"

#include "engine/formats/jpeg/JpegMarkers.h"
#include "engine/records/photoshop/PhotoshopResources.h"
#include "engine/walks/ByteCursor.h"

#include <exiv2/jpgimage.hpp>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::formats::jpeg {

using namespace engine::records::photoshop;
using namespace engine::walks;

namespace {

// sizeof counts the closing zero, so the name matched and skipped is fourteen bytes, zero
// included.
constexpr char photoshop[] = "Photoshop 3.0";
// The most a segment's 16-bit length field holds, its own two bytes included.
constexpr long largestSegment = 0xffff;

} // namespace

std::optional<std::span<Exiv2::byte>> photoshopResourcesOf(const JpegSegment &segment)
{
    ByteCursor payload(segment.payload, segment.payloadSize);
    // The payload must be longer than the name, so a segment holding only the name gives no
    // resources.
    if (segment.marker != app13 || payload.remaining() <= sizeof photoshop
        || !payload.startsWith(std::string_view(photoshop, sizeof photoshop)))
        return std::nullopt;
    // The resources run from just after the name to the payload's end, and stay writable because
    // the payload is.
    return std::span<Exiv2::byte>(segment.payload + sizeof photoshop, payload.remaining() - sizeof photoshop);
}

void forEachPhotoshopBlock(
    Exiv2::byte *data, long size, const std::function<void(Exiv2::byte *block, long blockSize)> &visit)
{
    forEachJpegSegment(data, size, [&](const JpegSegment &segment) {
        if (const auto resources = photoshopResourcesOf(segment))
            visit(resources->data(), long(resources->size()));
    });
}

// A JPEG's Photoshop segments up to the first whole block of resources,
// as the library joins them.
Exiv2::Blob jpegIptc(Exiv2::byte *data, long size)
{
    // The resources of successive Photoshop segments are appended until joined reports a whole
    // block; segments after that one are passed over.
    Exiv2::Blob resources;
    JoinedResources joined;
    bool complete = false;
    forEachJpegSegment(data, size, [&](const JpegSegment &segment) {
        const std::optional<std::span<Exiv2::byte>> block = photoshopResourcesOf(segment);
        if (complete || !block)
            return;
        resources.insert(resources.end(), block->begin(), block->end());
        complete = joined.whole(resources);
    });
    // Where no segment held resources, the empty blob is returned without asking iptcOfResources.
    return resources.empty() ? resources : iptcOfResources(resources.data(), long(resources.size()));
}

namespace {

// The whole segments of a JPEG that hold Photoshop resources, in order.
std::vector<std::span<const Exiv2::byte>> photoshopSegmentsOf(Exiv2::byte *data, long size)
{
    std::vector<std::span<const Exiv2::byte>> segments;
    forEachJpegSegment(data, size, [&](const JpegSegment &segment) {
        if (photoshopResourcesOf(segment))
            segments.emplace_back(data + segment.start, std::size_t(segment.length));
    });
    return segments;
}

} // namespace

QByteArray withStoredPhotoshopSegments(std::span<const Exiv2::byte> original, Exiv2::byte *data, long size)
{
    // The walk reads the bytes only.
    const auto stored
        = photoshopSegmentsOf(const_cast<Exiv2::byte *>(original.data()), long(original.size()));
    // The spans point into data, which the offsets below depend on.
    const auto written = photoshopSegmentsOf(data, size);
    const auto same = [](std::span<const Exiv2::byte> a, std::span<const Exiv2::byte> b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    };
    // Null where either file has no Photoshop segment, or both have as many and each pair is equal
    // byte for byte.
    if (stored.empty() || written.empty()
        || std::equal(stored.begin(), stored.end(), written.begin(), written.end(), same))
        return QByteArray();
    const auto bytes = [](std::span<const Exiv2::byte> span) {
        return QByteArray(reinterpret_cast<const char *>(span.data()), qsizetype(span.size()));
    };
    QByteArray kept;
    std::size_t copiedTo = 0;
    // The bytes between written segments are copied, each written segment is dropped, and all
    // stored segments go in where the first one stood: written segments at 100 (50 bytes) and 400
    // (30 bytes) keep 0 to 100, then the stored ones, then 150 to 400, then from 430 on.
    for (std::size_t i = 0; i < written.size(); ++i) {
        const std::size_t start = std::size_t(written[i].data() - data);
        kept.append(reinterpret_cast<const char *>(data) + copiedTo, qsizetype(start - copiedTo));
        if (i == 0) {
            for (const std::span<const Exiv2::byte> segment : stored)
                kept.append(bytes(segment));
        }
        copiedTo = start + written[i].size();
    }
    // The bytes after the last written segment.
    kept.append(reinterpret_cast<const char *>(data) + copiedTo, qsizetype(std::size_t(size) - copiedTo));
    return kept;
}

QByteArray withoutLeftoverIptc(Exiv2::byte *data, long size)
{
    QByteArray kept;
    long copiedTo = 0;
    bool first = true;
    bool changed = false;
    forEachJpegSegment(data, size, [&](const JpegSegment &segment) {
        const std::optional<std::span<Exiv2::byte>> resources = photoshopResourcesOf(segment);
        if (!resources)
            return;
        const long resourcesSize = long(resources->size());
        const bool holdsIptc
            = findResource(resources->data(), resourcesSize, 0, Exiv2::Photoshop::iptc_).has_value();
        // The first Photoshop segment is never touched, with or without IPTC, since exchange
        // clears first on the first segment reached; later segments without IPTC stay too.
        if (std::exchange(first, false) || !holdsIptc)
            return;
        const Exiv2::DataBuf rest = withoutIptcResources(*resources);
        // The new length field counts its own two bytes, the fourteen-byte name and the resources
        // left.
        const long segmentLength = 2 + long(sizeof photoshop) + rest.size_;
        // What no segment can hold stays as it was.
        if (segmentLength > largestSegment)
            return;
        // The bytes before this segment are copied and the old segment is skipped.
        kept.append(reinterpret_cast<const char *>(data) + copiedTo, segment.start - copiedTo);
        copiedTo = segment.start + segment.length;
        changed = true;
        // A segment that held only IPTC is removed outright rather than written empty.
        if (rest.size_ == 0)
            return;
        // The marker's 0xff and APP13, then the length big-endian: 300 gives 0x01 and 0x2c.
        kept.append(char(0xff))
            .append(char(app13))
            .append(char(segmentLength >> 8))
            .append(char(segmentLength & 0xff));
        kept.append(photoshop, sizeof photoshop);
        kept.append(reinterpret_cast<const char *>(rest.pData_), rest.size_);
    });
    // Null where no segment changed, so nothing in kept is used.
    if (!changed)
        return QByteArray();
    kept.append(reinterpret_cast<const char *>(data) + copiedTo, size - copiedTo);
    return kept;
}

} // namespace engine::formats::jpeg
