// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/jpeg/JpegContainer.h"
#include "engine/formats/jpeg/ExtendedXmp.h"
#include "engine/formats/jpeg/JpegInPlace.h"

#include "engine/records/iptc/CleanedResources.h"

#include "engine/formats/jpeg/CameraSegments.h"
#include "engine/formats/jpeg/ExifSegments.h"
#include "engine/formats/jpeg/JpegMarkers.h"
#include "engine/formats/jpeg/JpegPlaces.h"
#include "engine/formats/jpeg/JpegSegments.h"
#include "engine/formats/jpeg/JpegTrailers.h"
#include "engine/formats/jpeg/MultiPicture.h"
#include "engine/formats/jpeg/OthersSegments.h"
#include "engine/formats/jpeg/PhotoshopSegments.h"
#include "engine/formats/jpeg/SpacedXmpHeader.h"
#include "engine/formats/jpeg/ThermalSegments.h"
#include "engine/walks/ByteCursor.h"

#include <QString>

#include <exiv2/exif.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <cstring>
#include <memory>
#include <string_view>

namespace engine::formats::jpeg {

using namespace engine::records::tiff;
using namespace engine::walks;

namespace {

// Gives the lowest bytes of value, most significant first: bigEndian(0x1234, 2) gives 0x12 0x34,
// and any higher bytes are dropped.
QByteArray bigEndian(uint32_t value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char(value >> (8 * i)));
    return out;
}

// Fourteen bytes with the closing NUL, as an APP13 payload opens; the array below is also fourteen
// bytes by sizeof, which counts its terminator.
constexpr std::string_view photoshopSegment("Photoshop 3.0\0", 14);
constexpr char photoshop[] = "Photoshop 3.0";
// Photoshop data over 64 KB takes a few segments (a large preview, a
// clipping path); at this many, of the largest size, joining them takes
// the library a few tenths of a second.
constexpr int mostPhotoshopSegments = 64;

// Counts every APP13 segment opening with the Photoshop name, wherever it sits, for
// beyondTheLibrary's limit.
int photoshopSegments(std::span<const Exiv2::byte> file)
{
    int count = 0;
    forEachJpegSegment(
        const_cast<Exiv2::byte *>(file.data()), long(file.size()), [&](const JpegSegment &segment) {
            if (segment.marker == app13
                && ByteCursor(segment.payload, segment.payloadSize).startsWith(photoshopSegment))
                ++count;
        });
    return count;
}

// The written JPEG with segments in its Exif's segments' place.
QByteArray withExifSegments(
    const JpegExif &exif, std::span<const Exiv2::byte> written, const QByteArray &segments)
{
    const auto *bytes = reinterpret_cast<const char *>(written.data());
    // Replaces the whole stretch from the first Exif segment's start to the last one's end, so the
    // new segments stand where the old ones began, whether they are fewer or more.
    const std::size_t start = exif.segments.front().start;
    const std::size_t end = exif.end();
    QByteArray finished;
    finished.reserve(qsizetype(written.size() - (end - start)) + segments.size());
    finished.append(bytes, qsizetype(start));
    finished.append(segments);
    finished.append(bytes + end, qsizetype(written.size() - end));
    return finished;
}

} // namespace

QString JpegContainer::name(const QString &) const
{
    // Gives the same name whatever is passed.
    return QStringLiteral("JPEG");
}

bool JpegContainer::opens(std::span<const std::uint8_t> file) const
{
    // Only the start-of-image marker is checked; whether the rest parses is found later.
    return ByteCursor(file).startsWith(std::string_view("\xff\xd8", 2));
}

std::size_t JpegContainer::exifRoom() const
{
    return jpegExifRoom;
}

std::uint16_t JpegContainer::xmpLayout() const
{
    // Compact and without formatting whitespace, so the packet is as small as it can be for the
    // one segment it must fit.
    return Exiv2::XmpParser::useCompactFormat | Exiv2::XmpParser::omitAllFormatting;
}

