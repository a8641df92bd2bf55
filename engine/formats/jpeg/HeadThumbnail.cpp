// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/jpeg/HeadThumbnail.h"

#include "engine/formats/jpeg/JpegSegments.h"
#include "engine/records/tiff/TiffDirectories.h"

#include <optional>
#include <string_view>

namespace engine::formats::jpeg {

using namespace engine::records::tiff;
using namespace engine::walks;

namespace {

constexpr uint16_t compressionTag = 0x0103;
constexpr uint16_t orientationTag = 0x0112;
constexpr uint16_t thumbnailStartTag = 0x0201;
constexpr uint16_t thumbnailLengthTag = 0x0202;
constexpr uint32_t jpegCompression = 6;

// Returns the first entry with the tag, or null; a duplicate of the tag later in the directory is
// never looked at.
const records::tiff::TiffEntry *entryOf(const records::tiff::TiffDirectory &directory, uint16_t tag)
{
    for (const records::tiff::TiffEntry &entry : directory.entries) {
        if (entry.tag == tag)
            return &entry;
    }
    return nullptr;
}

} // namespace

ThumbnailInHead thumbnailInHead(std::span<const Exiv2::byte> head)
{
    // The library reads the first Exif segment.
    std::optional<std::span<const Exiv2::byte>> exif;
    // The segments are counted rather than stopping at the first, so an Exif split over several
    // APP1 segments, or repeated, can be told apart.
    int exifSegments = 0;
    const bool jpeg = formats::jpeg::forEachJpegSegment(const_cast<Exiv2::byte *>(head.data()),
        long(head.size()), [&](const formats::jpeg::JpegSegment &segment) {
            constexpr std::string_view mark("Exif\0\0", 6);
            const std::string_view payload(
                reinterpret_cast<const char *>(segment.payload), std::size_t(segment.payloadSize));
            // 0xe1 is APP1; other segments, and APP1 segments without the Exif name, are ignored.
            if (segment.marker != 0xe1 || !payload.starts_with(mark))
                return;
            if (exifSegments++ == 0)
                exif = std::span<const Exiv2::byte>(
                    segment.payload + mark.size(), payload.size() - mark.size());
        });
    // Segments the walk cannot go through, or more than one Exif segment, are left to the library.
    if (!jpeg || exifSegments > 1)
        return AskTheLibrary();
    // A JPEG the walk reads whole, with no Exif segment, has no thumbnail at all.
    if (!exif)
        return NoThumbnail();
    const std::optional<records::tiff::TiffBytes> tiff = records::tiff::TiffBytes::withHeader(*exif);
    const std::optional<uint32_t> first = tiff ? tiff->firstDirectory() : std::nullopt;
    const std::optional<records::tiff::TiffDirectory> image = first ? tiff->directory(*first) : std::nullopt;
    if (!image)
        return AskTheLibrary();
    // Without an orientation tag the photo counts as upright (1); a tag whose value cannot be read
    // defers to the library.
    long orientation = 1;
    if (const records::tiff::TiffEntry *entry = entryOf(*image, orientationTag)) {
        const std::optional<uint32_t> value = entry->count > 0 ? tiff->number(*entry) : std::nullopt;
        if (!value)
            return AskTheLibrary();
        orientation = long(*value);
    }
    // No second directory means no thumbnail; one that does not parse is the library's to judge.
    if (image->next == 0)
        return NoThumbnail();
    const std::optional<records::tiff::TiffDirectory> thumbnail = tiff->directory(image->next);
    if (!thumbnail)
        return AskTheLibrary();
    const records::tiff::TiffEntry *compression = entryOf(*thumbnail, compressionTag);
    const records::tiff::TiffEntry *start = entryOf(*thumbnail, thumbnailStartTag);
    const records::tiff::TiffEntry *length = entryOf(*thumbnail, thumbnailLengthTag);
    // A missing compression tag passes; one whose value differs from 6 or cannot be read defers,
    // since the thumbnail may not be a JPEG.
    if (compression && tiff->number(*compression) != jpegCompression)
        return AskTheLibrary();
    // A second directory with none of the three tags holds no thumbnail, so the library is not
    // needed.
    if (!start && !length && !compression)
        return NoThumbnail();
    const std::optional<uint32_t> at = start ? tiff->number(*start) : std::nullopt;
    const std::optional<uint32_t> size = length ? tiff->number(*length) : std::nullopt;
    // Start and length must both be read, the length above zero and the slice within the Exif; one
    // tag without the other, or bytes past the end, defers to the library.
    const std::optional<std::span<const Exiv2::byte>> bytes
        = at && size && *size > 0 ? tiff->slice(*at, *size) : std::nullopt;
    if (!bytes)
        return AskTheLibrary();
    // bytes points into head, so the thumbnail is valid only while the caller keeps those bytes.
    return HeadThumbnail { *bytes, orientation };
}

} // namespace engine::formats::jpeg
