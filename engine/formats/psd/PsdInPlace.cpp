// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/psd/PsdInPlace.h"

#include "engine/edits/LibraryCalls.h"
#include "engine/records/exif/ExifBlockEdit.h"
#include "engine/records/iptc/CleanedResources.h"
#include "engine/records/iptc/IptcResources.h"
#include "engine/records/photoshop/ResourceBlock.h"

#include <QtEndian>

#include <exiv2/exif.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <algorithm>
#include <limits>

namespace engine::formats::psd {

using namespace engine::edits;
using namespace engine::records::exif;
using namespace engine::records::iptc;
using namespace engine::records::photoshop;
using namespace engine::walks;

namespace {

constexpr std::size_t headerSize = 26;

// Where the image resources' length stands, and their block.
struct ResourceSection
{
    std::size_t lengthAt = 0;
    std::span<const std::uint8_t> block;
    std::vector<Resource> resources;
};

std::optional<ResourceSection> resourcesOfFile(std::span<const std::uint8_t> file)
{
    const auto number = [&](std::size_t at) -> std::optional<std::uint32_t> {
        if (at > file.size() || file.size() - at < 4)
            return std::nullopt;
        return qFromBigEndian<quint32>(file.data() + at);
    };
    if (file.size() < headerSize
        || std::string_view(reinterpret_cast<const char *>(file.data()), 4) != "8BPS")
        return std::nullopt;
    const std::optional<std::uint32_t> colourMode = number(headerSize);
    if (!colourMode || *colourMode > file.size() - headerSize - 4)
        return std::nullopt;
    const std::size_t lengthAt = headerSize + 4 + *colourMode;
    const std::optional<std::uint32_t> length = number(lengthAt);
    if (!length || *length > file.size() - lengthAt - 4)
        return std::nullopt;
    ResourceSection section { lengthAt, file.subspan(lengthAt + 4, *length), {} };
    std::optional<std::vector<Resource>> resources = resourcesOf(section.block);
    if (!resources)
        return std::nullopt;
    section.resources = std::move(*resources);
    return section;
}

QByteArray dataOf(const ResourceSection &section, const Resource &resource)
{
    return edits::stretchOf(section.block, resource.start, resource.start + resource.size);
}

// The original's resource of the id given its new data: replaced, taken
// out where there is none, added where it held none.
void follow(ResourceEdit &edit, std::uint16_t id, const ResourceSection &original,
    const std::optional<QByteArray> &now)
{
    bool placed = false;
    for (std::size_t i = 0; i < original.resources.size(); ++i) {
        if (original.resources[i].id != id)
            continue;
        if (!placed && now && *now == dataOf(original, original.resources[i])) {
            placed = true;
            continue;
        }
        edit.replaced[i] = placed ? std::nullopt : now;
        placed = true;
    }
    if (!placed && now)
        edit.added.emplace_back(id, *now);
}

// The first resource of the id's data; none where the section holds none.
std::optional<std::span<const std::uint8_t>> resourceData(const ResourceSection &section, std::uint16_t id)
{
    for (const Resource &resource : section.resources) {
        if (resource.id == id)
            return section.block.subspan(resource.start, resource.size);
    }
    return std::nullopt;
}

std::optional<QByteArray> asBytes(const std::optional<std::span<const std::uint8_t>> &data)
{
    if (!data)
        return std::nullopt;
    return edits::stretchOf(*data, 0, data->size());
}

// What the library writes of the metadata the write names: the Exif
// resource's block and the XMP resource's packet, none where it writes none.
struct LibraryPieces
{
    std::optional<QByteArray> exif;
    std::optional<QByteArray> xmp;
};

// The pieces as the library's writer of a Photoshop file encodes them from
// the edited metadata: the Exif anew in the metadata's byte order; the XMP
// packet as the write gives it, else laid out as the format's.
LibraryPieces piecesEncoded(const Exiv2::Image &image, std::uint16_t xmpLayout)
{
    LibraryPieces pieces;
    if (QByteArray exif = edits::encodedExif(image, edits::writtenOrder(image)); !exif.isEmpty())
        pieces.exif = std::move(exif);
    const std::string packet = edits::encodedXmpPacket(image, xmpLayout);
    if (!packet.empty())
        pieces.xmp = QByteArray(packet.data(), qsizetype(packet.size()));
    return pieces;
}

} // namespace

std::optional<edits::Splices> psdEditedInPlace(const edits::ContainerEdit &edit, std::uint16_t xmpLayout)
{
    const std::optional<ResourceSection> original = resourcesOfFile(edit.original);
    if (!original)
        return std::nullopt;
    // The pieces are encoded from the edited metadata, or taken from the
    // library's rebuild.
    LibraryPieces pieces;
    if (edit.metadata) {
        pieces = piecesEncoded(*edit.metadata, xmpLayout);
    } else {
        const std::optional<ResourceSection> rebuilt = resourcesOfFile(edit.rebuilt);
        if (!rebuilt)
            return std::nullopt;
        pieces.exif = asBytes(resourceData(*rebuilt, exifResource));
        pieces.xmp = asBytes(resourceData(*rebuilt, xmpResource));
    }
    const QByteArray exif = pieces.exif.value_or(QByteArray());
    ResourceEdit resources;
    if (edit.iptc) {
        const std::optional<std::vector<ResourceEdit>> iptc = iptcResourceEdits(
            { { original->block, original->resources } }, *edit.iptc->asRead, *edit.iptc->now);
        if (!iptc)
            return std::nullopt;
        resources = iptc->front();
    }
    if (edit.exifNamed) {
        const std::optional<QByteArray> block = editedExifBlock(
            { resourceData(*original, exifResource).value_or(std::span<const std::uint8_t>()),
                std::span(reinterpret_cast<const std::uint8_t *>(exif.constData()), std::size_t(exif.size())),
                std::numeric_limits<std::uint32_t>::max() - 12, edit.exifInPlace });
        if (!block)
            return std::nullopt;
        follow(resources, exifResource, *original,
            block->isEmpty() ? std::nullopt : std::optional<QByteArray>(*block));
    }
    if (edit.xmpNamed)
        follow(resources, xmpResource, *original, pieces.xmp);
    // Where the pieces are encoded, the resources a clean takes go with the
    // edit, as they go from the library's rebuild after it.
    if (edit.metadata && edit.asked) {
        const std::vector<std::uint16_t> taken = resourcesTakenBy(edit.asked->taken);
        const auto isTaken
            = [&](std::uint16_t id) { return std::find(taken.begin(), taken.end(), id) != taken.end(); };
        for (std::size_t i = 0; i < original->resources.size(); ++i) {
            if (isTaken(original->resources[i].id))
                resources.replaced[i] = std::nullopt;
        }
        std::erase_if(resources.added, [&](const auto &added) { return isTaken(added.first); });
    }
    edits::Splices splices(edit.original.size());
    if (resources.replaced.empty() && resources.added.empty())
        return splices;
    std::sort(resources.added.begin(), resources.added.end(),
        [](const auto &a, const auto &b) { return a.first < b.first; });
    const QByteArray block = editedResourceBlock(original->block, original->resources, resources);
    char length[4];
    qToBigEndian(quint32(block.size()), length);
    if (!splices.add(original->lengthAt, 4 + original->block.size(), QByteArray(length, 4) + block))
        return std::nullopt;
    return splices;
}

} // namespace engine::formats::psd