// Comes to 65504 bytes, for a packet held in a single segment.
std::size_t JpegContainer::mostXmpBytes() const
{
    // One segment: its length, then the XMP's name.
    return 65535 - 2 - 29;
}

std::optional<edits::Splices> JpegContainer::edit(const edits::ContainerEdit &edit) const
{
    return jpegEditedInPlace(edit, *this);
}

void JpegContainer::mendRebuild(edits::RebuiltBytes &rebuilt, const edits::RebuildMend &asked) const
{
    // Each mend works on the bytes the one before it left, so the steps below run in order over
    // one buffer.
    const edits::WriteAsked &write = asked.asked;
    // The library wrote the Exif it read whole into one segment, behind
    // which it copied those the original's went on into.
    rebuilt.mend(withoutExifContinuations(rebuilt.bytes()));
    // Extended segments are weighed against the packet the image holds now, so those it still
    // names stay.
    rebuilt.mend(withoutOrphanedExtendedXmp(rebuilt.data(), rebuilt.size(), asked.image.xmpPacket()));
    // If the IPTC was changed or removed, what the library left of the old one goes; if it was
    // kept and not taken, the original's stored Photoshop segments are put back.
    if (write.iptc != edits::IptcContent::Kept)
        rebuilt.mend(withoutLeftoverIptc(rebuilt.data(), rebuilt.size()));
    else if (!write.taken.iptc)
        rebuilt.mend(withStoredPhotoshopSegments(asked.original, rebuilt.data(), rebuilt.size()));
    // Camera segments go only when the Exif was taken, since they travel with it.
    if (write.taken.exif)
        rebuilt.mend(withoutCameraSegments(rebuilt.data(), rebuilt.size(), asked.budget));
    // The thermal segments stay with the Exif, for thermal software; their
    // position goes with the GPS, and with the Exif they hold it in.
    if (write.taken.gps || write.taken.exif)
        rebuilt.mend(withoutThermalPosition(rebuilt.data(), rebuilt.size(), asked.budget));
    // Taking the comment drops every comment segment; writing a new one passes its UTF-8 text to
    // the same walk.
    if (write.taken.comment)
        rebuilt.mend(withoutJpegComments(rebuilt.data(), rebuilt.size()));
    else if (write.comment)
        rebuilt.mend(
            withoutJpegComments(rebuilt.data(), rebuilt.size(), write.comment->toUtf8().toStdString()));
    // Runs last, on the already mended bytes.
    takeWhatOnlyOthersRead(rebuilt, asked);
}

void JpegContainer::takeWhatOnlyOthersRead(edits::RebuiltBytes &edited, const edits::RebuildMend &asked) const
{
    // A packet read from under another header goes from there.
    if (asked.xmpFromElsewhere)
        edited.mend(withoutSpacedXmp(edited.data(), edited.size()));
    // Drops from the Photoshop segments the resources covered by what was taken.
    edited.mend(
        withoutResources(edited.data(), edited.size(), records::iptc::resourcesTakenBy(asked.asked.taken)));
}

edits::PartsOthersKeep JpegContainer::partsOthersKeep(
    std::span<const std::uint8_t> file, WalkBudget &budget) const
{
    return jpegPartsOthersKeep(file, budget);
}

edits::TextsFound JpegContainer::textsFound(
    const Exiv2::Image &, std::span<const std::uint8_t> file, const edits::WriteAsked &asked) const
{
    edits::TextsFound texts;
    // Looked for only when the comment is taken; otherwise found.comment is left as constructed.
    texts.found.comment
        = asked.taken.comment && holdsJpegComment(const_cast<Exiv2::byte *>(file.data()), long(file.size()));
    return texts;
}

std::optional<ExifInFile> JpegContainer::exifOf(std::span<const std::uint8_t> file) const
{
    // Joined where it goes on into further segments: a joined one's values
    // are read within it alone.
    const std::optional<JpegExif> jpeg = jpegExifOf(file);
    // The header is read from the joined bytes where the Exif was continued; a header that does
    // not read gives none in either case.
    const std::optional<TiffBytes> tiff = jpeg ? TiffBytes::withHeader(jpeg->tiff) : std::nullopt;
    if (!tiff)
        return std::nullopt;
    // A joined Exif's bytes live in the shared vector, which is handed along to keep them alive;
    // no file span goes with it, since the joined offsets do not match the file.
    return ExifInFile { *tiff, jpeg->offsetInFile, jpeg->joined, jpeg->joined != nullptr,
        jpeg->joined ? std::span<const Exiv2::byte>() : file };
}

