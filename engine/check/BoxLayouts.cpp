// SPDX-License-Identifier: GPL-3.0-or-later
// The formats that keep their parts in boxes of a size and a name: WebP's
// chunks, a Photoshop file's image resources, JPEG 2000's boxes.
#include "engine/check/FileLayout.h"
#include "engine/check/GroupNames.h"

#include <string_view>

namespace engine::check {

namespace {

using Kind = FilePart::Kind;

} // namespace

void readWebP(ByteView webp, FileLayout &layout, ReadBudget &budget)
{
    constexpr std::uint64_t firstChunk = 12;
    constexpr std::uint64_t flagsInChunk = 8;
    // The flags that say a colour profile, Exif or XMP follows; those of
    // an alpha channel and an animation stay.
    constexpr Byte metadataFlags = 0x20 | 0x08 | 0x04;
    // The chunks stand within the size the RIFF header gives; what other
    // programs left after it is no chunk, and stays as it is.
    const std::uint64_t riffEnd = std::uint64_t(webp.u32(4, Order::Little).value_or(0)) + 8;
    if (riffEnd > webp.size()) {
        layout.unreadable = "the file is cut short: it ends before its picture does";
        return;
    }
    const ByteView riff = *webp.view(0, riffEnd);
    if (riffEnd < webp.size())
        layout.parts.push_back(
            { Kind::Kept, "the data after its picture", *webp.span(riffEnd, webp.size() - riffEnd) });
    std::uint64_t at = firstChunk;
    std::optional<Byte> flags;
    Byte found = 0;
    while (at < riff.size()) {
        const std::optional<std::uint32_t> size = riff.u32(at + 4, Order::Little);
        // Chunks are padded to an even length.
        const std::uint64_t padded = std::uint64_t(size.value_or(0)) + (size.value_or(0) & 1u);
        const std::optional<ByteView> chunk = size ? riff.view(at, 8 + padded) : std::nullopt;
        const std::optional<ByteView> data = size ? riff.view(at + 8, *size) : std::nullopt;
        if (!chunk || !data || !budget.spend(16)) {
            layout.unreadable = "the file is damaged: its parts do not fit in the size its header gives";
            return;
        }
        const std::string_view type(reinterpret_cast<const char *>(chunk->all().data()), 4);
        at += chunk->size();
        found |= type == "EXIF" ? 0x08 : type == "XMP " ? 0x04 : type == "ICCP" ? 0x20 : 0;
        if (type == "EXIF" && !layout.exif) {
            const ByteView tiff = withoutExifHeader(*data);
            layout.exif = ExifPlace { tiff, offsetIn(webp.all(), tiff.all()), true };
        } else if (type == "XMP ") {
            layout.parts.push_back({ Kind::Xmp, "its XMP", chunk->all() });
        } else if (type == "VP8X") {
            // Its flags say which chunks follow, the Exif and XMP among them.
            flags = data->u8(0);
            FilePart header { Kind::AddedOrKept, "its WebP header", chunk->all() };
            header.maskedBits.emplace_back(flagsInChunk, metadataFlags);
            layout.parts.push_back(std::move(header));
        } else {
            layout.parts.push_back({ Kind::Kept,
                type == "EXIF" ? "a further copy of its Exif" : webpChunkWords(type), chunk->all() });
        }
    }
    if (flags && (*flags & metadataFlags) != found)
        layout.misdescribed = "its WebP header would not say which metadata follows";
}

void readPsd(ByteView psd, FileLayout &layout, ReadBudget &budget)
{
    constexpr std::uint64_t header = 26;
    constexpr std::uint16_t exifResource = 0x0422;
    constexpr std::uint16_t xmpResource = 0x0424;
    constexpr std::uint16_t iptcResource = 0x0404;
    constexpr std::uint16_t digestResource = 0x0425;
    const std::optional<std::uint32_t> colours = psd.u32(header, Order::Big);
    const std::uint64_t resourcesAt = header + 4 + colours.value_or(0);
    const std::optional<std::uint32_t> resources = psd.u32(resourcesAt, Order::Big);
    const std::uint64_t pictureAt = resourcesAt + 4 + resources.value_or(0);
    if (!colours || !resources || pictureAt > psd.size()) {
        layout.unreadable = "the file is damaged: its sections run past its end";
        return;
    }
    layout.parts.push_back({ Kind::Kept, "its Photoshop header", *psd.span(0, resourcesAt) });
    std::uint64_t at = resourcesAt + 4;
    while (at < pictureAt) {
        // A signature, a number, a name of an even length with its length
        // byte, then the data's size and the data, padded to even.
        const std::optional<std::uint16_t> id = psd.u16(at + 4, Order::Big);
        const std::optional<std::uint8_t> nameLength = psd.u8(at + 6);
        const std::uint64_t sizeAt
            = at + 6 + ((std::uint64_t(nameLength.value_or(0)) + 2) & ~std::uint64_t(1));
        const std::optional<std::uint32_t> size = psd.u32(sizeAt, Order::Big);
        const std::uint64_t end = sizeAt + 4 + std::uint64_t(size.value_or(0)) + (size.value_or(0) & 1u);
        if (!id || !size || end > pictureAt || !budget.spend(16)) {
            layout.unreadable
                = "the file is damaged: a part of its Photoshop data runs past the end it is given";
            return;
        }
        const ByteSpan block = *psd.span(at, end - at);
        if (*id == exifResource && !layout.exif) {
            const ByteView tiff = withoutExifHeader(*psd.view(sizeAt + 4, *size));
            layout.exif = ExifPlace { tiff, offsetIn(psd.all(), tiff.all()), true };
        } else if (*id == xmpResource) {
            layout.parts.push_back({ Kind::Xmp, "its XMP", block });
        } else if (*id == iptcResource || *id == digestResource) {
            layout.parts.push_back({ Kind::Iptc, "its IPTC", block });
        } else {
            FilePart resource { Kind::Kept, resourceWords(*id), block };
            resource.resource = *id;
            layout.parts.push_back(std::move(resource));
        }
        at = end;
    }
    layout.parts.push_back({ Kind::Kept, "its picture", *psd.span(pictureAt, psd.size() - pictureAt) });
}

void readJpeg2000(ByteView jp2, FileLayout &layout, ReadBudget &budget)
{
    constexpr std::string_view exifUuid("JpgTiffExif->JP2", 16);
    constexpr std::string_view iptcUuid(
        "\x33\xc7\xa4\xd2\xb8\x1d\x47\x23\xa0\xba\xf1\xa3\xe0\x97\xad\x38", 16);
    constexpr std::string_view xmpUuid(
        "\xbe\x7a\xcf\xcb\x97\xa9\x42\xe8\x9c\x71\x99\x94\x91\xe3\xaf\xac", 16);
    // A picture editor's plug-in keeps a further copy of the Exif and of the
    // IPTC, which readers show beside the first.
    constexpr std::string_view furtherExifUuid(
        "\x05\x37\xcd\xab\x9d\x0c\x44\x31\xa7\x2a\xfa\x56\x1f\x2a\x11\x3e", 16);
    constexpr std::string_view furtherIptcUuid(
        "\x09\xa1\x4e\x97\xc0\xb4\x42\xe0\xbe\xbf\x36\xdf\x6f\x0c\xe3\x6f", 16);
    std::uint64_t at = 0;
    while (at + 8 <= jp2.size()) {
        // A length, a name, and a longer length where the first is 1; a
        // length of 0 runs to the end.
        std::uint64_t length = *jp2.u32(at, Order::Big);
        std::uint64_t headerSize = 8;
        if (length == 1) {
            const std::optional<std::uint32_t> high = jp2.u32(at + 8, Order::Big);
            const std::optional<std::uint32_t> low = jp2.u32(at + 12, Order::Big);
            if (!high || !low) {
                layout.unreadable = "the file is damaged: a part of it runs past the file's end";
                return;
            }
            length = std::uint64_t(*high) << 32 | *low;
            headerSize = 16;
        } else if (length == 0) {
            length = jp2.size() - at;
        }
        const std::optional<ByteView> box = length >= headerSize ? jp2.view(at, length) : std::nullopt;
        if (!box || !budget.spend(16)) {
            layout.unreadable = "the file is damaged: a part of it runs past the file's end";
            return;
        }
        const std::string_view type(reinterpret_cast<const char *>(box->all().data()) + 4, 4);
        const ByteView data = *box->from(headerSize);
        at += box->size();
        if (type == "uuid" && data.holds(exifUuid) && !layout.exif) {
            const ByteView tiff = withoutExifHeader(*data.from(exifUuid.size()));
            layout.exif = ExifPlace { tiff, offsetIn(jp2.all(), tiff.all()), true };
        } else if (type == "uuid" && data.holds(xmpUuid)) {
            layout.parts.push_back({ Kind::Xmp, "its XMP", box->all() });
        } else if (type == "uuid" && (data.holds(iptcUuid) || data.holds(furtherIptcUuid))) {
            layout.parts.push_back({ Kind::Iptc, "its IPTC", box->all() });
        } else if (type == "uuid" && data.holds(furtherExifUuid)) {
            // It goes with a clean of the Exif, as a camera's own data does.
            layout.parts.push_back({ Kind::Camera, "a further copy of its Exif", box->all() });
        } else {
            layout.parts.push_back({ Kind::Kept, jpeg2000BoxWords(type), box->all() });
        }
    }
}

} // namespace engine::check
