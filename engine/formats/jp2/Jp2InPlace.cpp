// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/jp2/Jp2InPlace.h"

#include "engine/edits/LibraryCalls.h"
#include "engine/records/exif/ExifBlockEdit.h"
#include "engine/records/iptc/IptcCopies.h"
#include "engine/records/iptc/IptcInPlace.h"

#include <exiv2/exif.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <limits>

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace engine::formats::jp2 {

using namespace engine::edits;
using namespace engine::records::exif;
using namespace engine::records::iptc;
using namespace engine::walks;

namespace {

// The uuids boxesOf compares, in turn, against the first 16 data bytes of each uuid box.
constexpr std::size_t uuidSize = 16;
constexpr std::array<std::uint8_t, uuidSize> exifUuid
    = { 0x4a, 0x70, 0x67, 0x54, 0x69, 0x66, 0x66, 0x45, 0x78, 0x69, 0x66, 0x2d, 0x3e, 0x4a, 0x50, 0x32 };
constexpr std::array<std::uint8_t, uuidSize> iptcUuid
    = { 0x33, 0xc7, 0xa4, 0xd2, 0xb8, 0x1d, 0x47, 0x23, 0xa0, 0xba, 0xf1, 0xa3, 0xe0, 0x97, 0xad, 0x38 };
constexpr std::array<std::uint8_t, uuidSize> xmpUuid
    = { 0xbe, 0x7a, 0xcf, 0xcb, 0x97, 0xa9, 0x42, 0xe8, 0x9c, 0x71, 0x99, 0x94, 0x91, 0xe3, 0xaf, 0xac };
// The boxes a picture editor's JPEG 2000 plug-in keeps a further copy of
// the Exif and of the IPTC in, which readers show beside the first and the
// library does not read.
constexpr std::array<std::uint8_t, uuidSize> furtherExifUuid
    = { 0x05, 0x37, 0xcd, 0xab, 0x9d, 0x0c, 0x44, 0x31, 0xa7, 0x2a, 0xfa, 0x56, 0x1f, 0x2a, 0x11, 0x3e };
constexpr std::array<std::uint8_t, uuidSize> furtherIptcUuid
    = { 0x09, 0xa1, 0x4e, 0x97, 0xc0, 0xb4, 0x42, 0xe0, 0xbe, 0xbf, 0x36, 0xdf, 0x6f, 0x0c, 0xe3, 0x6f };

// What a top-level box is taken for: the header by its type, the others by their uuid. An Other
// box is never spliced, and the Header only marks where new boxes go.
enum class Piece { Other, Header, Exif, Iptc, Xmp, FurtherExif, FurtherIptc };

// A box's span in the file: at is its first byte, end is one past its last, and data is the first
// byte after its 8- or 16-byte header.
struct Box
{
    std::size_t at = 0;
    std::size_t end = 0;
    std::size_t data = 0;
    Piece piece = Piece::Other;
};

std::uint64_t bigEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width)
{
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < width; ++i)
        n = n << 8 | bytes[at + i];
    return n;
}

// The file's boxes, one after the other to its end; none where one does
// not fit.
std::optional<std::vector<Box>> boxesOf(std::span<const std::uint8_t> file)
{
    std::vector<Box> boxes;
    std::size_t at = 0;
    while (at < file.size()) {
        if (file.size() - at < 8)
            return std::nullopt;
        std::uint64_t length = bigEndian(file, at, 4);
        std::size_t header = 8;
        // A length of 1 takes a 64-bit length after the type and a 16-byte header; a length of 0
        // runs the box to the file's end, so it is the last box.
        if (length == 1) {
            if (file.size() - at < 16)
                return std::nullopt;
            length = bigEndian(file, at + 8, 8);
            header = 16;
        } else if (length == 0) {
            length = file.size() - at;
        }
        // A box shorter than its header or past the file's end makes the whole list none, and the
        // edit then gives no splices.
        if (length < header || length > file.size() - at)
            return std::nullopt;
        Box box { at, at + std::size_t(length), at + header, Piece::Other };
        const std::string_view type(reinterpret_cast<const char *>(file.data() + at + 4), 4);
        if (type == "jp2h")
            box.piece = Piece::Header;
        // A uuid box too short to hold its 16-byte uuid stays Other.
        if (type == "uuid" && length >= header + uuidSize) {
            const std::uint8_t *uuid = file.data() + box.data;
            if (std::memcmp(uuid, exifUuid.data(), uuidSize) == 0)
                box.piece = Piece::Exif;
            else if (std::memcmp(uuid, iptcUuid.data(), uuidSize) == 0)
                box.piece = Piece::Iptc;
            else if (std::memcmp(uuid, xmpUuid.data(), uuidSize) == 0)
                box.piece = Piece::Xmp;
            else if (std::memcmp(uuid, furtherExifUuid.data(), uuidSize) == 0)
                box.piece = Piece::FurtherExif;
            else if (std::memcmp(uuid, furtherIptcUuid.data(), uuidSize) == 0)
                box.piece = Piece::FurtherIptc;
        }
        boxes.push_back(box);
        at = box.end;
    }
    return boxes;
}

