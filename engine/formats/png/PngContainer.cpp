// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/png/PngContainer.h"
#include "engine/formats/png/PngExif.h"
#include "engine/formats/png/PngInPlace.h"

#include "engine/formats/png/PngChunks.h"
#include "engine/formats/png/PngExifCopies.h"
#include "engine/formats/png/PngExifText.h"
#include "engine/formats/png/RawProfile.h"
#include "engine/walks/ByteCursor.h"

#include <exiv2/types.hpp>

#include <memory>
#include <string_view>
#include <vector>

namespace engine::formats::png {

using namespace engine::records::tiff;
using namespace engine::walks;

QString PngContainer::name(const QString &) const
{
    return QStringLiteral("PNG");
}

bool PngContainer::opens(std::span<const std::uint8_t> file) const
{
    // Only the first four signature bytes are compared.
    return ByteCursor(file).startsWith(std::string_view("\x89PNG", 4));
}

std::optional<edits::Splices> PngContainer::edit(const edits::ContainerEdit &edit) const
{
    return pngEditedInPlace(edit);
}

QByteArray PngContainer::withoutPicture(std::span<const std::uint8_t> file) const
{
    // Every chunk as it stands, but the picture's data: one empty chunk of
    // it stands for them all.
    constexpr std::size_t signature = 8;
    if (file.size() < signature)
        return {};
    QByteArray small(reinterpret_cast<const char *>(file.data()), qsizetype(signature));
    bool picture = false;
    // The first IDAT becomes one empty IDAT, and every later IDAT is left out.
    const bool whole = forEachPngChunk(file.data(), long(file.size()), [&](const PngChunk &chunk) {
        if (chunk.type == "IDAT") {
            if (!picture)
                small.append(pngChunkOf("IDAT", QByteArray()));
            picture = true;
            return;
        }
        // Other chunks are copied whole, from the length through the CRC.
        small.append(reinterpret_cast<const char *>(file.data() + chunk.at), qsizetype(chunk.end - chunk.at));
    });
    // The walk stops at IEND, so ending with an empty IEND shows the walk reached it; a file
    // without picture data gives nothing.
    if (!whole || !picture || !small.endsWith(pngChunkOf("IEND", QByteArray())))
        return {};
    return small;
}

void PngContainer::mendRebuild(edits::RebuiltBytes &rebuilt, const edits::RebuildMend &asked) const
{
    // The order matters: the texts and Exif chunk are finished on the rebuilt bytes first, and
    // then the two Exif copies are compared against the original.
    takeWhatOnlyOthersRead(rebuilt, asked);
    // The Exif in an eXIf chunk, and the texts in step with the edit.
    PngTextEdit edit = pngTextEditOf(asked.image, asked.asked, false);
    // The original's Description chunks are handed to finishedPng, which puts them back in place
    // of the library's own.
    edit.descriptions = pngTextChunks(asked.original.data(), long(asked.original.size()), "Description");
    rebuilt.mend(
        finishedPng(rebuilt.data(), rebuilt.size(), asked.image.exifData(), asked.image.byteOrder(), edit));
    rebuilt.mend(withTwoExifCopies(asked.original, rebuilt.bytes(), asked.image.exifData(), asked.asked));
}

edits::TextsFound PngContainer::textsFound(
    const Exiv2::Image &image, std::span<const std::uint8_t> file, const edits::WriteAsked &asked) const
{
    // Runs the same text edit as the rebuild but only collects what it would touch.
    return findPngTexts(file.data(), long(file.size()), pngTextEditOf(image, asked, false));
}

std::optional<ExifInFile> PngContainer::exifOf(std::span<const std::uint8_t> file) const
{
    std::optional<ExifInFile> found;
    std::optional<ExifInFile> fromText;
    forEachPngChunk(file.data(), long(file.size()), [&](const PngChunk &chunk) {
        // Only the first eXIf chunk counts; its data offset is the distance of its view from the
        // file's start.
        if (!found && chunk.type == "eXIf") {
            found = exifAt(file, std::size_t(chunk.data.data() - reinterpret_cast<const char *>(file.data())),
                chunk.data.size());
            return;
        }
        // Only the first text keyed exactly "Raw profile type exif" is decoded, and a later one is
        // skipped.
        if (fromText || !chunk.isText() || chunk.keyword() != "Raw profile type exif")
            return;
        const std::optional<QByteArray> text = pngChunkText(chunk);
        const std::optional<RawProfile> profile = text ? rawProfileOf(*text) : std::nullopt;
        if (!profile)
            return;
        // The decoded profile bytes are moved into a shared vector that the result holds in
        // decoded.
        auto bytes = std::make_shared<std::vector<Exiv2::byte>>(profile->bytes.begin(), profile->bytes.end());
        fromText = exifAt(*bytes, 0, bytes->size());
        if (fromText)
            fromText->decoded = std::move(bytes);
    });
    // Where the file holds both, the library reads the text (PngExifCopies).
    return fromText ? fromText : found;
}

void PngContainer::exifBytesChanged(std::span<std::uint8_t> file) const
{
    forEachPngChunk(file.data(), long(file.size()), [&](const PngChunk &chunk) {
        if (chunk.type != "eXIf")
            return;
        // Type and data start 4 bytes after the chunk's start, just past its length field.
        const QByteArray typeAndData(
            reinterpret_cast<const char *>(file.data()) + chunk.at + 4, qsizetype(4 + chunk.data.size()));
        // Rewrites each eXIf chunk's CRC in its last four bytes, big-endian, after its Exif bytes
        // were changed in place.
        Exiv2::ul2Data(file.data() + chunk.end - 4, pngChunkCrc(typeAndData), Exiv2::bigEndian);
    });
}

bool PngContainer::decoderMayRead(std::span<const std::uint8_t> file) const
{
    // Readable means the chunk walk itself succeeds; nothing is checked per chunk.
    return forEachPngChunk(file.data(), long(file.size()), [](const PngChunk &) {});
}

std::optional<std::string> PngContainer::cutShort(std::span<const std::uint8_t> file, WalkBudget &) const
{
    // The signature read, a chunk whose length runs past the file's end.
    std::string_view last;
    // Files under 8 bytes, and walks that succeed, give no reason; otherwise last names the last
    // whole chunk read.
    if (file.size() < 8
        || forEachPngChunk(file.data(), long(file.size()), [&](const PngChunk &chunk) { last = chunk.type; }))
        return std::nullopt;
    // The walk stops before the chunk that runs past: a picture's chunks
    // follow one another, so one after a picture's chunk is one too.
    return last == "IDAT" ? "the file is cut short: its picture runs past its end"
                          : "the file is cut short: its metadata runs past its end";
}

void PngContainer::readWhole(Exiv2::Image &image, std::span<const std::uint8_t> file) const
{
    // Whole Exif text is read directly only when the file does not hold the two Exif copies.
    if (!readTextOfTwoExifCopies(image, file))
        readWholeExifText(image, file);
}

QByteArray PngContainer::mendedForTheLibrary(std::span<const std::uint8_t> file) const
{
    return metadataWithExifTextStatedWhole(file);
}

} // namespace engine::formats::png
