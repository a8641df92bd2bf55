// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/jpeg/JpegSegments.h"

#include "engine/formats/jpeg/JpegMarkers.h"
#include "engine/walks/ByteCursor.h"

namespace engine::formats::jpeg {

using namespace engine::walks;

namespace {

// How a walk of the segments ended.
enum class SegmentsEnd : std::uint8_t { NotJpeg, Picture, PastTheEnd, Other };

// Walks from just after the two-byte start marker, reading at each segment a 0xff, a marker byte
// and a two-byte length that counts itself but not the marker. The result says why it stopped:
// Picture at a 0xda or 0xd9 marker, Other at a length below 2 or a byte other than 0xff where a
// segment should begin, and PastTheEnd when a segment's length runs beyond size.
SegmentsEnd walkJpegSegments(
    Exiv2::byte *data, long size, const std::function<void(const JpegSegment &)> &visit)
{
    ByteCursor jpeg(data, size);
    if (jpeg.remaining() < 4 || !jpeg.startsWith("\xff\xd8"))
        return SegmentsEnd::NotJpeg;
    jpeg.skip(2);
    // A segment's marker and length, then its payload.
    while (jpeg.remaining() >= 4 && jpeg.peek() == 0xff) {
        const long start = long(jpeg.position());
        // The walk reads through a copy so that jpeg is advanced only once a whole segment fits,
        // and is never left partway through one.
        ByteCursor segment = jpeg;
        segment.skip(1);
        const Exiv2::byte marker = *segment.byte();
        // Only one byte is skipped, so in a run such as ff ff ff e1 the last 0xff still begins the
        // segment.
        if (marker == 0xff) { // fill
            jpeg.skip(1);
            continue;
        }
        if (marker == 0xda || marker == 0xd9) // the image data, or its end
            return SegmentsEnd::Picture;
        const uint16_t length = *segment.uint16();
        if (length < 2)
            return SegmentsEnd::Other;
        // Fails when the payload reaches past size; visit is then never called for that segment.
        if (!segment.skip(length - 2u))
            return SegmentsEnd::PastTheEnd;
        // For a length of 16 at start 100, the segment spans 18 bytes (100 to 117) and its 14-byte
        // payload begins at 104.
        visit({ marker, start, 2 + long(length), data + start + 4, long(length) - 2 });
        jpeg = segment;
    }
    // A marker's first bytes and no more, or nothing after the last segment.
    const bool endsAtEoi = jpeg.remaining() == 2 && jpeg.startsWith("\xff\xd9");
    // Zero to three bytes left, such as ff e1 00, count as cut short unless they are exactly ff
    // d9.
    return jpeg.remaining() < 4 && !endsAtEoi ? SegmentsEnd::PastTheEnd : SegmentsEnd::Other;
}

} // namespace

bool forEachJpegSegment(Exiv2::byte *data, long size, const std::function<void(const JpegSegment &)> &visit)
{
    // True for any bytes of at least four that begin ff d8, however the walk ends.
    return walkJpegSegments(data, size, visit) != SegmentsEnd::NotJpeg;
}

bool jpegSegmentsRunPastTheEnd(const Exiv2::byte *data, long size)
{
    // The empty visitor never touches the payload pointer.
    return walkJpegSegments(const_cast<Exiv2::byte *>(data), size, [](const JpegSegment &) {})
        == SegmentsEnd::PastTheEnd;
}

bool jpegSegmentsReachThePicture(const Exiv2::byte *data, long size)
{
    return walkJpegSegments(const_cast<Exiv2::byte *>(data), size, [](const JpegSegment &) {})
        == SegmentsEnd::Picture;
}

QByteArray withoutJpegSegments(
    Exiv2::byte *data, long size, const std::function<bool(const JpegSegment &)> &drop)
{
    QByteArray kept;
    long copiedTo = 0;
    bool dropped = false;
    // Each dropped segment first appends the kept bytes from copiedTo up to its start. Dropping
    // only a segment at 2..20 appends bytes 0..2 and moves copiedTo to 20.
    forEachJpegSegment(data, size, [&](const JpegSegment &segment) {
        if (!drop(segment))
            return;
        kept.append(reinterpret_cast<const char *>(data) + copiedTo, segment.start - copiedTo);
        copiedTo = segment.start + segment.length;
        dropped = true;
    });
    if (!dropped)
        return QByteArray();
    // Appends the rest, which includes the image data and whatever follows it.
    kept.append(reinterpret_cast<const char *>(data) + copiedTo, size - copiedTo);
    return kept;
}

QByteArray withoutJpegComments(Exiv2::byte *data, long size, std::string_view keptText)
{
    // With empty keptText, keptOne starts true and every comment is dropped.
    bool keptOne = keptText.empty();
    return withoutJpegSegments(data, size, [&](const JpegSegment &segment) {
        if (segment.marker != commentMarker)
            return false;
        // The library ends the comment it writes with a NUL.
        std::string_view text(
            reinterpret_cast<const char *>(segment.payload), std::size_t(segment.payloadSize));
        if (text.ends_with('\0'))
            text.remove_suffix(1);
        // Only the first comment matching keptText survives; later duplicates are dropped.
        if (!keptOne && text == keptText) {
            keptOne = true;
            return false;
        }
        return true;
    });
}

bool holdsJpegComment(Exiv2::byte *data, long size)
{
    bool holds = false;
    forEachJpegSegment(
        data, size, [&](const JpegSegment &segment) { holds = holds || segment.marker == commentMarker; });
    return holds;
}

std::optional<JfifDensity> jfifDensity(Exiv2::byte *data, long size)
{
    std::optional<JfifDensity> found;
    forEachJpegSegment(data, size, [&](const JpegSegment &segment) {
        ByteCursor payload(segment.payload, segment.payloadSize);
        // Skips non-APP0 segments, those not starting JFIF\0, and everything once a density has
        // been found.
        if (found || segment.marker != app0 || !payload.startsWith(std::string_view("JFIF\0", 5)))
            return;
        payload.skip(7); // the name and the version
        const std::optional<uint8_t> unit = payload.byte();
        const std::optional<uint16_t> x = payload.uint16();
        const std::optional<uint16_t> y = payload.uint16();
        // A JFIF header with an out-of-range unit or a zero density leaves found empty, so a later
        // JFIF segment can still supply one.
        if (unit && x && y && *unit <= 2 && *x > 0 && *y > 0)
            found = JfifDensity { *unit, *x, *y };
    });
    return found;
}

} // namespace engine::formats::jpeg