// The piece's first box in file order, or null; replace keeps this one and rewrites it.
const Box *first(const std::vector<Box> &boxes, Piece piece)
{
    for (const Box &box : boxes) {
        if (box.piece == piece)
            return &box;
    }
    return nullptr;
}

QByteArray uuidBox(const std::array<std::uint8_t, uuidSize> &uuid, const QByteArray &data)
{
    // The length counts the 8-byte header and the 16-byte uuid: 100 data bytes give a length of
    // 124, written big-endian in four bytes.
    const auto length = std::uint32_t(8 + uuidSize + std::size_t(data.size()));
    QByteArray box;
    for (int shift = 24; shift >= 0; shift -= 8)
        box.append(char((length >> shift) & 0xff));
    box.append("uuid", 4).append(reinterpret_cast<const char *>(uuid.data()), qsizetype(uuidSize));
    return box.append(data);
}

// What the library writes of the metadata the write names: the Exif box's
// block, empty where it writes none; the XMP's whole box, empty where none.
struct LibraryPieces
{
    QByteArray exif;
    QByteArray xmpBox;
};

LibraryPieces piecesOfRebuild(std::span<const std::uint8_t> rebuilt, const std::vector<Box> &boxes)
{
    LibraryPieces pieces;
    // Both stretches come from the rebuilt file's own first boxes; the Exif leaves out the box
    // header and uuid, while the XMP keeps its whole box.
    if (const Box *exif = first(boxes, Piece::Exif))
        pieces.exif = edits::stretchOf(rebuilt, exif->data + uuidSize, exif->end);
    if (const Box *xmp = first(boxes, Piece::Xmp))
        pieces.xmpBox = edits::stretchOf(rebuilt, xmp->at, xmp->end);
    return pieces;
}

// The pieces as the library's writer of a JPEG 2000 encodes them from the
// edited metadata: the Exif anew, little-endian; the XMP packet as the write
// gives it, else laid out as the format's.
LibraryPieces piecesEncoded(const Exiv2::Image &image, std::uint16_t xmpLayout)
{
    LibraryPieces pieces;
    pieces.exif = edits::encodedExif(image, Exiv2::littleEndian);
    const std::string packet = edits::encodedXmpPacket(image, xmpLayout);
    // With no packet, xmpBox stays empty, which replace reads as taking every XMP box out.
    if (!packet.empty())
        pieces.xmpBox = uuidBox(xmpUuid, QByteArray(packet.data(), qsizetype(packet.size())));
    return pieces;
}

} // namespace

