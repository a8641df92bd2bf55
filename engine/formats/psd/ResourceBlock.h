// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/write/ValuesAsRead.h"

#include "engine/formats/psd/PhotoshopResources.h"

#include <QByteArray>

#include <exiv2/iptc.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

// A block of Photoshop resources (a Photoshop file's image resources, a
// JPEG's Photoshop segments) edited where it stands: only the resources a
// write names get new data, every other record stays byte for byte.
namespace engine::bridge {

inline constexpr std::uint16_t iptcResource = 0x0404;
inline constexpr std::uint16_t exifResource = 0x0422;
inline constexpr std::uint16_t xmpResource = 0x0424;
inline constexpr std::uint16_t iptcDigestResource = 0x0425;

// What an edit asks of a block: per resource (by its index in the block's
// list), its new data, or none to take it out; and resources to add, each
// before the first of a greater id, else at the block's end.
struct ResourceEdit
{
    std::map<std::size_t, std::optional<QByteArray>> replaced;
    std::vector<std::pair<std::uint16_t, QByteArray>> added;
};

// The block with the edit made: a replaced resource keeps its mark, id and
// name, and takes its new size, data and padding.
QByteArray editedResourceBlock(
    std::span<const std::uint8_t> block, const std::vector<Resource> &resources, const ResourceEdit &edit);

// A resource record of its own: its mark, id, an empty name, and data.
QByteArray resourceRecord(std::uint16_t id, const QByteArray &data);

// The IPTC of the blocks (each given with its resources) edited in place:
// per block, the edit of its IPTC resources, and of each digest of the IPTC
// that was current before, so that it is after (a block's digest describes
// its own IPTC, else the file's first). Where no block holds IPTC and now
// holds some, the first block takes a resource of it. None where the IPTC
// cannot be edited soundly.
std::optional<std::vector<ResourceEdit>> iptcResourceEdits(
    const std::vector<std::pair<std::span<const std::uint8_t>, std::vector<Resource>>> &blocks,
    const write::ValuesAsRead &asRead, const Exiv2::IptcData &now);

} // namespace engine::bridge
