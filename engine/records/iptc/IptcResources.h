// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/ValuesAsRead.h"
#include "engine/records/photoshop/ResourceBlock.h"

#include <QByteArray>

#include <exiv2/iptc.hpp>

#include <optional>
#include <span>
#include <utility>
#include <vector>

// The IPTC as Photoshop's resources keep it, in a JPEG's Photoshop segments,
// a Photoshop file's resources or a PNG's profile: its resource, and the
// digest of it beside.
namespace engine::records::iptc {

// The IPTC of the blocks (each given with its resources) edited in place:
// per block, the edit of its IPTC resources, and of each digest of the IPTC
// that was current before, so that it is after (a block's digest describes
// its own IPTC, else the file's first). Where no block holds IPTC and now
// holds some, the first block takes a resource of it. None where the IPTC
// cannot be edited soundly.
std::optional<std::vector<photoshop::ResourceEdit>> iptcResourceEdits(
    const std::vector<std::pair<std::span<const std::uint8_t>, std::vector<photoshop::Resource>>> &blocks,
    const edits::ValuesAsRead &asRead, const Exiv2::IptcData &now);

// The block with its IPTC resources in step with iptc: the first of them
// holds the IPTC as the library encodes it, with the versions of its
// records as it held them, the others go, and with no IPTC, all go; a
// digest of the IPTC that was current stays so. Other resources stay byte
// for byte. Null when the block holds no IPTC resource.
QByteArray withIptcResource(std::span<const Exiv2::byte> block,
    const std::vector<photoshop::Resource> &resources, const Exiv2::IptcData &iptc);

} // namespace engine::records::iptc
