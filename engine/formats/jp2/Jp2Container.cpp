// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/jp2/Jp2Container.h"
#include "engine/formats/jp2/Jp2InPlace.h"

#include "engine/formats/jp2/Jp2Boxes.h"
#include "engine/walks/ByteCursor.h"

#include <string_view>

namespace engine::formats::jp2 {

using namespace engine::records::tiff;
using namespace engine::walks;

QString Jp2Container::name(const QString &) const
{
    return QStringLiteral("JPEG 2000");
}

bool Jp2Container::opens(std::span<const std::uint8_t> file) const
{
    // The file's signature box, or a bare code stream's first markers.
    const ByteCursor head(file);
    // Only the signature box's first six bytes are tried here, so a file can open as JPEG 2000 and
    // still fail decoderMayRead, which wants all twelve.
    return head.startsWith(std::string_view("\x00\x00\x00\x0c\x6a\x50", 6))
        || head.startsWith(std::string_view("\xff\x4f\xff\x51", 4));
}

std::optional<edits::Splices> Jp2Container::edit(const edits::ContainerEdit &edit) const
{
    return jp2EditedInPlace(edit, xmpLayout());
}

std::optional<ExifInFile> Jp2Container::exifOf(std::span<const std::uint8_t> file) const
{
    // The 16-byte uuid that marks the Exif's box; the search looks only at top-level boxes, never
    // inside the header box.
    constexpr std::string_view exifUuid("JpgTiffExif->JP2", 16);
    ByteCursor cursor(file);
    while (cursor.remaining() >= 8) {
        const std::size_t start = cursor.position();
        const std::optional<uint32_t> length = cursor.uint32();
        const std::optional<std::span<const Exiv2::byte>> type = cursor.bytes(4);
        uint64_t size = *length;
        // A length of 1 puts a 64-bit length after the type, making the header 16 bytes; a length
        // of 0 runs the box to the file's end.
        if (size == 1) {
            const std::optional<uint32_t> high = cursor.uint32();
            const std::optional<uint32_t> low = cursor.uint32();
            if (!low)
                return std::nullopt;
            size = (uint64_t(*high) << 32) | *low;
        } else if (size == 0) {
            size = file.size() - start;
        }
        const std::size_t header = cursor.position() - start;
        // The header is 8 or 16 bytes, by how far the cursor moved; a box shorter than that, or
        // one running past the file, ends the search with none.
        if (size < header || size - header > cursor.remaining())
            return std::nullopt;
        const std::size_t data = cursor.position();
        const std::size_t dataSize = std::size_t(size - header);
        if (std::string_view(reinterpret_cast<const char *>(type->data()), 4) == "uuid"
            && ByteCursor(file.subspan(data, dataSize)).startsWith(exifUuid))
            return exifAt(file, data + exifUuid.size(), dataSize - exifUuid.size());
        cursor.skip(dataSize);
    }
    return std::nullopt;
}

bool Jp2Container::decoderMayRead(std::span<const std::uint8_t> file) const
{
    return jp2BoxesWithin(file);
}

bool Jp2Container::holdsFurtherCopies(
    std::span<const std::uint8_t> file, const edits::ClearChoices &clear) const
{
    const Jp2FurtherCopies further = jp2FurtherCopies(file);
    // Only a further copy of a group the clean takes counts, so a further IPTC with only the Exif
    // cleared gives false.
    return (clear.exif && further.exif) || (clear.iptc && further.iptc);
}

// The budget is not spent: jp2FurtherCopies reads the top-level boxes once.
edits::PartsOthersKeep Jp2Container::partsOthersKeep(std::span<const std::uint8_t> file, WalkBudget &) const
{
    const Jp2FurtherCopies further = jp2FurtherCopies(file);
    edits::PartsOthersKeep parts;
    parts.furtherExif = further.exif;
    parts.furtherIptc = further.iptc;
    parts.unreadableFurtherIptc = further.unreadableIptc;
    return parts;
}

} // namespace engine::formats::jp2