std::size_t JpegContainer::blockRoom(std::span<const std::uint8_t> file) const
{
    // A joined one's segments but the last keep their shares, and the last
    // takes what grows, as one segment holds it; what it no longer names at
    // its end goes.
    std::size_t room = jpegExifRoom;
    const std::optional<JpegExif> joined = jpegExifOf(file);
    // Every share but the last is added to one full segment's room: parts {65527, 30000} give
    // 65527 + 65527 = 131054. An Exif in one segment, or none, leaves 65527.
    for (std::size_t p = 0; joined && joined->continued() && p + 1 < joined->parts.size(); ++p)
        room += joined->parts[p];
    return room;
}

std::optional<edits::PictureDensity> JpegContainer::pictureDensity(std::span<const std::uint8_t> file) const
{
    // A file without a JFIF density gives an empty density, not none.
    const std::optional<JfifDensity> density
        = jfifDensity(const_cast<Exiv2::byte *>(file.data()), long(file.size()));
    if (!density)
        return edits::PictureDensity {};
    return edits::PictureDensity { density->unit, density->x, density->y };
}

std::optional<std::string> JpegContainer::cutShort(std::span<const std::uint8_t> file, WalkBudget &) const
{
    // Only segments running past the end count; the budget goes unused here.
    if (jpegSegmentsRunPastTheEnd(file.data(), long(file.size())))
        return "the file is cut short: its metadata runs past its end";
    return std::nullopt;
}

std::optional<std::string> JpegContainer::beyondTheLibrary(std::span<const std::uint8_t> file) const
{
    // More than 64 such segments are refused, with their count in the reason.
    if (const int segments = photoshopSegments(file); segments > mostPhotoshopSegments)
        return QStringLiteral("its IPTC and Photoshop data are split over %1 parts, more than a photo has, "
                              "which would take too long to read")
            .arg(segments)
            .toStdString();
    return std::nullopt;
}

void JpegContainer::forEachResourceBlock(std::uint8_t *data, long size,
    const std::function<void(std::uint8_t *block, long blockSize)> &visit) const
{
    forEachPhotoshopBlock(data, size, visit);
}

bool JpegContainer::holdsCameraData(std::span<const std::uint8_t> file, WalkBudget &budget) const
{
    return holdsCameraSegment(file.data(), long(file.size()), budget);
}

bool JpegContainer::holdsThermalPosition(std::span<const std::uint8_t> file, WalkBudget &budget) const
{
    return thermalSegmentsOf(file.data(), long(file.size()), budget).position;
}

QByteArray JpegContainer::withoutResources(
    std::uint8_t *data, long size, const std::vector<std::uint16_t> &ids) const
{
    // The file is copied a stretch at a time, and copied marks how much of it is already in out.
    QByteArray out;
    long copied = 0;
    bool changed = false;
    forEachJpegSegment(data, size, [&](const JpegSegment &segment) {
        const std::optional<std::span<Exiv2::byte>> block = photoshopResourcesOf(segment);
        const std::optional<QByteArray> kept
            = block ? records::iptc::resourcesWithout(*block, ids) : std::nullopt;
        // A segment with no Photoshop resources, or for which resourcesWithout gives none, stays
        // in place and is copied later with the stretch around it.
        if (!kept)
            return;
        out.append(reinterpret_cast<const char *>(data) + copied, qsizetype(segment.start - copied));
        // A segment left with no resources is dropped whole; otherwise it is rebuilt as 0xFFED, a
        // length of the payload plus its own two bytes, the Photoshop name with its NUL, then the
        // kept resources.
        if (!kept->isEmpty()) {
            const QByteArray payload = QByteArray(photoshop, sizeof photoshop) + *kept;
            out += QByteArray("\xff\xed", 2) + bigEndian(uint32_t(payload.size() + 2), 2) + payload;
        }
        copied = segment.start + segment.length;
        changed = true;
    });
    // Null when no segment changed.
    if (!changed)
        return {};
    // The tail after the last changed segment.
    out.append(reinterpret_cast<const char *>(data) + copied, qsizetype(size - copied));
    return out;
}

