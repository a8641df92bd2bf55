// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/formats/jpeg/JpegSegments.h"

#include <QByteArray>

#include <exiv2/types.hpp>

#include <functional>
#include <optional>
#include <span>

// A JPEG's Photoshop segments: the APP13 segments named "Photoshop 3.0",
// whose resources, joined in their order, are one block of Photoshop's
// image resources (engine/records/photoshop).
namespace engine::formats::jpeg {

// The resources a segment holds when it is a Photoshop segment.
std::optional<std::span<Exiv2::byte>> photoshopResourcesOf(const JpegSegment &segment);

// Calls visit with each Photoshop segment's resources, in order.
void forEachPhotoshopBlock(
    Exiv2::byte *data, long size, const std::function<void(Exiv2::byte *block, long blockSize)> &visit);

// The IPTC of the Photoshop segments up to the first whole block of
// resources, as the library joins them.
Exiv2::Blob jpegIptc(Exiv2::byte *data, long size);

// The library reads and writes the IPTC of a JPEG's first Photoshop
// segment; IPTC in a later, complete one stays as it was and other readers
// take it instead. A written JPEG without that IPTC; null when it has none.
QByteArray withoutLeftoverIptc(Exiv2::byte *data, long size);

// The library writes a JPEG's IPTC anew from what it decoded, which loses
// what it does not keep (a second coded character set, the datasets'
// order and sizes as stored) even where the write leaves the IPTC alone.
// Then the written JPEG with the original's Photoshop segments, byte for
// byte, where the library's stood; null where they are the same already,
// or where either file has none.
QByteArray withStoredPhotoshopSegments(std::span<const Exiv2::byte> original, Exiv2::byte *data, long size);

} // namespace engine::formats::jpeg
