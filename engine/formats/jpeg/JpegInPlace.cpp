// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/jpeg/JpegInPlace.h"

#include "engine/edits/LibraryCalls.h"
#include "engine/formats/jpeg/CameraSegments.h"
#include "engine/formats/jpeg/ExifSegments.h"
#include "engine/formats/jpeg/JpegContainer.h"
#include "engine/formats/jpeg/JpegMarkers.h"
#include "engine/formats/jpeg/JpegSegments.h"
#include "engine/formats/jpeg/JpegTrailers.h"
#include "engine/formats/jpeg/MultiPicture.h"
#include "engine/formats/jpeg/SpacedXmpHeader.h"
#include "engine/formats/jpeg/ThermalSegments.h"
#include "engine/records/exif/ExifBlockEdit.h"
#include "engine/records/iptc/CleanedResources.h"
#include "engine/records/iptc/IptcResources.h"
#include "engine/records/photoshop/PhotoshopResources.h"
#include "engine/records/photoshop/ResourceBlock.h"
#include "engine/walks/ByteCursor.h"

#include <exiv2/error.hpp>

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine::formats::jpeg {

using namespace engine::edits;
using namespace engine::records::exif;
using namespace engine::records::iptc;
using namespace engine::records::photoshop;
using namespace engine::walks;

namespace {

constexpr std::string_view exifId("Exif\0\0", 6);
constexpr std::string_view xmpId("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view extendedXmpId("http://ns.adobe.com/xmp/extension/\0", 35);
constexpr std::string_view photoshopId("Photoshop 3.0\0", 14);
constexpr std::size_t guidSize = 32;
constexpr std::size_t largestSegment = 0xffff + 2;

enum class Piece { Other, Exif, Xmp, ExtendedXmp, SpacedXmp, Photoshop, Comment };

struct Segment
{
    Exiv2::byte marker = 0;
    std::size_t start = 0;
    std::size_t length = 0;
    std::size_t payload = 0;
    std::size_t payloadSize = 0;
    Piece piece = Piece::Other;
};

Piece pieceOf(const JpegSegment &segment)
{
    const ByteCursor payload(segment.payload, segment.payloadSize);
    if (segment.marker == commentMarker)
        return Piece::Comment;
    if (segment.marker == app13 && payload.startsWith(photoshopId))
        return Piece::Photoshop;
    if (segment.marker != app1)
        return Piece::Other;
    if (payload.startsWith(exifId))
        return Piece::Exif;
    if (payload.startsWith(xmpId))
        return Piece::Xmp;
    if (payload.startsWith(extendedXmpId))
        return Piece::ExtendedXmp;
    if (isSpacedXmp(segment))
        return Piece::SpacedXmp;
    return Piece::Other;
}

// The segments up to the picture; none where they do not read to it.
std::optional<std::vector<Segment>> segmentsOf(std::span<const std::uint8_t> file)
{
    std::vector<Segment> segments;
    auto *data = const_cast<Exiv2::byte *>(file.data());
    if (jpegSegmentsRunPastTheEnd(data, long(file.size())))
        return std::nullopt;
    const bool jpeg = forEachJpegSegment(data, long(file.size()), [&](const JpegSegment &segment) {
        segments.push_back({ segment.marker, std::size_t(segment.start), std::size_t(segment.length),
            std::size_t(segment.payload - data), std::size_t(segment.payloadSize), pieceOf(segment) });
    });
    if (!jpeg)
        return std::nullopt;
    return segments;
}

const Segment *first(const std::vector<Segment> &segments, Piece piece)
{
    for (const Segment &segment : segments) {
        if (segment.piece == piece)
            return &segment;
    }
    return nullptr;
}

std::size_t countOf(const std::vector<Segment> &segments, Piece piece)
{
    return std::size_t(std::count_if(
        segments.begin(), segments.end(), [&](const Segment &segment) { return segment.piece == piece; }));
}

QByteArray wholeSegment(std::span<const std::uint8_t> file, const Segment &segment)
{
    return edits::stretchOf(file, segment.start, segment.start + segment.length);
}

QByteArray segmentOf(Exiv2::byte marker, const QByteArray &payload)
{
    const auto length = std::size_t(payload.size()) + 2;
    QByteArray segment;
    segment.append(char(0xff)).append(char(marker)).append(char(length >> 8)).append(char(length & 0xff));
    return segment.append(payload);
}

// What the library writes of the metadata the write names: its Exif
// segment's block (the TIFF structure after the Exif name), none where it
// writes none; and its XMP segment's payload (the XMP name and the packet).
struct LibraryPieces
{
    QByteArray exif;
    std::optional<QByteArray> xmp;
};

// The pieces as the library wrote them into the file it rebuilt. It copies
// every Exif segment after the original's first as it stands, behind its
// own: where it wrote none, the first the rebuilt file holds is such a copy.
LibraryPieces piecesOfRebuild(std::span<const std::uint8_t> original, const std::vector<Segment> &originals,
    std::span<const std::uint8_t> rebuilt, const std::vector<Segment> &rebuilts)
{
    LibraryPieces pieces;
    const std::size_t copied = first(originals, Piece::Exif) ? countOf(originals, Piece::Exif) - 1 : 0;
    if (const Segment *exif
        = countOf(rebuilts, Piece::Exif) > copied ? first(rebuilts, Piece::Exif) : nullptr)
        pieces.exif
            = edits::stretchOf(rebuilt, exif->payload + exifId.size(), exif->payload + exif->payloadSize);
    if (const Segment *xmp = first(rebuilts, Piece::Xmp))
        pieces.xmp = edits::stretchOf(rebuilt, xmp->payload, xmp->payload + xmp->payloadSize);
    (void)original;
    return pieces;
}

// The pieces as the library's writer of a JPEG encodes them from the edited
// metadata: the Exif over a copy of the block of the first segment named
// Exif, which it edits where it can, in the metadata's byte order; the XMP
// packet as the write gives it, else laid out without padding. What does
// not fit a segment the library refuses, and so does the write.
LibraryPieces piecesEncoded(const Exiv2::Image &image, std::span<const std::uint8_t> original,
    const std::vector<Segment> &originals, const JpegContainer &format)
{
    LibraryPieces pieces;
    if (image.exifData().count() > 0) {
        std::vector<Exiv2::byte> raw;
        if (const Segment *exif = first(originals, Piece::Exif))
            raw.assign(original.begin() + std::ptrdiff_t(exif->payload + exifId.size()),
                original.begin() + std::ptrdiff_t(exif->payload + exif->payloadSize));
        Exiv2::Blob blob;
        const Exiv2::WriteMethod method = Exiv2::ExifParser::encode(blob, raw.empty() ? nullptr : raw.data(),
            uint32_t(raw.size()), edits::writtenOrder(image), image.exifData());
        const std::vector<Exiv2::byte> &block = method == Exiv2::wmIntrusive ? blob : raw;
        if (block.size() + 8 > 0xffff)
            throw Exiv2::Error(Exiv2::kerTooLargeJpegSegment, "Exif");
        pieces.exif = QByteArray(reinterpret_cast<const char *>(block.data()), qsizetype(block.size()));
    }
    const std::string packet = edits::encodedXmpPacket(image, format.xmpLayout());
    if (!packet.empty()) {
        if (packet.size() + xmpId.size() + 2 > 0xffff)
            throw Exiv2::Error(Exiv2::kerTooLargeJpegSegment, "XMP");
        pieces.xmp = QByteArray(xmpId.data(), qsizetype(xmpId.size()))
                         .append(packet.data(), qsizetype(packet.size()));
    }
    return pieces;
}

class JpegEditor
{
public:
    JpegEditor(const edits::ContainerEdit &edit, std::vector<Segment> original, LibraryPieces pieces)
        : m_edit(edit)
        , m_original(std::move(original))
        , m_pieces(std::move(pieces))
        , m_exif(jpegExifOf(edit.original))
        , m_splices(edit.original.size())
    {
        // Where the pieces are encoded, the Photoshop resources a clean takes
        // go with the edit, as they go from the library's rebuild after it.
        if (m_edit.metadata && m_edit.asked)
            m_takenResources = records::iptc::resourcesTakenBy(m_edit.asked->taken);
    }

    std::optional<edits::Splices> edited()
    {
        if (m_edit.exifNamed && !editExif())
            return std::nullopt;
        if (!editXmp() || ((m_edit.iptc || !m_takenResources.empty()) && !editPhotoshop())
            || (m_edit.commentNamed && !editComments()))
            return std::nullopt;
        if (m_edit.takeCameraSegments && !takeCameraSegments())
            return std::nullopt;
        if (m_edit.takeThermalPosition && !takeThermalPosition())
            return std::nullopt;
        if (m_edit.metadata) {
            // A packet read from under another header goes from there, and
            // the index of further pictures follows where they now stand.
            if (m_edit.xmpFromElsewhere && !takeSpacedXmp())
                return std::nullopt;
            if (!placeFurtherPictures(m_edit.original, m_splices, *m_edit.budget))
                return std::nullopt;
        }
        // A trailer after the picture gives its place from the file's start.
        if (!placeAxsTrailer(m_edit.original, m_splices, *m_edit.budget))
            return std::nullopt;
        return std::move(m_splices);
    }

private:
    bool take(const Segment &segment) { return m_splices.add(segment.start, segment.length, QByteArray()); }

    // After the start of image and the leading segments of these markers.
    std::size_t afterLeading(std::initializer_list<Exiv2::byte> markers) const
    {
        std::size_t at = 2;
        for (const Segment &segment : m_original) {
            if (segment.start != at
                || std::find(markers.begin(), markers.end(), segment.marker) == markers.end())
                break;
            at = segment.start + segment.length;
        }
        return at;
    }

    // After the JFIF headers that must lead.
    std::size_t leadingHeaders() const { return afterLeading({ app0 }); }
    // After the leading JFIF headers, Exif and XMP.
    std::size_t afterLeadingMetadata() const { return afterLeading({ app0, app1 }); }

    // Where the segments that are not the application's begin.
    std::size_t afterApplicationSegments() const
    {
        std::size_t at = 2;
        for (const Segment &segment : m_original) {
            if (segment.marker < app0 || segment.marker > appLast)
                return segment.start;
            at = segment.start + segment.length;
        }
        return at;
    }

    // The original's first XMP segment replaced by the library's, taken
    // where the library writes none, or the library's added at where.
    bool replaceXmp(std::size_t where)
    {
        const Segment *was = first(m_original, Piece::Xmp);
        const std::optional<QByteArray> now
            = m_pieces.xmp ? std::optional(segmentOf(app1, *m_pieces.xmp)) : std::nullopt;
        if (now && std::size_t(now->size()) > largestSegment)
            return false;
        if (was && now)
            return *now == wholeSegment(m_edit.original, *was)
                || m_splices.add(was->start, was->length, *now);
        if (was)
            return take(*was);
        return !now || m_splices.add(where, 0, *now);
    }

    // Whether the segment goes on with the Exif before it, and so is a part
    // of it.
    bool continuesTheExif(const Segment &segment) const
    {
        return m_exif && m_exif->continued()
            && std::any_of(m_exif->segments.begin() + 1, m_exif->segments.end(),
                [&](const JpegExif::Segment &part) { return part.start == segment.start; });
    }

    // The Exif block the TIFF structure's edit gives, in the first Exif
    // segment's place, or after the leading JFIF headers. An Exif that goes
    // on into further segments is edited whole, and cut again where it was.
    bool editExif()
    {
        const Segment *was = first(m_original, Piece::Exif);
        const auto blockOf = [](std::span<const std::uint8_t> file, const Segment *segment) {
            return segment
                ? file.subspan(segment->payload + exifId.size(), segment->payloadSize - exifId.size())
                : std::span<const std::uint8_t>();
        };
        const bool whole = was && m_exif && m_exif->segments.front().start == was->start;
        // A block in one segment; one that goes on into further segments as
        // large as they hold when the last takes what grew (the cut tells
        // whether it may).
        std::size_t largest = largestSegment - 4 - exifId.size();
        for (std::size_t p = 0; whole && p + 1 < m_exif->parts.size(); ++p)
            largest += m_exif->parts[p];
        const std::span<const std::uint8_t> library(
            reinterpret_cast<const std::uint8_t *>(m_pieces.exif.constData()),
            std::size_t(m_pieces.exif.size()));
        const std::optional<QByteArray> block = editedExifBlock(
            { whole ? m_exif->tiff : blockOf(m_edit.original, was), library, largest, m_edit.exifInPlace });
        if (!block)
            return false;
        const std::size_t start = was ? was->start : 0;
        const std::size_t end = whole ? m_exif->end() : was ? was->start + was->length : 0;
        if (block->isEmpty())
            return !was || m_splices.add(start, end - start, QByteArray());
        // The library's own block, laid out anew, goes in one segment; the
        // original's edited where it stands, where it was.
        const bool laidOutAnew = *block == edits::stretchOf(library, 0, library.size());
        std::optional<QByteArray> segments
            = whole && m_exif->continued() && !laidOutAnew ? exifSegmentsOf(*block, *m_exif) : std::nullopt;
        // Where it cannot be cut so, one segment may still hold it whole.
        if (!segments)
            segments = exifSegmentsOf(*block, { std::size_t(block->size()) });
        // An Exif in several segments, edited where it stands, that grew
        // past what its first segment holds and that no one segment holds:
        // the library's block, laid out anew, would leave out what does not
        // fit and lose what it does not know to move.
        if (!segments && whole && m_exif->continued() && !laidOutAnew)
            throw Exiv2::Error(Exiv2::kerErrorMessage,
                "its Exif is stored in two parts, and what the write adds would not fit in the first, where "
                "most programs read it");
        if (!segments)
            return false;
        if (was)
            return *segments == edits::stretchOf(m_edit.original, start, end)
                || m_splices.add(start, end - start, *segments);
        return m_splices.add(leadingHeaders(), 0, *segments);
    }

    bool editXmp()
    {
        const Segment *was = first(m_original, Piece::Xmp);
        const QByteArray packet = m_pieces.xmp.value_or(QByteArray());
        if (was && m_pieces.xmp
            && packet == edits::stretchOf(m_edit.original, was->payload, was->payload + was->payloadSize))
            return true;
        if (!was && !m_pieces.xmp)
            return true;
        const Segment *exif = first(m_original, Piece::Exif);
        const std::size_t afterExif = m_exif && exif && m_exif->segments.front().start == exif->start
            ? m_exif->end()
            : exif ? exif->start + exif->length
                   : leadingHeaders();
        if (!replaceXmp(afterExif))
            return false;
        // Every further packet goes with a clear, and the extended packet's
        // segments that the new packet no longer names.
        std::unordered_set<std::string_view> guids;
        const std::string_view text(packet.constData(), std::size_t(packet.size()));
        for (std::size_t at = 0; at + guidSize <= text.size(); ++at)
            guids.insert(text.substr(at, guidSize));
        for (const Segment &segment : m_original) {
            bool goes = false;
            if (segment.piece == Piece::Xmp && &segment != was)
                goes = !m_pieces.xmp;
            if (segment.piece == Piece::ExtendedXmp) {
                const std::size_t guidAt = segment.payload + extendedXmpId.size();
                goes = segment.payloadSize < extendedXmpId.size() + guidSize
                    || !guids.contains(std::string_view(
                        reinterpret_cast<const char *>(m_edit.original.data() + guidAt), guidSize));
            }
            if (goes && !take(segment))
                return false;
        }
        return true;
    }

    // The Photoshop segments: their IPTC edited where it stands and its
    // digest in step, where the write names the IPTC; without the resources
    // a clean takes (a segment left with none goes).
    bool editPhotoshop()
    {
        std::vector<const Segment *> photoshop;
        std::vector<std::pair<std::span<const std::uint8_t>, std::vector<Resource>>> blocks;
        for (const Segment &segment : m_original) {
            if (segment.piece != Piece::Photoshop)
                continue;
            const std::span<const std::uint8_t> block = m_edit.original.subspan(
                segment.payload + photoshopId.size(), segment.payloadSize - photoshopId.size());
            std::optional<std::vector<Resource>> resources = resourcesOf(block);
            // Only the IPTC's edit needs every block to read whole.
            if (!resources && m_edit.iptc)
                return false;
            photoshop.push_back(&segment);
            blocks.emplace_back(block, resources.value_or(std::vector<Resource>()));
        }
        // A photo with no Photoshop block gets one of the new datasets alone,
        // after its leading metadata.
        if (blocks.empty()) {
            if (!m_edit.iptc)
                return true;
            const Exiv2::DataBuf encoded = Exiv2::IptcParser::encode(*m_edit.iptc->now);
            if (encoded.size_ == 0)
                return true;
            const QByteArray payload = QByteArray(photoshopId.data(), qsizetype(photoshopId.size()))
                                           .append(resourceRecord(iptcResource,
                                               QByteArray(reinterpret_cast<const char *>(encoded.pData_),
                                                   qsizetype(encoded.size_))));
            return payload.size() + 2 <= 0xffff
                && m_splices.add(afterLeadingMetadata(), 0, segmentOf(app13, payload));
        }
        std::optional<std::vector<ResourceEdit>> edits;
        if (m_edit.iptc) {
            edits = iptcResourceEdits(blocks, *m_edit.iptc->asRead, *m_edit.iptc->now);
            if (!edits)
                return false;
        }
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            std::optional<QByteArray> block;
            if (edits && (!(*edits)[b].replaced.empty() || !(*edits)[b].added.empty()))
                block = editedResourceBlock(blocks[b].first, blocks[b].second, (*edits)[b]);
            if (!m_takenResources.empty()) {
                const std::span<const std::uint8_t> now = block
                    ? std::span(reinterpret_cast<const std::uint8_t *>(block->constData()),
                        std::size_t(block->size()))
                    : blocks[b].first;
                if (std::optional<QByteArray> kept = records::iptc::resourcesWithout(now, m_takenResources))
                    block = std::move(kept);
            }
            if (!block)
                continue;
            const Segment &segment = *photoshop[b];
            if (block->isEmpty()) {
                if (!take(segment))
                    return false;
                continue;
            }
            const QByteArray payload
                = QByteArray(photoshopId.data(), qsizetype(photoshopId.size())).append(*block);
            if (payload.size() + 2 > 0xffff
                || !m_splices.add(segment.start, segment.length, segmentOf(app13, payload)))
                return false;
        }
        return true;
    }

    // Every segment of XMP under a header with a space before its zero.
    bool takeSpacedXmp()
    {
        for (const Segment &segment : m_original) {
            if (segment.piece == Piece::SpacedXmp && !take(segment))
                return false;
        }
        return true;
    }

    // The comment in place of the first, ended with a NUL as the library
    // ends it, and no other.
    bool editComments()
    {
        const Segment *was = first(m_original, Piece::Comment);
        if (m_edit.comment.size() + 3 > 0xffff)
            return false;
        if (!m_edit.comment.isEmpty()) {
            const QByteArray segment = segmentOf(commentMarker, m_edit.comment + '\0');
            if (!(was ? m_splices.add(was->start, was->length, segment)
                      : m_splices.add(afterApplicationSegments(), 0, segment)))
                return false;
        }
        for (const Segment &segment : m_original) {
            if (segment.piece == Piece::Comment && (m_edit.comment.isEmpty() || &segment != was)
                && !take(segment))
                return false;
        }
        return true;
    }

    // A clean of the Exif takes the camera's own segments, and every copy
    // of the Exif after the first, which readers show beside it.
    bool takeCameraSegments()
    {
        const Segment *exif = first(m_original, Piece::Exif);
        for (const Segment &segment : m_original) {
            const JpegSegment walked { segment.marker, long(segment.start), long(segment.length),
                const_cast<Exiv2::byte *>(m_edit.original.data() + segment.payload),
                long(segment.payloadSize) };
            const bool further
                = segment.piece == Piece::Exif && &segment != exif && !continuesTheExif(segment);
            if ((further || cameraSegmentOf(walked, *m_edit.budget) == CameraSegment::Readable)
                && !take(segment))
                return false;
        }
        return true;
    }

    bool takeThermalPosition()
    {
        const QByteArray emptied
            = withoutThermalPosition(m_edit.original.data(), long(m_edit.original.size()), *m_edit.budget);
        return emptied.isNull()
            || edits::addDifferences(m_splices, m_edit.original,
                std::span(reinterpret_cast<const std::uint8_t *>(emptied.constData()),
                    std::size_t(emptied.size())));
    }

    const edits::ContainerEdit &m_edit;
    std::vector<Segment> m_original;
    LibraryPieces m_pieces;
    std::vector<std::uint16_t> m_takenResources;
    // The original's Exif, joined where it goes on into further segments.
    std::optional<JpegExif> m_exif;
    edits::Splices m_splices;
};

} // namespace

std::optional<edits::Splices> jpegEditedInPlace(const edits::ContainerEdit &edit, const JpegContainer &format)
{
    std::optional<std::vector<Segment>> original = segmentsOf(edit.original);
    if (!original)
        return std::nullopt;
    LibraryPieces pieces;
    if (edit.metadata) {
        pieces = piecesEncoded(*edit.metadata, edit.original, *original, format);
    } else {
        const std::optional<std::vector<Segment>> rebuilt = segmentsOf(edit.rebuilt);
        if (!rebuilt)
            return std::nullopt;
        pieces = piecesOfRebuild(edit.original, *original, edit.rebuilt, *rebuilt);
    }
    return JpegEditor(edit, std::move(*original), std::move(pieces)).edited();
}

} // namespace engine::formats::jpeg
