// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/webp/WebpContainer.h"
#include "engine/formats/webp/WebpInPlace.h"

#include "engine/formats/webp/WebpChunks.h"
#include "engine/walks/ByteCursor.h"

#include <QString>

#include <exiv2/xmp_exiv2.hpp>

#include <string_view>

namespace engine::formats::webp {

using namespace engine::records::tiff;
using namespace engine::walks;

namespace {

// A WebP holds one EXIF and one XMP chunk.
constexpr int mostWebpMetadataChunks = 8;

// Counts EXIF and "XMP " chunks from offset 12 on; the RIFF and WEBP marks there are not checked.
// The walk stops where fewer than 8 bytes remain or a chunk's length runs past the end, keeping
// the count so far.
int webpMetadataChunks(std::span<const Exiv2::byte> file)
{
    int count = 0;
    ByteCursor cursor(file);
    if (!cursor.skip(12))
        return 0;
    while (cursor.remaining() >= 8) {
        const std::span<const Exiv2::byte> type = *cursor.bytes(4);
        // At least 8 bytes remain, so the name and the length both read.
        const uint32_t size = *cursor.uint32(Exiv2::littleEndian);
        const std::string_view name(reinterpret_cast<const char *>(type.data()), type.size());
        if (name == "EXIF" || name == "XMP ")
            ++count;
        // Chunks are padded to an even length.
        if (!cursor.skip(uint64_t(size) + (size & 1u)))
            break;
    }
    return count;
}

} // namespace

QString WebpContainer::name(const QString &) const
{
    return QStringLiteral("WebP");
}

bool WebpContainer::opens(std::span<const std::uint8_t> file) const
{
    // Only the "RIFF" mark is checked, not the "WEBP" after it.
    return ByteCursor(file).startsWith("RIFF");
}

std::uint16_t WebpContainer::xmpLayout() const
{
    // The XMP packet is written compactly, with no formatting.
    return Exiv2::XmpParser::useCompactFormat | Exiv2::XmpParser::omitAllFormatting;
}

std::optional<edits::Splices> WebpContainer::edit(const edits::ContainerEdit &edit) const
{
    return webpEditedInPlace(edit, xmpLayout());
}

// Returns the Exif of the first EXIF chunk, read from its data's offset and size. A chunk whose
// size exceeds what remains ends the search with none.
std::optional<ExifInFile> WebpContainer::exifOf(std::span<const std::uint8_t> file) const
{
    ByteCursor cursor(file);
    if (!cursor.startsWith("RIFF") || !cursor.skip(12))
        return std::nullopt;
    while (cursor.remaining() >= 8) {
        const std::optional<std::span<const Exiv2::byte>> type = cursor.bytes(4);
        const std::optional<uint32_t> size = cursor.uint32(Exiv2::littleEndian);
        if (!size || cursor.remaining() < *size)
            return std::nullopt;
        const std::size_t data = cursor.position();
        if (std::string_view(reinterpret_cast<const char *>(type->data()), 4) == "EXIF")
            return exifAt(file, data, *size);
        // Chunks are padded to an even length.
        if (!cursor.skip(*size + (*size & 1u)))
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> WebpContainer::beyondTheLibrary(std::span<const std::uint8_t> file) const
{
    // Counting walks the whole file, so nine such chunks give "it holds 9 copies …"; eight or
    // fewer are left to the library.
    if (const int chunks = webpMetadataChunks(file); chunks > mostWebpMetadataChunks)
        return QStringLiteral(
            "it holds %1 copies of its Exif and XMP where a WebP holds one of each, which would take "
            "too long to read")
            .arg(chunks)
            .toStdString();
    return std::nullopt;
}

bool WebpContainer::decoderMayRead(std::span<const std::uint8_t> file) const
{
    // A decoder may read the file only where the RIFF size and every chunk's padded length fit
    // within the bytes.
    return webpChunksWithin(file);
}

} // namespace engine::formats::webp
