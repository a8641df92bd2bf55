// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/psd/PsdInPlace.h"

#include "engine/formats/psd/ResourceBlock.h"

#include <QtEndian>

#include <algorithm>

namespace engine::bridge {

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
    return QByteArray(
        reinterpret_cast<const char *>(section.block.data() + resource.start), qsizetype(resource.size));
}

// The original's resource of the id given the rebuild's data: replaced,
// taken out where the rebuild holds none, added where it held none.
void follow(
    ResourceEdit &edit, std::uint16_t id, const ResourceSection &original, const ResourceSection &rebuilt)
{
    std::optional<QByteArray> now;
    for (const Resource &resource : rebuilt.resources) {
        if (resource.id == id && !now)
            now = dataOf(rebuilt, resource);
    }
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

} // namespace

std::optional<write::Splices> psdEditedInPlace(const write::ContainerEdit &edit)
{
    const std::optional<ResourceSection> original = resourcesOfFile(edit.original);
    const std::optional<ResourceSection> rebuilt = resourcesOfFile(edit.rebuilt);
    if (!original || !rebuilt)
        return std::nullopt;
    ResourceEdit resources;
    if (edit.iptc) {
        const std::optional<std::vector<ResourceEdit>> iptc
            = iptcResourceEdits({ { original->block, original->resources } }, *edit.iptc->asRead,
                *edit.iptc->now, edit.iptc->refreshDigest);
        if (!iptc)
            return std::nullopt;
        resources = iptc->front();
    }
    if (edit.exifNamed)
        follow(resources, exifResource, *original, *rebuilt);
    if (edit.xmpNamed)
        follow(resources, xmpResource, *original, *rebuilt);
    write::Splices splices(edit.original.size());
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

} // namespace engine::bridge
