// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/jpeg/OthersSegments.h"

#include "engine/formats/jpeg/CameraSegments.h"
#include "engine/formats/jpeg/JpegMarkers.h"
#include "engine/formats/jpeg/JpegSegments.h"
#include "engine/formats/jpeg/JpegTrailers.h"
#include "engine/formats/jpeg/ThermalSegments.h"
#include "engine/walks/ByteCursor.h"

#include <algorithm>
#include <string_view>

namespace engine::formats::jpeg {

using namespace engine::walks;

namespace {

// The eight bytes an APP10 segment opens with when it holds a Unicode comment; a comment counts
// only when at least one byte follows them.
constexpr std::string_view unicodeComment("UNICODE\0", 8);
// Sought four bytes into an APP2 payload, after the camera's version, not at its start.
constexpr std::string_view infiRay("IJPEG\0", 6);
constexpr std::string_view ducky("Ducky", 5);
// An APP1 counts as a copy of the Exif only when one of the two TIFF headers follows these six
// bytes.
constexpr std::string_view exifId("Exif\0\0", 6);
constexpr std::string_view littleEndianTiff("II*\0", 4);
constexpr std::string_view bigEndianTiff("MM\0*", 4);
// The picture editor's tags in its "Ducky" segment that hold texts.
constexpr uint16_t duckyComment = 2;
constexpr uint16_t duckyCopyright = 3;

// A picture editor's "Ducky" segment: tags of a number and a size, each
// text a count then its characters, up to a tag 0.
void readDucky(const JpegSegment &segment, edits::PartsOthersKeep &copies)
{
    // The cursor starts at the payload, so the "Ducky" name is matched at the segment's first
    // byte.
    ByteCursor tags(segment.payload, segment.payloadSize);
    if (!tags.startsWith(ducky))
        return;
    tags.skip(ducky.size());
    for (;;) {
        const std::optional<uint16_t> tag = tags.uint16();
        // A tag of 0 ends the list without reading a size, and a tag, size or value cut short by
        // the payload's end leaves data empty, which returns too.
        const std::optional<uint16_t> size = tag && *tag != 0 ? tags.uint16() : std::nullopt;
        const std::optional<std::span<const Exiv2::byte>> data = size ? tags.bytes(*size) : std::nullopt;
        if (!data)
            return;
        const bool holdsText = data->size() > 4;
        if (*tag == duckyComment && holdsText)
            copies.commentSegment = QStringLiteral("APP12");
        if (*tag == duckyCopyright && holdsText)
            copies.copyrightSegment = QStringLiteral("APP12");
    }
}

} // namespace

edits::PartsOthersKeep jpegPartsOthersKeep(std::span<const Exiv2::byte> file, WalkBudget &budget)
{
    edits::PartsOthersKeep copies;
    const Exiv2::byte *data = file.data();
    const long size = long(file.size());
    long imageStart = 0;
    int exifCopies = 0;
    const bool jpeg
        = forEachJpegSegment(const_cast<Exiv2::byte *>(data), size, [&](const JpegSegment &segment) {
              // Ends as the end of the last segment visited, where the trailers are sought: a last
              // segment at 1000 of length 200 gives 1200.
              imageStart = segment.start + segment.length;
              // A copy opens with a TIFF header of its own; a segment without
              // one continues the Exif before it.
              ByteCursor exif(segment.payload, segment.payloadSize);
              if (segment.marker == app1 && exif.startsWith(exifId) && exif.skip(exifId.size())
                  && (exif.startsWith(littleEndianTiff) || exif.startsWith(bigEndianTiff)))
                  copies.furtherExif = ++exifCopies > 1;
              if (segment.marker == app12)
                  readDucky(segment, copies);
              const ByteCursor payload(segment.payload, segment.payloadSize);
              if (segment.marker == app10 && payload.startsWith(unicodeComment)
                  && payload.remaining() > unicodeComment.size())
                  copies.commentSegment = QStringLiteral("APP10");
              if (cameraSegmentOf(segment, budget) == CameraSegment::Unreadable)
                  copies.unreadableCameraSegments << markerName(segment.marker);
              // An InfiRay thermal camera's segments open with its version
              // and "IJPEG" in APP2.
              ByteCursor afterVersion = payload;
              // A copy of the cursor, so skipping the four version bytes leaves payload where it
              // was; the skip fails on a payload shorter than four bytes.
              if (segment.marker == app2 && afterVersion.skip(4) && afterVersion.startsWith(infiRay))
                  copies.thermalData = true;
          });
    // Where the walk does not report a JPEG, copies is returned as the callback left it, without
    // the thermal or trailer reads.
    if (!jpeg)
        return copies;
    // A second walk over the same bytes, which spends the same budget after the segment walk.
    const ThermalSegments thermal = thermalSegmentsOf(data, size, budget);
    copies.thermalSegments = thermal.present;
    copies.thermalReadable = thermal.readable;
    copies.thermalPosition = thermal.position;
    JpegTrailers trailers
        = jpegTrailers(std::span(data, std::size_t(size)), std::size_t(std::max(imageStart, 2L)), budget);
    for (const records::iptc::StoredDataset &dataset : trailers.iptc)
        copies.trailerDatasets.emplace_back(dataset.record, dataset.number);
    copies.cameraTrailer = trailers.cameraData;
    copies.unreadableTrailer = trailers.unreadable;
    return copies;
}

} // namespace engine::formats::jpeg
