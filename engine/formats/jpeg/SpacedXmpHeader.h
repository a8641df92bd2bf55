// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include "engine/formats/jpeg/JpegSegments.h"

#include <exiv2/image.hpp>

// Some converters write a JPEG's XMP under an APP1 header with a space
// before its zero ("http://ns.adobe.com/xap/1.0/ \0"). Other readers take
// that packet for the photo's XMP; the library passes it by, so a clean of
// the XMP would leave it and a write of an XMP value would leave its old
// value where readers find it. Such a packet is read as the photo's XMP,
// and the written photo holds it under the usual header only.
namespace engine::formats::jpeg {

// Whether the segment holds XMP under such a header.
bool isSpacedXmp(const JpegSegment &segment);

// Gives the image the packet of such a segment as its XMP, where it holds
// no other; whether it did. A packet that does not parse stays where it is.
bool adoptSpacedXmp(Exiv2::Image &image, const Exiv2::byte *data, long size);

// The written JPEG without such segments; null where it holds none.
QByteArray withoutSpacedXmp(Exiv2::byte *data, long size);

} // namespace engine::formats::jpeg
