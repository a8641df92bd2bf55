// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/check/FileLayout.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace engine::check {

namespace {

using Kind = FilePart::Kind;

constexpr std::string_view extendedXmpHeader("http://ns.adobe.com/xmp/extension/\0", 35);

// The segments cameras keep their own data in, beside the Exif, which go
// with it as a maker note does: a Canon CIFF heap in APP0, a Casio QVCI
// block in APP1, a Kodak's FlashPix extensions in APP2, a phone's camera attributes in APP7, a GoPro's
// settings and serial number in APP6, a Ricoh's notes in APP5, older cameras' text of their settings in
// APP12.
bool isCameraSegment(std::uint8_t marker, ByteView payload)
{
    switch (marker) {
    case 0xe0:
        return payload.holds(std::string_view("II\x1a\0\0\0HEAPJPGM", 14))
            || payload.holds(std::string_view("MM\0\0\0\x1aHEAPJPGM", 14));
    case 0xe1:
        return payload.holds(std::string_view("QVCI\0", 5));
    case 0xe2:
        return payload.holds(std::string_view("FPXR\0", 5));
    case 0xe5:
        return payload.holds(std::string_view("RMETA\0", 6));
    case 0xe6:
        return payload.holds(std::string_view("GoPro\0", 6));
    case 0xe7:
        return payload.holds(std::string_view("\x1aQualcomm Camera Attributes", 27));
    case 0xec: {
        const ByteSpan head = payload.all().first(std::min<std::size_t>(payload.all().size(), 64));
        constexpr std::string_view pictureInfo("[picture info]");
        return std::search(head.begin(), head.end(), pictureInfo.begin(), pictureInfo.end()) != head.end();
    }
    default:
        return false;
    }
}

bool isFrameHeader(std::uint8_t marker)
{
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// A multi-picture index: the offsets of its entries, which count from its
// own TIFF header, change where the write moves it; the pictures they name
// must stay.
void readMultiPicture(ByteSpan file, ByteView segment, FilePart &part, ReadBudget &budget)
{
    constexpr std::uint64_t header = 8; // marker, length, "MPF\0"
    constexpr std::uint16_t entriesTag = 0xb002;
    const std::optional<ByteView> tiff = segment.from(header);
    if (!tiff || !(tiff->holds("II*\0") || tiff->holds("MM\0*")))
        return;
    const Order order = tiff->holds("II") ? Order::Little : Order::Big;
    const std::optional<std::uint32_t> first = tiff->u32(4, order);
    const std::optional<std::uint16_t> count = first ? tiff->u16(*first, order) : std::nullopt;
    if (!count || !budget.spend(12u * *count))
        return;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const std::uint64_t entry = *first + 2 + 12 * std::uint64_t(i);
        if (tiff->u16(entry, order) != entriesTag)
            continue;
        const std::optional<std::uint32_t> bytes = tiff->u32(entry + 4, order);
        const std::optional<std::uint32_t> at = tiff->u32(entry + 8, order);
        if (!bytes || !at || *bytes <= 4 || !tiff->span(*at, *bytes) || !budget.spend(*bytes))
            return;
        const std::uint64_t tiffInFile = offsetIn(file, tiff->all());
        for (std::uint64_t e = *at; e + 16 <= std::uint64_t(*at) + *bytes; e += 16) {
            const std::optional<std::uint32_t> size = tiff->u32(e + 4, order);
            const std::optional<std::uint32_t> offset = tiff->u32(e + 8, order);
            part.masked.emplace_back(header + e + 8, 4);
            if (!size || !offset || *offset == 0)
                continue;
            // Each picture found is compared by its bytes.
            const std::optional<ByteSpan> picture = ByteView(file).span(tiffInFile + *offset, *size);
            if (picture && !budget.spend(picture->size()))
                return;
            part.named.push_back(picture);
        }
        return;
    }
}

// An AXS trailer that ends the part after a JPEG's picture, where another
// program keeps its IPTC and notes: its footer ("AXS!", or "AXS*" in
// little-endian order) gives where it begins, and its header (the same
// mark, a version, a count, four bytes) each entry's name, size and
// offset, both from the file's start. Where it reads whole, its entries
// apart, those offsets are the part's to move.
void readAxsTrailer(FilePart &part, ReadBudget &budget)
{
    constexpr std::uint64_t footerSize = 12;
    constexpr std::uint64_t headerSize = 12;
    constexpr std::uint64_t entrySize = 12;
    const ByteView bytes(part.bytes);
    if (bytes.size() < headerSize + footerSize)
        return;
    const std::uint64_t footer = bytes.size() - footerSize;
    const bool big = bytes.holds("AXS!", footer);
    if (!big && !bytes.holds("AXS*", footer))
        return;
    const Order order = big ? Order::Big : Order::Little;
    const std::uint32_t recorded = *bytes.u32(footer + 4, order);
    if (recorded < part.startInFile || recorded - part.startInFile > footer - headerSize)
        return;
    const std::uint64_t start = recorded - part.startInFile;
    const std::optional<std::uint16_t> count = bytes.u16(start + 6, order);
    if (!bytes.holds(big ? "AXS!" : "AXS*", start) || !count || !budget.spend(entrySize * *count))
        return;
    const std::uint64_t entries = start + headerSize;
    const std::uint64_t data = entries + entrySize * *count;
    if (data > footer)
        return;
    std::vector<std::pair<std::uint64_t, Order>> offsets { { footer + 4, order } };
    Stretches stored;
    for (std::uint64_t entry = entries; entry < data; entry += entrySize) {
        const std::uint32_t size = *bytes.u32(entry + 4, order);
        const std::uint32_t offset = *bytes.u32(entry + 8, order);
        if (offset < part.startInFile || offset - part.startInFile < data
            || std::uint64_t(offset) - part.startInFile + size > footer)
            return;
        offsets.emplace_back(entry + 8, order);
        stored.emplace_back(offset, size);
    }
    // Entries whose data overlap are no writer's layout: the trailer is
    // compared byte for byte.
    std::sort(stored.begin(), stored.end());
    for (std::size_t i = 1; i < stored.size(); ++i) {
        if (stored[i].first < stored[i - 1].first + stored[i - 1].second)
            return;
    }
    part.fileOffsets = std::move(offsets);
    part.masked.reserve(part.fileOffsets.size());
    for (const auto &[at, _] : part.fileOffsets)
        part.masked.emplace_back(at, 4);
}

void addPart(FileLayout &layout, Kind kind, std::string name, ByteSpan bytes)
{
    layout.parts.push_back({ kind, std::move(name), bytes });
}

// A colour profile cut into APP2 segments, each numbered, joined again.
struct ProfilePieces
{
    std::vector<std::pair<std::uint8_t, ByteSpan>> pieces;

