// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/check/ByteView.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// The IPTC as the check reads it, apart from the library: the Photoshop
// image resources that carry it in a JPEG or a TIFF, and the datasets of
// its records.
namespace engine::check {

struct PhotoshopResource
{
    std::uint16_t id = 0;
    ByteSpan name;
    ByteSpan data;
};

// The resources of a run of resource blocks, none where one does not read
// as a resource or runs past the end (zeros may pad the run).
std::optional<std::vector<PhotoshopResource>> photoshopResources(ByteSpan bytes, ReadBudget &budget);

inline constexpr std::uint16_t iptcResource = 0x0404;

// Each dataset's values by its record and number, in their order.
using Datasets = std::map<std::pair<std::uint8_t, std::uint8_t>, std::vector<ByteSpan>>;

// Adds the datasets of an IPTC block; false where one does not read as a
// dataset or runs past the block (zeros may pad it).
bool readDatasets(ByteSpan bytes, Datasets &into, ReadBudget &budget);

} // namespace engine::check
