// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/ClearChoices.h"

#include <QByteArray>

#include <exiv2/exif.hpp>
#include <exiv2/types.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The Photoshop resources that repeat a group a clean takes, which go with
// it wherever a file keeps them (a JPEG's Photoshop segments, a Photoshop
// file's resources, a TIFF's block of them): with the Exif, the thumbnails;
// with the XMP, its packet and the rights it repeats (the copyright flag,
// the URLs); with the IPTC, its digest, which the library leaves.
namespace engine::records::iptc {

std::vector<uint16_t> resourcesTakenBy(const edits::ClearChoices &clear);

// A block of resources without them; none where it holds none of them or
// does not read whole.
std::optional<QByteArray> resourcesWithout(
    std::span<const Exiv2::byte> block, const std::vector<uint16_t> &ids);

// A TIFF's block of resources in its first directory, without them;
// whether it held any.
bool takeResources(Exiv2::ExifData &exif, const std::vector<uint16_t> &ids);

} // namespace engine::records::iptc