Exiv2::Blob JpegContainer::storedIptc(const Exiv2::Image &, std::span<const std::uint8_t> file) const
{
    return jpegIptc(const_cast<Exiv2::byte *>(file.data()), long(file.size()));
}

void JpegContainer::readWhole(Exiv2::Image &image, std::span<const std::uint8_t> file) const
{
    // The library reads the Exif from its first segment alone: where it
    // goes on into further segments, as readers take it, the library is
    // given it whole.
    const std::optional<JpegExif> exif = jpegExifOf(file);
    // The library reads an Exif held in one segment by itself; only a continued one is decoded
    // here.
    if (!exif || !exif->continued())
        return;
    Exiv2::ExifData whole;
    // Decoded from the joined bytes, then handed to the image with its byte order, replacing what
    // the library read from the first segment.
    const Exiv2::ByteOrder order
        = Exiv2::ExifParser::decode(whole, exif->tiff.data(), uint32_t(exif->tiff.size()));
    image.exifData() = whole;
    image.setByteOrder(order);
}

QByteArray JpegContainer::withExifBlock(std::span<const std::uint8_t> original,
    std::span<const std::uint8_t> written, const QByteArray &block, WalkBudget &budget) const
{
    const std::optional<JpegExif> exif = jpegExifOf(written);
    // Nothing to do when the written file has no Exif, or already holds the block byte for byte.
    if (!exif
        || (exif->tiff.size() == std::size_t(block.size())
            && std::memcmp(exif->tiff.data(), block.constData(), exif->tiff.size()) == 0))
        return QByteArray();
    // Cut where the original's segments were, where it went on into more.
    const std::optional<JpegExif> joined = jpegExifOf(original);
    // Cut where the original's segments were when it was continued; if that gives none, as when
    // the edit wrote past the first share, the block goes in one segment; if it fits no segment,
    // null.
    std::optional<QByteArray> segments
        = joined && joined->continued() ? exifSegmentsOf(block, *joined) : std::nullopt;
    if (!segments)
        segments = exifSegmentsOf(block, { std::size_t(block.size()) });
    if (!segments)
        return QByteArray();
    QByteArray finished = withExifSegments(*exif, written, *segments);
    const std::span<Exiv2::byte> bytes(
        reinterpret_cast<Exiv2::byte *>(finished.data()), std::size_t(finished.size()));
    // The same two steps placeFurtherParts runs, here on the finished bytes, whose Exif segments
    // may differ in size from the written ones.
    placeFurtherPictures(original, bytes, budget);
    placeAxsTrailer(original, bytes, budget);
    return finished;
}

void JpegContainer::placeFurtherParts(
    std::span<const std::uint8_t> original, std::span<std::uint8_t> written, WalkBudget &budget) const
{
    placeFurtherPictures(original, written, budget);
    placeAxsTrailer(original, written, budget);
}

edits::Container::PlacesAfterWrite JpegContainer::placesAfterWrite(
    std::span<const std::uint8_t> original, std::span<const std::uint8_t> written, WalkBudget &budget) const
{
    // Shared, so that every copy of the returned function uses the one PlacesAfterWrite built over
    // both files.
    auto places = std::make_shared<jpeg::PlacesAfterWrite>(original, written, budget);
    return [places](std::size_t at, std::size_t size) { return places->place(at, size); };
}

bool JpegContainer::adoptsXmpFromElsewhere(Exiv2::Image &image, std::span<const std::uint8_t> file) const
{
    return adoptSpacedXmp(image, file.data(), long(file.size()));
}

} // namespace engine::formats::jpeg