std::optional<edits::Splices> jp2EditedInPlace(const edits::ContainerEdit &edit, std::uint16_t xmpLayout)
{
    const std::optional<std::vector<Box>> original = boxesOf(edit.original);
    const Box *header = original ? first(*original, Piece::Header) : nullptr;
    // A file whose boxes do not read to the end, or that has no header box to place new boxes
    // after, is not edited in place.
    if (!original || !header)
        return std::nullopt;
    // The pieces are encoded from the edited metadata, or taken from the
    // library's rebuild.
    LibraryPieces pieces;
    // With the edited metadata at hand, the pieces are encoded here; otherwise the library's
    // rebuilt file is walked, and a rebuild whose boxes do not read gives none.
    if (edit.metadata) {
        pieces = piecesEncoded(*edit.metadata, xmpLayout);
    } else {
        const std::optional<std::vector<Box>> rebuilt = boxesOf(edit.rebuilt);
        if (!rebuilt)
            return std::nullopt;
        pieces = piecesOfRebuild(edit.rebuilt, *rebuilt);
    }
    edits::Splices splices(edit.original.size());
    // A piece's first box made the new one, the others taken out.
    const auto replace = [&](Piece piece, const std::optional<QByteArray> &now) {
        const Box *was = first(*original, piece);
        // A new box equal byte for byte to the first old one leaves every box of that piece as it
        // stands.
        if (now && was && *now == edits::stretchOf(edit.original, was->at, was->end))
            return true;
        // With no old box of the piece, a non-empty new box is inserted right after the header
        // box.
        if (now && !now->isEmpty() && !was && !splices.add(header->end, 0, *now))
            return false;
        // Otherwise the first old box takes the new bytes and every later one is removed, so two
        // Exif boxes become one; an empty new piece removes them all. Any splice that cannot be
        // added makes the edit give none.
        for (const Box &box : *original) {
            if (box.piece == piece
                && !splices.add(box.at, box.end - box.at, &box == was && now ? *now : QByteArray()))
                return false;
        }
        return true;
    };
    const auto take = [&](Piece piece) {
        for (const Box &box : *original) {
            if (box.piece == piece && !splices.add(box.at, box.end - box.at, QByteArray()))
                return false;
        }
        return true;
    };
    const auto dataOf = [&](const Box &box) {
        return edit.original.subspan(box.data + uuidSize, box.end - box.data - uuidSize);
    };
    const auto bringInStep = [&](const Box *iptcBox) {
        // The IPTC as it stood in the main box, or an empty set where there was none; where the
        // main box does not read, the further copies are left untouched.
        const std::optional<Exiv2::IptcData> before
            = iptcBox ? iptcOf(dataOf(*iptcBox)) : std::optional(Exiv2::IptcData());
        for (const Box &box : *original) {
            if (box.piece != Piece::FurtherIptc || !before)
                continue;
            const std::optional<QByteArray> stepped = iptcCopyInStep(dataOf(box), *before, *edit.iptc->now);
            // Each further IPTC box is stepped from the old IPTC to the new one and rewritten only
            // where the step gives bytes that differ from the box's data.
            if (stepped && *stepped != edits::stretchOf(dataOf(box), 0, dataOf(box).size())
                && !splices.add(box.at, box.end - box.at, uuidBox(furtherIptcUuid, *stepped)))
                return false;
        }
        return true;
    };
    if (edit.exifNamed) {
        const auto blockOf = [](std::span<const std::uint8_t> file, const Box *box) {
            return box ? file.subspan(box->data + uuidSize, box->end - box->data - uuidSize)
                       : std::span<const std::uint8_t>();
        };
        // The block is edited from the original's first Exif block (empty where there is none) and
        // the library's Exif.
        const std::optional<QByteArray> block
            = editedExifBlock({ blockOf(edit.original, first(*original, Piece::Exif)),
                std::span(reinterpret_cast<const std::uint8_t *>(pieces.exif.constData()),
                    std::size_t(pieces.exif.size())),
                std::numeric_limits<std::uint32_t>::max() - 32, edit.exifInPlace });
        // An empty block takes every Exif box out; a block that cannot be edited gives no splices
        // at all.
        if (!block || !replace(Piece::Exif, block->isEmpty() ? QByteArray() : uuidBox(exifUuid, *block)))
            return std::nullopt;
    }
    // The XMP is replaced only when the write names it, with the whole box as encoded or rebuilt.
    if (edit.xmpNamed && !replace(Piece::Xmp, pieces.xmpBox))
        return std::nullopt;
    if (edit.iptc) {
        const Box *was = first(*original, Piece::Iptc);
        std::vector<std::span<const std::uint8_t>> streams;
        // Only the first IPTC box's datasets are edited where they stand; replace removes any
        // later IPTC box.
        if (was)
            streams.push_back(edit.original.subspan(was->data + uuidSize, was->end - was->data - uuidSize));
        const std::optional<std::vector<QByteArray>> iptc
            = iptcEditedInPlace(streams, *edit.iptc->asRead, *edit.iptc->now);
        if (!iptc)
            return std::nullopt;
        // The first edited stream stands for the IPTC, and an empty result takes its box out.
        const QByteArray data = iptc->empty() ? QByteArray() : iptc->front();
        if (!replace(Piece::Iptc, data.isEmpty() ? QByteArray() : uuidBox(iptcUuid, data)))
            return std::nullopt;
        // The further copy goes with the IPTC, and follows it where it held
        // what it held.
        if (edit.iptc->now->empty() ? !take(Piece::FurtherIptc) : !bringInStep(was))
            return std::nullopt;
    }
    // The further copy of the Exif goes with a clean of the Exif.
    if (edit.takeCameraSegments && !take(Piece::FurtherExif))
        return std::nullopt;
    return splices;
}

Jp2FurtherCopies jp2FurtherCopies(std::span<const std::uint8_t> file)
{
    Jp2FurtherCopies copies;
    const std::optional<std::vector<Box>> boxes = boxesOf(file);
    // A file whose boxes do not read reports no further copies.
    for (const Box &box : boxes ? *boxes : std::vector<Box>()) {
        copies.exif = copies.exif || box.piece == Piece::FurtherExif;
        if (box.piece != Piece::FurtherIptc)
            continue;
        copies.iptc = true;
        // One further IPTC box that does not read as IPTC marks the file's further IPTC
        // unreadable, whatever the other boxes hold.
        copies.unreadableIptc = copies.unreadableIptc
            || !iptcOf(file.subspan(box.data + uuidSize, box.end - box.data - uuidSize));
    }
    return copies;
}

} // namespace engine::formats::jp2
