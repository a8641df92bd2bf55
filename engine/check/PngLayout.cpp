// SPDX-License-Identifier: GPL-3.0-or-later
// A PNG's chunks, and the small PNG in which a PGF file's header keeps its
// metadata.
#include "engine/check/FileLayout.h"
#include "engine/check/GroupNames.h"
#include "engine/check/IptcReading.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace engine::check {

namespace {

using Kind = FilePart::Kind;

constexpr std::size_t pngSignature = 8;

int hexDigit(Byte c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// How far the length a raw profile states may be off its bytes, as other
// readers take them: a value or two a writer left out of its count.
constexpr std::uint64_t mostMiscounted = 64;

// A raw profile text: a new line, its name, its length in decimal, then
// its bytes in hexadecimal, lines apart. Readers take all the bytes its
// hexadecimal holds, where the length is a few bytes off.
std::optional<std::vector<Byte>> rawProfile(ByteSpan text)
{
    std::size_t at = 0;
    while (at < text.size() && text[at] == '\n')
        ++at;
    while (at < text.size() && text[at] != '\n')
        ++at;
    while (at < text.size() && std::isspace(text[at]))
        ++at;
    std::uint64_t length = 0;
    while (at < text.size() && std::isdigit(text[at]) && length <= text.size())
        length = length * 10 + std::uint64_t(text[at++] - '0');
    if (length == 0 || length > text.size() / 2 + mostMiscounted)
        return std::nullopt;
    std::vector<Byte> bytes;
    bytes.reserve(std::size_t(std::min<std::uint64_t>(length, (text.size() - at) / 2)));
    int high = -1;
    // Some writers end the text with a zero, as a C string.
    for (; at < text.size() && text[at] != 0; ++at) {
        const int digit = hexDigit(text[at]);
        if (digit < 0) {
            if (!std::isspace(text[at]))
                return std::nullopt;
            continue;
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(Byte(high << 4 | digit));
            high = -1;
        }
    }
    const std::uint64_t size = bytes.size();
    if (high >= 0 || (size > length ? size - length : length - size) > mostMiscounted)
        return std::nullopt;
    return bytes;
}

// A text chunk's keyword and its text, decoded: tEXt, zTXt and iTXt,
// compressed or not; none for the text where it cannot be read.
struct PngText
{
    std::string keyword;
    std::optional<std::vector<Byte>> text;
};

PngText pngText(std::string_view type, ByteView data, ReadBudget &budget)
{
    const auto zero = std::find(data.all().begin(), data.all().end(), Byte(0));
    PngText read { std::string(data.all().begin(), zero), std::nullopt };
    const std::uint64_t afterKeyword = read.keyword.size() + 1;
    if (afterKeyword > data.size())
        return read;
    if (type == "tEXt") {
        const ByteSpan text = *data.span(afterKeyword, data.size() - afterKeyword);
        read.text = std::vector<Byte>(text.begin(), text.end());
        return read;
    }
    if (type == "zTXt") {
        const std::optional<ByteSpan> compressed
            = data.span(afterKeyword + 1, data.size() - std::min(data.size(), afterKeyword + 1));
        read.text = compressed ? inflated(*compressed, budget) : std::nullopt;
        return read;
    }
    // iTXt: compression flag and method, then a language and a translated
    // keyword, each ended by a zero.
    const std::optional<std::uint8_t> compressedFlag = data.u8(afterKeyword);
    std::uint64_t at = afterKeyword + 2;
    int ended = 0;
    for (; ended < 2 && at < data.size(); ++at) {
        if (data.u8(at) == 0)
            ++ended;
    }
    const std::optional<ByteSpan> text = data.span(at, data.size() - std::min(data.size(), at));
    if (!compressedFlag || !text || ended < 2)
        return read;
    if (*compressedFlag)
        read.text = inflated(*text, budget);
    else
        read.text = std::vector<Byte>(text->begin(), text->end());
    return read;
}

} // namespace

std::optional<PngChunkText> pngChunkText(ByteView chunk, ReadBudget &budget)
{
    const std::optional<ByteView> data = chunk.size() >= 12 ? chunk.view(8, chunk.size() - 12) : std::nullopt;
    const std::string_view type(
        reinterpret_cast<const char *>(chunk.all().data()) + 4, chunk.size() >= 8 ? 4 : 0);
    if (!data || (type != "tEXt" && type != "zTXt" && type != "iTXt"))
        return std::nullopt;
    PngText read = pngText(type, *data, budget);
    return PngChunkText { std::move(read.keyword), type != "iTXt", std::move(read.text) };
}

namespace {

bool isKeyword(std::string_view keyword, std::string_view expected)
{
    return keyword.size() == expected.size()
        && std::equal(keyword.begin(), keyword.end(), expected.begin(),
            [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

std::optional<ExifPlace> profileExif(const std::vector<Byte> &text)
{
    const std::optional<std::vector<Byte>> bytes = rawProfile(text);
    if (!bytes)
        return std::nullopt;
    const ByteView view(*bytes);
    const std::size_t skip = view.holds(exifHeader) ? exifHeader.size() : 0;
    auto decoded = std::make_shared<std::vector<Byte>>(bytes->begin() + long(skip), bytes->end());
    return ExifPlace { ByteView(*decoded), std::nullopt, true, decoded };
}

// What a text holds, by its keyword: the XMP, the IPTC, the Photoshop
// resources (with a copy of the IPTC), a copy of the Exif, the comment
// (the library's under "Description", others' under "Comment"); every
// other text is one of its own, as is one of these that cannot be read.
void readText(std::string_view type, ByteView chunk, ByteView data, FileLayout &layout,
    std::optional<ExifPlace> &fromText, ReadBudget &budget)
{
    const PngText text = pngText(type, data, budget);
    const std::string &keyword = text.keyword;
    // A text of the metadata that cannot be read whole must stay as it
    // is, byte for byte, as any other text of its own.
    const auto asItIs = [&] {
        FilePart part { Kind::Text, "its PNG text \"" + keyword + "\"", chunk.all() };
        part.keyword = keyword;
        layout.parts.push_back(std::move(part));
    };
    const bool exifProfile = keyword == "Raw profile type exif" || keyword == "Raw profile type APP1";
    if (exifProfile && !fromText) {
        if (text.text)
            fromText = profileExif(*text.text);
        if (!fromText)
            asItIs();
        return;
    }
    if (keyword == "XML:com.adobe.xmp" || keyword == "Raw profile type xmp") {
        std::optional<std::vector<Byte>> packet = text.text;
        if (packet && keyword != "XML:com.adobe.xmp")
            packet = rawProfile(*packet);
        if (!packet)
            return asItIs();
        layout.parts.push_back(decodedPart(Kind::Xmp, "its XMP", std::move(*packet)));
        return;
    }
    if (keyword == "Raw profile type iptc" || keyword == "Raw profile type 8bim") {
        std::optional<std::vector<Byte>> profile = text.text ? rawProfile(*text.text) : std::nullopt;
        Datasets datasets;
        if (!profile
            || !(ByteView(*profile).holds("8BIM") ? photoshopResources(*profile, budget).has_value()
                                                  : readDatasets(*profile, datasets, budget)))
            return asItIs();
        FilePart part = decodedPart(Kind::Iptc, "its IPTC", std::move(*profile));
        part.keyword = keyword;
        layout.parts.push_back(std::move(part));
        return;
    }
    if ((isKeyword(keyword, "Comment") || keyword == "Description") && text.text) {
        // Readers end a comment at its first zero.
        std::vector<Byte> comment = *text.text;
        comment.erase(std::find(comment.begin(), comment.end(), Byte(0)), comment.end());
        // A PNG's "Description" is the description's text too, which the
        // library reads as its comment.
        const bool description = keyword == "Description";
        FilePart part = decodedPart(
            Kind::Comment, description ? "its description text" : "its comment", std::move(comment));
        if (description)
            part.keyword = keyword;
        layout.parts.push_back(std::move(part));
        return;
    }
    asItIs();
}

// Whether the chunk's check sum, over its type and data, holds.
bool soundChunk(ByteView chunk, ReadBudget &budget)
{
    const std::uint64_t covered = chunk.size() - 8;
    if (!budget.spend(covered))
        return false;
    uLong sum = crc32(0L, Z_NULL, 0);
    // A picture's chunk is read a window at a time, and counted, so that the
    // pages read go back to the file.
    for (std::uint64_t at = 4; at < 4 + covered;) {
        const std::size_t piece = std::size_t(std::min<std::uint64_t>(4 + covered - at, readWindow));
        const ByteSpan window = chunk.all().subspan(std::size_t(at), piece);
        sum = crc32(sum, window.data(), uInt(piece));
        pagesRead(window);
        at += piece;
    }
    return chunk.u32(chunk.size() - 4, Order::Big) == std::uint32_t(sum);
}

void readChunks(ByteView png, ByteSpan file, FileLayout &layout, ReadBudget &budget)
{
    std::optional<ExifPlace> fromText;
    std::uint64_t at = pngSignature;
    while (at < png.size()) {
        const std::optional<std::uint32_t> length = png.u32(at, Order::Big);
        const std::optional<ByteView> chunk
            = length ? png.view(at, 12 + std::uint64_t(*length)) : std::nullopt;
        if (!chunk || !budget.spend(16)) {
            layout.unreadable = "the file is damaged: a part of it runs past the file's end";
            return;
        }
        const std::string_view type(reinterpret_cast<const char *>(chunk->all().data()) + 4, 4);
        const ByteView data = *chunk->view(8, *length);
        at += chunk->size();
        // A chunk whose check sum does not hold is damaged: readers pass it
        // by or stop at it, so it is what it is, byte for byte.
        if (!soundChunk(*chunk, budget)) {
            FilePart part { Kind::Text, pngChunkWords(type), chunk->all() };
            part.keyword = std::string(type);
            layout.parts.push_back(std::move(part));
            continue;
        }
        if (type == "eXIf" && !layout.exif) {
            const ByteView tiff = withoutExifHeader(data);
            layout.exif = ExifPlace { tiff, offsetIn(file, tiff.all()), true };
            continue;
        }
        if (type == "iCCP") {
            // A name, a zero, the compression method, the profile.
            const auto name = std::find(data.all().begin(), data.all().end(), Byte(0));
            const std::uint64_t nameSize = std::uint64_t(name - data.all().begin());
            const std::optional<ByteSpan> compressed
                = data.span(nameSize + 2, data.size() - std::min(data.size(), nameSize + 2));
            std::optional<std::vector<Byte>> profile
                = compressed ? inflated(*compressed, budget) : std::nullopt;
            if (!profile) {
                layout.unreadable = "the file is damaged: its colour profile cannot be read";
                return;
            }
            profile->insert(profile->begin(), data.all().begin(), name);
            layout.parts.push_back(decodedPart(Kind::Profile, "its colour profile", std::move(*profile)));
            continue;
        }
        if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            readText(type, *chunk, data, layout, fromText, budget);
            continue;
        }
        layout.parts.push_back({ Kind::Kept,
            type == "eXIf" ? "a further copy of its Exif" : pngChunkWords(type), chunk->all() });
        if (type == "IEND")
            break;
    }
    // Readers show the Exif of a text and of an eXIf chunk both: each is
    // read whole, and compared with the original's of the same form.
    if (!layout.exif) {
        layout.exif = fromText;
    } else if (fromText) {
        layout.furtherExif.push_back(*layout.exif);
        layout.exif = fromText;
    }
}

} // namespace

std::optional<std::vector<Byte>> inflated(ByteSpan compressed, ReadBudget &budget)
{
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = const_cast<Byte *>(compressed.data());
    stream.avail_in = uInt(compressed.size());
    std::vector<Byte> out;
    Byte chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t got = sizeof chunk - stream.avail_out;
        if ((status != Z_OK && status != Z_STREAM_END) || !budget.spend(got)) {
            status = Z_DATA_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + got);
        if (got == 0 && status == Z_OK && stream.avail_in == 0)
            status = Z_DATA_ERROR;
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? std::optional<std::vector<Byte>>(std::move(out)) : std::nullopt;
}

void readPng(ByteView png, FileLayout &layout, ReadBudget &budget)
{
    readChunks(png, png.all(), layout, budget);
}

void readPgf(ByteView pgf, FileLayout &layout, ReadBudget &budget)
{
    // Its signature and version, the header's size, the header (whose
    // mode tells whether a colour table follows), then the user data up
    // to where the header's size says, then the picture.
    constexpr std::uint64_t preHeader = 8;
    constexpr std::uint64_t header = 16;
    constexpr std::uint64_t modeAt = preHeader + 12;
    constexpr std::uint8_t indexedMode = 2;
    constexpr std::uint64_t colourTable = 256 * 3;
    const std::optional<std::uint32_t> headerSize = pgf.u32(4, Order::Little);
    const std::optional<std::uint8_t> mode = pgf.u8(modeAt);
    const std::uint64_t userData = preHeader + header + (mode == indexedMode ? colourTable : 0);
    const std::uint64_t pictureAt = preHeader + std::uint64_t(headerSize.value_or(0));
    if (!headerSize || !mode || pictureAt < userData || pictureAt > pgf.size()) {
        layout.unreadable = "the file is damaged: its header cannot be read whole";
        return;
    }
    layout.parts.push_back({ Kind::Kept, "its PGF header", *pgf.span(0, 4) });
    layout.parts.push_back({ Kind::Kept, "its PGF header", *pgf.span(preHeader, userData - preHeader) });
    const ByteView metadata = *pgf.view(userData, pictureAt - userData);
    if (metadata.holds("\x89PNG\r\n\x1a\n")) {
        readChunks(metadata, pgf.all(), layout, budget);
    } else if (metadata.size() > 0) {
        layout.parts.push_back({ Kind::Kept, "its PGF metadata", metadata.all() });
    }
    layout.parts.push_back({ Kind::Kept, "its picture", *pgf.span(pictureAt, pgf.size() - pictureAt) });
}

} // namespace engine::check
