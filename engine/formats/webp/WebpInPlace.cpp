// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/webp/WebpInPlace.h"

#include "engine/edits/LibraryCalls.h"
#include "engine/records/exif/ExifBlockEdit.h"

#include <QtEndian>

#include <exiv2/exif.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

namespace engine::formats::webp {

using namespace engine::edits;
using namespace engine::records::exif;
using namespace engine::walks;

namespace {

constexpr std::size_t riffHeader = 12;
constexpr std::uint8_t exifFlag = 0x08;
constexpr std::uint8_t xmpFlag = 0x04;

struct Chunk
{
    std::string_view type;
    std::size_t at = 0;
    std::size_t data = 0;
    std::size_t size = 0;
    std::size_t end = 0;
};

struct Riff
{
    std::size_t end = 0;
    std::vector<Chunk> chunks;

    const Chunk *find(std::string_view type) const
    {
        for (const Chunk &chunk : chunks) {
            if (chunk.type == type)
                return &chunk;
        }
        return nullptr;
    }
};

// The chunks, one after the other to the RIFF's end; none where one does
// not fit or is not named as a chunk is.
std::optional<Riff> riffOf(std::span<const std::uint8_t> file)
{
    if (file.size() < riffHeader || std::string_view(reinterpret_cast<const char *>(file.data()), 4) != "RIFF"
        || std::string_view(reinterpret_cast<const char *>(file.data() + 8), 4) != "WEBP")
        return std::nullopt;
    const std::uint64_t size = qFromLittleEndian<quint32>(file.data() + 4);
    if (size + 8 > file.size() || size < 4)
        return std::nullopt;
    Riff riff { std::size_t(size) + 8, {} };
    std::size_t at = riffHeader;
    while (at < riff.end) {
        if (riff.end - at < 8)
            return std::nullopt;
        const std::uint64_t length = qFromLittleEndian<quint32>(file.data() + at + 4);
        const std::uint64_t padded = length + (length & 1);
        if (padded > riff.end - at - 8)
            return std::nullopt;
        // A chunk's name is four letters, digits or spaces: where one is
        // not, the chunks are damaged, and the library decides.
        if (!std::all_of(file.data() + at, file.data() + at + 4, [](std::uint8_t c) {
                return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ';
            }))
            return std::nullopt;
        riff.chunks.push_back({ std::string_view(reinterpret_cast<const char *>(file.data() + at), 4), at,
            at + 8, std::size_t(length), at + 8 + std::size_t(padded) });
        at = riff.chunks.back().end;
    }
    return riff;
}

QByteArray chunkOf(std::string_view type, const QByteArray &data)
{
    char length[4];
    qToLittleEndian(quint32(data.size()), length);
    QByteArray chunk = QByteArray(type.data(), 4).append(length, 4).append(data);
    return data.size() & 1 ? chunk.append('\0') : chunk;
}

std::span<const std::uint8_t> dataOf(std::span<const std::uint8_t> file, const Chunk *chunk)
{
    return chunk ? file.subspan(chunk->data, chunk->size) : std::span<const std::uint8_t>();
}

QByteArray bytesOf(std::span<const std::uint8_t> bytes)
{
    return edits::stretchOf(bytes, 0, bytes.size());
}

// What the library writes of the metadata the write names: the Exif
// chunk's block, empty where it writes none, and the XMP chunk's packet.
struct LibraryPieces
{
    QByteArray exif;
    std::optional<QByteArray> xmp;
};

LibraryPieces piecesOfRebuild(std::span<const std::uint8_t> rebuilt, const Riff &riff)
{
    LibraryPieces pieces;
    pieces.exif = bytesOf(dataOf(rebuilt, riff.find("EXIF")));
    if (const Chunk *xmp = riff.find("XMP "))
        pieces.xmp = bytesOf(dataOf(rebuilt, xmp));
    return pieces;
}

// The pieces as the library's writer of a WebP encodes them from the edited
// metadata: the Exif anew, little-endian; the XMP packet as the write gives
// it, else laid out as the format's (a packet read and not encoded stands).
LibraryPieces piecesEncoded(const Exiv2::Image &image, std::uint16_t xmpLayout)
{
    LibraryPieces pieces;
    pieces.exif = edits::encodedExif(image, Exiv2::littleEndian);
    const std::string packet
        = image.xmpData().count() > 0 ? edits::encodedXmpPacket(image, xmpLayout) : image.xmpPacket();
    if (!packet.empty())
        pieces.xmp = QByteArray(packet.data(), qsizetype(packet.size()));
    return pieces;
}

} // namespace

std::optional<edits::Splices> webpEditedInPlace(const edits::ContainerEdit &edit, std::uint16_t xmpLayout)
{
    const std::optional<Riff> original = riffOf(edit.original);
    if (!original)
        return std::nullopt;
    // The pieces are encoded from the edited metadata, or taken from the
    // library's rebuild.
    std::optional<Riff> rebuilt;
    LibraryPieces pieces;
    if (edit.metadata) {
        pieces = piecesEncoded(*edit.metadata, xmpLayout);
    } else {
        rebuilt = riffOf(edit.rebuilt);
        if (!rebuilt)
            return std::nullopt;
        pieces = piecesOfRebuild(edit.rebuilt, *rebuilt);
    }
    const auto spanOf = [](const QByteArray &bytes) {
        return std::span(
            reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    };
    edits::Splices splices(edit.original.size());
    const Chunk *exif = original->find("EXIF");
    const Chunk *xmp = original->find("XMP ");
    bool holdsExif = exif != nullptr;
    bool holdsXmp = xmp != nullptr;
    // A piece's chunk made the new one, or taken out, or added at the end.
    const auto replace = [&](const Chunk *was, std::string_view type, const std::optional<QByteArray> &data) {
        const QByteArray now = data ? chunkOf(type, *data) : QByteArray();
        if (was)
            return now == bytesOf(edit.original.subspan(was->at, was->end - was->at))
                || splices.add(was->at, was->end - was->at, now);
        return now.isEmpty() || splices.add(original->end, 0, now);
    };
    if (edit.exifNamed) {
        const std::optional<QByteArray> block = editedExifBlock({ dataOf(edit.original, exif),
            spanOf(pieces.exif), std::numeric_limits<std::uint32_t>::max() - 64, edit.exifInPlace });
        if (!block)
            return std::nullopt;
        holdsExif = !block->isEmpty();
        if (!replace(exif, "EXIF", holdsExif ? block : std::nullopt))
            return std::nullopt;
    }
    if (edit.xmpNamed) {
        holdsXmp = pieces.xmp.has_value();
        if (!replace(xmp, "XMP ", pieces.xmp))
            return std::nullopt;
    }
    if (splices.empty())
        return splices;
    // The extended header says which metadata the file holds.
    if (const Chunk *header = original->find("VP8X"); header && header->size > 0) {
        const std::uint8_t was = edit.original[header->data];
        const auto flags = std::uint8_t(
            (was & ~(exifFlag | xmpFlag)) | (holdsExif ? exifFlag : 0) | (holdsXmp ? xmpFlag : 0));
        if (flags != was && !splices.add(header->data, 1, QByteArray(1, char(flags))))
            return std::nullopt;
    } else if (holdsExif || holdsXmp) {
        // The extended header the library makes, from the picture's size.
        const Chunk *made = rebuilt ? rebuilt->find("VP8X") : nullptr;
        if (!made
            || !splices.add(riffHeader, 0, bytesOf(edit.rebuilt.subspan(made->at, made->end - made->at))))
            return std::nullopt;
    }
    const std::uint64_t riffSize = splices.finishedSize() - (edit.original.size() - original->end) - 8;
    if (riffSize > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    char size[4];
    qToLittleEndian(quint32(riffSize), size);
    if (!splices.add(4, 4, QByteArray(size, 4)))
        return std::nullopt;
    return splices;
}

} // namespace engine::formats::webp
