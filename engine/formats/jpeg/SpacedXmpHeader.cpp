// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/jpeg/SpacedXmpHeader.h"

#include "engine/formats/jpeg/JpegMarkers.h"
#include "engine/formats/jpeg/JpegSegments.h"
#include "engine/walks/ByteCursor.h"

#include <exiv2/error.hpp>
#include <exiv2/jpgimage.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine::formats::jpeg {

using namespace engine::walks;

namespace {

// The two headers differ only in the space before the closing zero, 29 bytes against 30.
constexpr std::string_view usualHeader("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view spacedHeader("http://ns.adobe.com/xap/1.0/ \0", 30);

} // namespace

bool isSpacedXmp(const JpegSegment &segment)
{
    return segment.marker == app1
        && ByteCursor(segment.payload, segment.payloadSize).startsWith(spacedHeader);
}

bool adoptSpacedXmp(Exiv2::Image &image, const Exiv2::byte *data, long size)
{
    // The const packet: asking the image for it otherwise encodes its values anew.
    if (!std::as_const(image).xmpPacket().empty())
        return false;
    std::optional<std::string> packet;
    bool usual = false;
    forEachJpegSegment(const_cast<Exiv2::byte *>(data), size, [&](const JpegSegment &segment) {
        const ByteCursor payload(segment.payload, segment.payloadSize);
        // A usual header anywhere in the file, before or after the spaced one, stops the adoption.
        usual = usual || (segment.marker == app1 && payload.startsWith(usualHeader));
        // Only the first spaced packet is taken, from just after its header to the payload's end.
        if (isSpacedXmp(segment) && !packet)
            packet.emplace(reinterpret_cast<const char *>(segment.payload) + spacedHeader.size(),
                std::size_t(segment.payloadSize) - spacedHeader.size());
    });
    if (!packet || usual)
        return false;
    // As the library reads a packet: its text kept, its values parsed,
    // written from the values.
    Exiv2::XmpData values;
    // A packet that does not parse leaves the image as it was.
    if (Exiv2::XmpParser::decode(values, *packet) != 0)
        return false;
    image.setXmpData(values);
    // The packet text is set after the values, and writeXmpFromPacket(false) follows, so the write
    // encodes from the values.
    image.setXmpPacket(*packet);
    image.writeXmpFromPacket(false);
    return true;
}

QByteArray withoutSpacedXmp(Exiv2::byte *data, long size)
{
    // Each segment isSpacedXmp matches is left out of the copy.
    return withoutJpegSegments(data, size, isSpacedXmp);
}

} // namespace engine::formats::jpeg
