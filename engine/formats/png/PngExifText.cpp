// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/png/PngExifText.h"

#include "engine/formats/png/PngChunks.h"
#include "engine/formats/png/RawProfile.h"

#include <exiv2/exif.hpp>
#include <exiv2/pngimage.hpp>

#include <utility>

namespace engine::formats::png {

namespace {

bool isExifText(const PngChunk &chunk)
{
    return chunk.isText()
        && (chunk.keyword() == "Raw profile type exif" || chunk.keyword() == "Raw profile type APP1");
}

} // namespace

// Any eXIf chunk anywhere rules the file out. Otherwise the first Exif text decides: if it does
// not read, later Exif texts are tried.
std::optional<QByteArray> exifTextStatedShort(const Exiv2::byte *data, long size)
{
    bool chunkOfItsOwn = false;
    std::optional<RawProfile> profile;
    forEachPngChunk(data, size, [&](const PngChunk &chunk) {
        chunkOfItsOwn = chunkOfItsOwn || chunk.type == "eXIf";
        if (profile || !isExifText(chunk))
            return;
        const std::optional<QByteArray> text = pngChunkText(chunk);
        profile = text ? rawProfileOf(*text) : std::nullopt;
    });
    // Only a text stating fewer bytes than it holds qualifies. For example, stated 1000 and held
    // 1012 returns all 1012 bytes, less any prefix.
    if (chunkOfItsOwn || !profile || profile->stated >= profile->bytes.size())
        return std::nullopt;
    const QByteArray header("Exif\0\0", 6);
    return profile->bytes.startsWith(header) ? profile->bytes.mid(header.size()) : profile->bytes;
}

void readWholeExifText(Exiv2::Image &image, std::span<const Exiv2::byte> file)
{
    const std::optional<QByteArray> exif = exifTextStatedShort(file.data(), long(file.size()));
    // With no short text, the image keeps the library's own reading.
    if (!exif)
        return;
    image.exifData().clear();
    image.setByteOrder(Exiv2::ExifParser::decode(
        image.exifData(), reinterpret_cast<const Exiv2::byte *>(exif->constData()), uint32_t(exif->size())));
}

QByteArray metadataWithExifTextStatedWhole(std::span<const Exiv2::byte> file)
{
    constexpr std::size_t signature = 8;
    // The eight signature bytes are copied first. A file too short to hold them gives null.
    if (file.size() < signature)
        return QByteArray();
    QByteArray metadata(reinterpret_cast<const char *>(file.data()), qsizetype(signature));
    bool mended = false;
    bool exifText = false;
    const bool whole = forEachPngChunk(file.data(), long(file.size()), [&](const PngChunk &chunk) {
        // Picture data is dropped, and every other chunk is copied as it stands.
        if (chunk.type == "IDAT")
            return;
        QByteArray bytes(
            reinterpret_cast<const char *>(file.data()) + chunk.at, qsizetype(chunk.end - chunk.at));
        // Only the first Exif text is considered, even when it does not read.
        if (isExifText(chunk) && !std::exchange(exifText, true)) {
            const std::optional<QByteArray> text = pngChunkText(chunk);
            const std::optional<RawProfile> profile = text ? rawProfileOf(*text) : std::nullopt;
            if (profile && profile->stated > profile->bytes.size()) {
                bytes = pngChunkWithText(chunk, rawProfileText(*profile));
                mended = !bytes.isNull();
            }
        }
        metadata.append(bytes);
    });
    // Null unless the walk reached every chunk and a text was rewritten.
    return whole && mended ? metadata : QByteArray();
}

} // namespace engine::formats::png