    void add(ByteView payload)
    {
        constexpr std::uint64_t header = 14; // "ICC_PROFILE\0", its number, their count
        if (const std::optional<ByteView> data = payload.from(header))
            pieces.emplace_back(*payload.u8(header - 2), data->all());
    }
    void addTo(FileLayout &layout)
    {
        if (pieces.empty())
            return;
        std::stable_sort(
            pieces.begin(), pieces.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        std::vector<Byte> profile;
        for (const auto &[number, data] : pieces)
            profile.insert(profile.end(), data.begin(), data.end());
        layout.parts.push_back(decodedPart(Kind::Profile, "its colour profile", std::move(profile)));
    }
};

// The Exif as readers take it: a long one some writers split over several
// APP1 segments, each after the first opening with the Exif header but no
// TIFF header of its own, which readers join to the one straight before.
struct ExifPieces
{
    // Whether the segment just read was the Exif's, which the next may go
    // on with.
    bool following = false;
    std::vector<Byte> joined;

    void join(ByteView first, ByteView rest, ReadBudget &budget)
    {
        if (!budget.spend((joined.empty() ? first.size() : 0) + rest.size()))
            return;
        if (joined.empty())
            joined.assign(first.all().begin(), first.all().end());
        joined.insert(joined.end(), rest.all().begin(), rest.all().end());
    }
    void addTo(FileLayout &layout)
    {
        if (joined.empty())
            return;
        auto whole = std::make_shared<const std::vector<Byte>>(std::move(joined));
        // Its values lie in the joined bytes alone.
        layout.exif = ExifPlace { ByteView(ByteSpan(*whole)), std::nullopt, true, whole };
    }
};

void readSegmentsFrom(ByteSpan file, std::uint64_t at, FileLayout &layout, ReadBudget &budget,
    ProfilePieces &profile, ExifPieces &exif)
{
    const ByteView bytes(file);
    while (at < bytes.size()) {
        if (!budget.spend(16))
            return;
        if (bytes.u8(at) != 0xff) {
            addPart(layout, Kind::Kept, "data that stands outside its metadata",
                *bytes.span(at, bytes.size() - at));
            return;
        }
        while (bytes.u8(at) == 0xff)
            ++at;
        // Fill bytes before a marker are no part of its segment.
        const std::uint64_t start = at - 1;
        const std::optional<std::uint8_t> marker = bytes.u8(at++);
        if (!marker)
            return;
        if (*marker == 0xd8 || (*marker >= 0xd0 && *marker <= 0xd7))
            continue;
        if (*marker == 0xda || *marker == 0xd9) {
            addPart(layout, Kind::Kept, "its picture", *bytes.span(start, bytes.size() - start));
            layout.parts.back().startInFile = start;
            readAxsTrailer(layout.parts.back(), budget);
            return;
        }
        const std::optional<std::uint16_t> length = bytes.u16(at, Order::Big);
        const std::optional<ByteView> segment
            = length && *length >= 2 ? bytes.view(start, at - start + *length) : std::nullopt;
        if (!segment) {
            layout.unreadable = "the file is damaged: a part of it runs past the file's end";
            return;
        }
        const ByteView payload = *segment->from(at - start + 2);
        at = offsetIn(file, segment->all()) + segment->size();
        const bool following = std::exchange(exif.following, false);
        if (*marker == 0xe1 && payload.holds(exifHeader) && !layout.exif) {
            const ByteView tiff = *payload.from(exifHeader.size());
            layout.exif = ExifPlace { tiff, offsetIn(file, tiff.all()), true };
            exif.following = true;
        } else if (*marker == 0xe1 && payload.holds(exifHeader) && following
            && !isTiffHeader(*payload.from(exifHeader.size()))) {
            exif.join(layout.exif->tiff, *payload.from(exifHeader.size()), budget);
            exif.following = true;
        } else if (*marker == 0xe1 && payload.holds(exifHeader)) {
            // Readers show a further copy beside the first; one without a
            // header of its own apart from the Exif they read as damaged.
            // Either goes with a clean of the Exif, as a camera's own segment
            // does.
            const bool copy = isTiffHeader(*payload.from(exifHeader.size()));
            addPart(layout, Kind::Camera,
                copy ? "a further copy of its Exif" : "the rest of its Exif, stored apart", segment->all());
        } else if (*marker == 0xe1 && (xmpHeaderSize(payload) || payload.holds(extendedXmpHeader))) {
            addPart(layout, Kind::Xmp, "its XMP", segment->all());
        } else if (*marker == 0xe1 && payload.holds(std::string_view("FLIR\0", 5))) {
            addPart(layout, Kind::Thermal, "its thermal camera's records", segment->all());
        } else if (isCameraSegment(*marker, payload)) {
            addPart(layout, Kind::Camera, "the camera's own data beside its Exif", segment->all());
        } else if (*marker == 0xe0 && payload.holds(std::string_view("JFIF\0", 5))) {
            const std::optional<std::uint8_t> unit = payload.u8(7);
            const std::optional<std::uint16_t> x = payload.u16(8, Order::Big);
            const std::optional<std::uint16_t> y = payload.u16(10, Order::Big);
            if (unit && x && y && !layout.jfif)
                layout.jfif = FileLayout::Density { *unit, *x, *y };
            addPart(layout, Kind::Kept, "its JFIF header", segment->all());
        } else if (*marker == 0xe2 && payload.holds(std::string_view("MPF\0", 4))) {
            addPart(layout, Kind::Kept, "its index of further pictures", segment->all());
            readMultiPicture(file, *segment, layout.parts.back(), budget);
        } else if (*marker == 0xed && payload.holds(std::string_view("Photoshop 3.0\0", 14))) {
            addPart(layout, Kind::Iptc, "its IPTC", segment->all());
        } else if (*marker == 0xfe) {
            // Readers end a comment at its first zero, which some writers add.
            ByteSpan text = payload.all();
            while (!text.empty() && text.back() == 0)
                text = text.first(text.size() - 1);
            addPart(layout, Kind::Comment, "its comment", text);
        } else if (*marker == 0xe2 && payload.holds(std::string_view("ICC_PROFILE\0", 12))) {
            profile.add(payload);
        } else if (*marker >= 0xe0 && *marker <= 0xef) {
            addPart(layout, Kind::Kept, "data another program keeps in it", segment->all());
        } else {
            if (isFrameHeader(*marker)) {
                const std::optional<std::uint16_t> height = payload.u16(1, Order::Big);
                const std::optional<std::uint16_t> width = payload.u16(3, Order::Big);
                if (height && width && !layout.pictureSize)
                    layout.pictureSize = std::pair<std::uint32_t, std::uint32_t>(*width, *height);
            }
            addPart(layout, Kind::Kept, "its picture's header", segment->all());
        }
    }
}

// The segments of a JPEG or an Exiv2 sidecar from at on; a JPEG's picture
// and all that follows it are one part.
void readSegments(ByteSpan file, std::uint64_t at, FileLayout &layout, ReadBudget &budget)
{
    ProfilePieces profile;
    ExifPieces exif;
    readSegmentsFrom(file, at, layout, budget, profile, exif);
    profile.addTo(layout);
    exif.addTo(layout);
    markThermalPosition(layout, budget);
}

} // namespace

bool isTiffHeader(ByteView bytes)
{
    return bytes.holds("II*\0") || bytes.holds("MM\0*") || bytes.holds("IIRO") || bytes.holds("IIRS")
        || bytes.holds("MMOR");
}

FilePart decodedPart(FilePart::Kind kind, std::string name, std::vector<Byte> bytes)
{
    auto decoded = std::make_shared<const std::vector<Byte>>(std::move(bytes));
    return { kind, std::move(name), ByteSpan(*decoded), {}, {}, decoded };
}

std::uint64_t xmpHeaderSize(ByteView payload)
{
    constexpr std::string_view header("http://ns.adobe.com/xap/1.0/\0", 29);
    // Some converters put a space before the zero, which readers accept.
    constexpr std::string_view spaced("http://ns.adobe.com/xap/1.0/ \0", 30);
    return payload.holds(header) ? header.size() : payload.holds(spaced) ? spaced.size() : 0;
}

ByteView withoutExifHeader(ByteView bytes)
{
    return bytes.holds(exifHeader) ? *bytes.from(exifHeader.size()) : bytes;
}

FileLayout layoutOf(ByteSpan file, ReadBudget &budget)
{
    FileLayout layout;
    const ByteView bytes(file);
    if (bytes.holds("\xff\xd8")) {
        layout.format = Format::Jpeg;
        readSegments(file, 2, layout, budget);
    } else if (bytes.holds("\xff\x01"
                           "Exiv2")) {
        layout.format = Format::Exv;
        readSegments(file, 7, layout, budget);
        if (layout.exif)
            layout.exif->sidecar = true;
    } else if (isTiffHeader(bytes)) {
        layout.format = Format::Tiff;
        layout.exif = ExifPlace { bytes, 0, false };
    } else if (bytes.holds("\x89PNG\r\n\x1a\n")) {
        layout.format = Format::Png;
        readPng(bytes, layout, budget);
    } else if (bytes.holds("RIFF") && bytes.holds("WEBP", 8)) {
        layout.format = Format::WebP;
        readWebP(bytes, layout, budget);
    } else if (bytes.holds("8BPS")) {
        layout.format = Format::Psd;
        readPsd(bytes, layout, budget);
    } else if (bytes.holds(std::string_view("\0\0\0\x0cjP  \r\n\x87\n", 12))) {
        layout.format = Format::Jpeg2000;
        readJpeg2000(bytes, layout, budget);
    } else if (bytes.holds("PGF")) {
        layout.format = Format::Pgf;
        readPgf(bytes, layout, budget);
    } else {
        layout.unreadable = "files of its kind cannot be checked after a write, so it is not written";
    }
    if (budget.spent())
        layout.unreadable
            = "its structure repeats itself more than any file of its size would, so it cannot be read whole";
    return layout;
}

} // namespace engine::check
