// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/jpeg/ExifSegments.h"

#include "engine/formats/jpeg/JpegMarkers.h"
#include "engine/formats/jpeg/JpegSegments.h"
#include "engine/walks/ByteCursor.h"

#include <string_view>

namespace engine::bridge {

namespace {

// Six bytes, the two NULs included; the view is given its length because one built from the
// literal alone would end at the first NUL.
constexpr std::string_view exifName("Exif\0\0", 6);

bool opensTiff(const ByteCursor &bytes)
{
    // The two TIFF byte orders, little-endian then big-endian; any other bytes after the name are
    // no header.
    return bytes.startsWith(std::string_view("II*\0", 4)) || bytes.startsWith(std::string_view("MM\0*", 4));
}

} // namespace

bool continuesExif(std::span<const Exiv2::byte> payload)
{
    ByteCursor cursor(payload);
    // The name alone is not enough: a payload whose name is followed by a TIFF header opens an
    // Exif of its own rather than going on with one.
    return cursor.startsWith(exifName) && cursor.skip(exifName.size()) && !opensTiff(cursor);
}

std::optional<JpegExif> jpegExifOf(std::span<const Exiv2::byte> file)
{
    std::optional<JpegExif> found;
    // Whether the segment before was the Exif's, which the next may go on with.
    bool following = false;
    forEachJpegSegment(
        const_cast<Exiv2::byte *>(file.data()), long(file.size()), [&](const JpegSegment &segment) {
            const std::span<const Exiv2::byte> payload(segment.payload, std::size_t(segment.payloadSize));
            const bool exif = segment.marker == app1 && ByteCursor(payload).startsWith(exifName);
            const JpegExif::Segment place { std::size_t(segment.start), std::size_t(segment.length) };
            // Only a segment directly after the Exif's, or after one of its continuations, is
            // joined, because every other segment clears following below; a continuation-like
            // payload anywhere else stays a separate segment.
            if (found && following && exif && continuesExif(payload)) {
                found->segments.push_back(place);
                // The share is the payload less the name: a 65533-byte payload holds 65527 bytes
                // of the structure.
                found->parts.push_back(payload.size() - exifName.size());
                return;
            }
            following = false;
            // Once an Exif is found, a later one with its own TIFF header is passed over; until
            // then, only an APP1 payload with the name and then a header starts one.
            if (found || !exif || !opensTiff(*ByteCursor(payload).at(exifName.size())))
                return;
            found = JpegExif {};
            found->segments.push_back(place);
            found->parts.push_back(payload.size() - exifName.size());
            // Points past the name, at the TIFF header, which is the base its offsets count from.
            found->offsetInFile = std::size_t(segment.payload - file.data()) + exifName.size();
            found->tiff = payload.subspan(exifName.size());
            following = true;
        });
    // An Exif in one segment keeps tiff pointing into the file itself, with joined null; only a
    // continued one is copied.
    if (!found || !found->continued())
        return found;
    auto joined = std::make_shared<std::vector<Exiv2::byte>>();
    for (std::size_t s = 0; s < found->segments.size(); ++s) {
        const std::size_t payloadEnd = found->segments[s].start + found->segments[s].length;
        // Each share runs to its segment's end, so it starts parts[s] bytes before that end: a
        // segment ending at 70000 with a share of 30000 gives bytes 40000 to 70000.
        const auto part = file.subspan(payloadEnd - found->parts[s], found->parts[s]);
        joined->insert(joined->end(), part.begin(), part.end());
    }
    found->tiff = *joined;
    // tiff spans the vector that joined owns, so it stays valid while this JpegExif, or a copy
    // holding the pointer, lives.
    found->joined = std::move(joined);
    return found;
}

std::optional<QByteArray> exifSegmentsOf(const QByteArray &structure, const std::vector<std::size_t> &parts)
{
    QByteArray segments;
    std::size_t at = 0;
    const auto size = std::size_t(structure.size());
    // The first part is always written, so an empty structure still gives one segment; later parts
    // are written only while bytes remain. With parts {60000, 50000}, 100000 bytes give 60000 then
    // 40000, and 50000 bytes give one segment of 50000.
    for (std::size_t p = 0; p < parts.size() && (at < size || p == 0); ++p) {
        // The last part takes whatever remains, so growth lands there, and only its share can
        // exceed its original size.
        const std::size_t share = p + 1 < parts.size() ? std::min(parts[p], size - at) : size - at;
        // A share over 65527 bytes would need a length field past 65535.
        if (share > jpegExifRoom)
            return std::nullopt;
        // The length counts its own two bytes, the name and the share, but not the marker.
        const std::size_t length = 2 + exifName.size() + share;
        segments.append(char(0xff)).append(char(app1)).append(char(length >> 8)).append(char(length & 0xff));
        segments.append(exifName.data(), qsizetype(exifName.size()));
        segments.append(structure.constData() + at, qsizetype(share));
        at += share;
    }
    return segments;
}

std::optional<QByteArray> exifSegmentsOf(const QByteArray &edited, const JpegExif &original)
{
    const auto *bytes = reinterpret_cast<const Exiv2::byte *>(edited.constData());
    const auto size = std::size_t(edited.size());
    const std::size_t first = original.parts.front();
    // A structure longer than the original's cannot be cut into its segments as edited in place.
    if (size > original.tiff.size())
        return std::nullopt;
    // What the edit took past the first share reads as zeroes.
    for (std::size_t at = first; at < size; ++at) {
        // Past the first share, every byte must equal the original's or be zero.
        if (bytes[at] != original.tiff[at] && bytes[at] != 0)
            return std::nullopt;
    }
    return exifSegmentsOf(edited, original.parts);
}

QByteArray withoutExifContinuations(std::span<const Exiv2::byte> file)
{
    const std::optional<JpegExif> exif = jpegExifOf(file);
    if (!exif || !exif->continued())
        return QByteArray();
    // The continuations sit straight after the first segment, so the stretch from its end to the
    // last one's end holds nothing but them; the first segment stays.
    const std::size_t from = exif->segments.front().start + exif->segments.front().length;
    const std::size_t to = exif->end();
    const auto *bytes = reinterpret_cast<const char *>(file.data());
    return QByteArray(bytes, qsizetype(from)).append(bytes + to, qsizetype(file.size() - to));
}

} // namespace engine::bridge
