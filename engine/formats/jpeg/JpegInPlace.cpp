// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/jpeg/JpegInPlace.h"

#include "engine/formats/jpeg/CameraSegments.h"
#include "engine/formats/jpeg/ExifSegments.h"
#include "engine/formats/jpeg/JpegMarkers.h"
#include "engine/formats/jpeg/JpegSegments.h"
#include "engine/formats/jpeg/ThermalSegments.h"
#include "engine/formats/psd/PhotoshopResources.h"
#include "engine/formats/psd/ResourceBlock.h"
#include "engine/records/exif/ExifBlockEdit.h"
#include "engine/walks/ByteCursor.h"

#include <exiv2/error.hpp>

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine::bridge {

namespace {

constexpr std::string_view exifId("Exif\0\0", 6);
constexpr std::string_view xmpId("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view extendedXmpId("http://ns.adobe.com/xmp/extension/\0", 35);
constexpr std::string_view photoshopId("Photoshop 3.0\0", 14);
constexpr std::size_t guidSize = 32;
constexpr std::size_t largestSegment = 0xffff + 2;

enum class Piece { Other, Exif, Xmp, ExtendedXmp, Photoshop, Comment };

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
    return write::stretchOf(file, segment.start, segment.start + segment.length);
}

QByteArray segmentOf(Exiv2::byte marker, const QByteArray &payload)
{
    const auto length = std::size_t(payload.size()) + 2;
    QByteArray segment;
    segment.append(char(0xff)).append(char(marker)).append(char(length >> 8)).append(char(length & 0xff));
    return segment.append(payload);
}

class JpegEditor
{
public:
    JpegEditor(const write::ContainerEdit &edit, std::vector<Segment> original, std::vector<Segment> rebuilt)
        : m_edit(edit)
        , m_original(std::move(original))
        , m_rebuilt(std::move(rebuilt))
        , m_exif(jpegExifOf(edit.original))
        , m_splices(edit.original.size())
    { }

    std::optional<write::Splices> edited()
    {
        if (m_edit.exifNamed && !editExif())
            return std::nullopt;
        if (!editXmp() || (m_edit.iptc && !editIptc()) || (m_edit.commentNamed && !editComments()))
            return std::nullopt;
        if (m_edit.takeCameraSegments && !takeCameraSegments())
            return std::nullopt;
        if (m_edit.takeThermalPosition && !takeThermalPosition())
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

    // The original's first segment of the piece replaced by the rebuilt
    // file's, taken where it holds none, or the rebuilt one added at where.
    bool replaceFirst(Piece piece, std::size_t where)
    {
        const Segment *was = first(m_original, piece);
        const Segment *now = first(m_rebuilt, piece);
        if (now && now->length > largestSegment)
            return false;
        if (was && now) {
            const QByteArray bytes = wholeSegment(m_edit.rebuilt, *now);
            return bytes == wholeSegment(m_edit.original, *was)
                || m_splices.add(was->start, was->length, bytes);
        }
        if (was)
            return take(*was);
        return !now || m_splices.add(where, 0, wholeSegment(m_edit.rebuilt, *now));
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
        // The library copies every Exif segment after the first as it
        // stands, behind its own: where it wrote none, the first the rebuilt
        // file holds is such a copy.
        const std::size_t copied = was ? countOf(m_original, Piece::Exif) - 1 : 0;
        const Segment *now
            = countOf(m_rebuilt, Piece::Exif) > copied ? first(m_rebuilt, Piece::Exif) : nullptr;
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
        const std::span<const std::uint8_t> library = blockOf(m_edit.rebuilt, now);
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
        const bool laidOutAnew = *block == write::stretchOf(library, 0, library.size());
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
            return *segments == write::stretchOf(m_edit.original, start, end)
                || m_splices.add(start, end - start, *segments);
        return m_splices.add(leadingHeaders(), 0, *segments);
    }

    bool editXmp()
    {
        const Segment *was = first(m_original, Piece::Xmp);
        const Segment *now = first(m_rebuilt, Piece::Xmp);
        const QByteArray packet = now
            ? write::stretchOf(m_edit.rebuilt, now->payload, now->payload + now->payloadSize)
            : QByteArray();
        if (was && now
            && packet == write::stretchOf(m_edit.original, was->payload, was->payload + was->payloadSize))
            return true;
        if (!was && !now)
            return true;
        const Segment *exif = first(m_original, Piece::Exif);
        const std::size_t afterExif = m_exif && exif && m_exif->segments.front().start == exif->start
            ? m_exif->end()
            : exif ? exif->start + exif->length
                   : leadingHeaders();
        if (!replaceFirst(Piece::Xmp, afterExif))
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
                goes = !now;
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

    bool editIptc()
    {
        std::vector<const Segment *> photoshop;
        std::vector<std::pair<std::span<const std::uint8_t>, std::vector<Resource>>> blocks;
        for (const Segment &segment : m_original) {
            if (segment.piece != Piece::Photoshop)
                continue;
            const std::span<const std::uint8_t> block = m_edit.original.subspan(
                segment.payload + photoshopId.size(), segment.payloadSize - photoshopId.size());
            std::optional<std::vector<Resource>> resources = resourcesOf(block);
            if (!resources)
                return false;
            photoshop.push_back(&segment);
            blocks.emplace_back(block, std::move(*resources));
        }
        // A photo with no Photoshop block gets one of the new datasets alone,
        // after its leading metadata.
        if (blocks.empty()) {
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
        const std::optional<std::vector<ResourceEdit>> edits
            = iptcResourceEdits(blocks, *m_edit.iptc->asRead, *m_edit.iptc->now);
        if (!edits)
            return false;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            const ResourceEdit &edit = (*edits)[b];
            if (edit.replaced.empty() && edit.added.empty())
                continue;
            const QByteArray block = editedResourceBlock(blocks[b].first, blocks[b].second, edit);
            const Segment &segment = *photoshop[b];
            if (block.isEmpty()) {
                if (!take(segment))
                    return false;
                continue;
            }
            const QByteArray payload
                = QByteArray(photoshopId.data(), qsizetype(photoshopId.size())).append(block);
            if (payload.size() + 2 > 0xffff
                || !m_splices.add(segment.start, segment.length, segmentOf(app13, payload)))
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
            || write::addDifferences(m_splices, m_edit.original,
                std::span(reinterpret_cast<const std::uint8_t *>(emptied.constData()),
                    std::size_t(emptied.size())));
    }

    const write::ContainerEdit &m_edit;
    std::vector<Segment> m_original;
    std::vector<Segment> m_rebuilt;
    // The original's Exif, joined where it goes on into further segments.
    std::optional<JpegExif> m_exif;
    write::Splices m_splices;
};

} // namespace

std::optional<write::Splices> jpegEditedInPlace(const write::ContainerEdit &edit)
{
    std::optional<std::vector<Segment>> original = segmentsOf(edit.original);
    std::optional<std::vector<Segment>> rebuilt = segmentsOf(edit.rebuilt);
    if (!original || !rebuilt)
        return std::nullopt;
    return JpegEditor(edit, std::move(*original), std::move(*rebuilt)).edited();
}

} // namespace engine::bridge
