// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/iptc/CleanedResources.h"

#include "engine/formats/jpeg/JpegMarkers.h"
#include "engine/formats/jpeg/JpegSegments.h"
#include "engine/records/photoshop/PhotoshopResources.h"

#include <exiv2/image.hpp>
#include <exiv2/jpgimage.hpp>
#include <exiv2/psdimage.hpp>
#include <exiv2/value.hpp>

#include <algorithm>
#include <optional>
#include <span>

namespace engine::records::iptc {

using namespace engine::edits;
using namespace engine::formats::jpeg;
using namespace engine::records::photoshop;

namespace {

constexpr uint16_t exifResources[] = { 0x0409, 0x040c };
constexpr uint16_t xmpResources[] = { 0x040a, 0x040b, 0x041e, 0x0424 };
constexpr uint16_t iptcDigest = 0x0425;
constexpr char photoshop[] = "Photoshop 3.0";

bool taken(const std::vector<uint16_t> &ids, uint16_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

std::optional<QByteArray> resourcesWithout(
    std::span<const Exiv2::byte> block, const std::vector<uint16_t> &ids)
{
    const std::optional<std::vector<Resource>> resources = resourcesOf(block);
    if (!resources || std::none_of(resources->begin(), resources->end(), [&](const Resource &r) {
            return taken(ids, r.id);
        }))
        return std::nullopt;
    QByteArray kept;
    for (const Resource &resource : *resources) {
        if (!taken(ids, resource.id))
            kept.append(reinterpret_cast<const char *>(block.data() + resource.at),
                qsizetype(resource.next - resource.at));
    }
    return kept;
}

namespace {

QByteArray bigEndian(uint32_t value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char(value >> (8 * i)));
    return out;
}

QByteArray jpegWithout(Exiv2::byte *data, long size, const std::vector<uint16_t> &ids)
{
    QByteArray out;
    long copied = 0;
    bool changed = false;
    forEachJpegSegment(data, size, [&](const JpegSegment &segment) {
        const std::optional<std::span<Exiv2::byte>> block = photoshopResourcesOf(segment);
        const std::optional<QByteArray> kept = block ? resourcesWithout(*block, ids) : std::nullopt;
        if (!kept)
            return;
        out.append(reinterpret_cast<const char *>(data) + copied, qsizetype(segment.start - copied));
        if (!kept->isEmpty()) {
            const QByteArray payload = QByteArray(photoshop, sizeof photoshop) + *kept;
            out += QByteArray("\xff\xed", 2) + bigEndian(uint32_t(payload.size() + 2), 2) + payload;
        }
        copied = segment.start + segment.length;
        changed = true;
    });
    if (!changed)
        return {};
    out.append(reinterpret_cast<const char *>(data) + copied, qsizetype(size - copied));
    return out;
}

// A Photoshop file: its header, its colour table's length and table, its
// resources' length and resources, then the rest.
QByteArray psdWithout(Exiv2::byte *data, long size, const std::vector<uint16_t> &ids)
{
    constexpr long header = 26;
    const auto number = [&](long at) {
        return at + 4 <= size ? std::optional<uint32_t>(uint32_t(data[at]) << 24
                   | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3])
                              : std::nullopt;
    };
    const std::optional<uint32_t> colours = number(header);
    const long resourcesAt = header + 4 + long(colours.value_or(0));
    const std::optional<uint32_t> length = colours ? number(resourcesAt) : std::nullopt;
    if (!length || *length > uint64_t(size - resourcesAt - 4))
        return {};
    const std::optional<QByteArray> kept
        = resourcesWithout(std::span<const Exiv2::byte>(data + resourcesAt + 4, *length), ids);
    if (!kept)
        return {};
    const long rest = resourcesAt + 4 + long(*length);
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(resourcesAt))
        + bigEndian(uint32_t(kept->size()), 4) + *kept
        + QByteArray(reinterpret_cast<const char *>(data) + rest, qsizetype(size - rest));
}

} // namespace

std::vector<uint16_t> resourcesTakenBy(const ClearChoices &clear)
{
    std::vector<uint16_t> ids;
    if (clear.exif)
        ids.assign(std::begin(exifResources), std::end(exifResources));
    if (clear.xmp) {
        for (const uint16_t id : xmpResources)
            ids.push_back(id);
    }
    // The library takes the IPTC's datasets and leaves their digest.
    if (clear.iptc)
        ids.push_back(iptcDigest);
    return ids;
}

QByteArray withoutResources(Exiv2::byte *data, long size, int imageType, const std::vector<uint16_t> &ids)
{
    if (ids.empty())
        return {};
    if (imageType == Exiv2::ImageType::jpeg)
        return jpegWithout(data, size, ids);
    if (imageType == Exiv2::ImageType::psd)
        return psdWithout(data, size, ids);
    return {};
}

bool takeResources(Exiv2::ExifData &exif, const std::vector<uint16_t> &ids)
{
    const auto datum = exif.findKey(Exiv2::ExifKey("Exif.Image.ImageResources"));
    if (datum == exif.end() || ids.empty())
        return false;
    std::vector<Exiv2::byte> block(std::size_t(datum->size()));
    if (!block.empty())
        datum->copy(block.data(), Exiv2::bigEndian);
    const std::optional<QByteArray> kept = resourcesWithout(block, ids);
    if (!kept)
        return false;
    if (kept->isEmpty()) {
        exif.erase(datum);
        return true;
    }
    Exiv2::DataValue value(reinterpret_cast<const Exiv2::byte *>(kept->constData()), long(kept->size()),
        Exiv2::invalidByteOrder, datum->typeId());
    datum->setValue(&value);
    return true;
}

} // namespace engine::records::iptc
