// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/iptc/CleanedResources.h"

#include "engine/records/photoshop/PhotoshopResources.h"

#include <exiv2/image.hpp>
#include <exiv2/value.hpp>

#include <algorithm>
#include <optional>
#include <span>

namespace engine::records::iptc {

using namespace engine::edits;
using namespace engine::records::photoshop;

namespace {

constexpr uint16_t exifResources[] = { 0x0409, 0x040c };
constexpr uint16_t xmpResources[] = { 0x040a, 0x040b, 0x041e, 0x0424 };
constexpr uint16_t iptcDigest = 0x0425;

// A linear search of the short id list.
bool taken(const std::vector<uint16_t> &ids, uint16_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

std::optional<QByteArray> resourcesWithout(
    std::span<const Exiv2::byte> block, const std::vector<uint16_t> &ids)
{
    const std::optional<std::vector<Resource>> resources = resourcesOf(block);
    // None where the block does not parse or holds none of the ids, so takeResources then leaves
    // the value untouched.
    if (!resources || std::none_of(resources->begin(), resources->end(), [&](const Resource &r) {
            return taken(ids, r.id);
        }))
        return std::nullopt;
    QByteArray kept;
    for (const Resource &resource : *resources) {
        // Each kept resource is copied from its start up to where the next begins, keeping its
        // padding and the block's order.
        if (!taken(ids, resource.id))
            kept.append(reinterpret_cast<const char *>(block.data() + resource.at),
                qsizetype(resource.next - resource.at));
    }
    // Empty where every resource was taken.
    return kept;
}

std::vector<uint16_t> resourcesTakenBy(const ClearChoices &clear)
{
    std::vector<uint16_t> ids;
    // The choices add up: clearing Exif, XMP and IPTC together gives seven ids.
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

bool takeResources(Exiv2::ExifData &exif, const std::vector<uint16_t> &ids)
{
    const auto datum = exif.findKey(Exiv2::ExifKey("Exif.Image.ImageResources"));
    // No ids means nothing can be taken, so the value stays as it is.
    if (datum == exif.end() || ids.empty())
        return false;
    std::vector<Exiv2::byte> block(std::size_t(datum->size()));
    if (!block.empty())
        datum->copy(block.data(), Exiv2::bigEndian);
    const std::optional<QByteArray> kept = resourcesWithout(block, ids);
    if (!kept)
        return false;
    // A block left with no resources has its entry erased rather than kept with an empty value.
    if (kept->isEmpty()) {
        exif.erase(datum);
        return true;
    }
    // The remaining resources replace the value under the datum's own type.
    Exiv2::DataValue value(reinterpret_cast<const Exiv2::byte *>(kept->constData()), long(kept->size()),
        Exiv2::invalidByteOrder, datum->typeId());
    datum->setValue(&value);
    return true;
}

} // namespace engine::records::iptc
