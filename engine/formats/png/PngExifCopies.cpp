// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/png/PngExifCopies.h"

#include "engine/formats/png/PngChunks.h"
#include "engine/formats/png/RawProfile.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace engine::formats::png {

namespace {

// The six-byte prefix some writers put before the TIFF structure. Each copy's TIFF bytes are kept
// without it, so the text's and the eXIf chunk's structures can be decoded and swapped alike.
const QByteArray exifHeader("Exif\0\0", 6);

// A copy of the Exif: its chunk, and its TIFF structure; a text's profile.
struct ExifCopy
{
    PngChunk chunk;
    QByteArray tiff;
    // Set only for a text copy. Its absence is what makes chunkHolding write the copy back as an
    // eXIf chunk rather than as a text.
    std::optional<RawProfile> profile;
};

bool isExifText(const PngChunk &chunk)
{
    return chunk.isText()
        && (chunk.keyword() == "Raw profile type exif" || chunk.keyword() == "Raw profile type APP1");
}

// The first Exif text and the first eXIf chunk, where the file holds both
// and each reads; whether the text comes first.
struct TwoCopies
{
    ExifCopy text;
    ExifCopy chunkOfItsOwn;
    bool textFirst = false;
};

// One pass that keeps the first eXIf chunk and the first Exif text that reads as a raw profile.
// Both must be found, or the file is treated as holding one copy.
std::optional<TwoCopies> twoCopiesOf(std::span<const Exiv2::byte> file)
{
    std::optional<ExifCopy> text;
    std::optional<ExifCopy> chunkOfItsOwn;
    bool textFirst = false;
    forEachPngChunk(file.data(), long(file.size()), [&](const PngChunk &chunk) {
        if (chunk.type == "eXIf" && !chunkOfItsOwn) {
            QByteArray tiff(chunk.data.data(), qsizetype(chunk.data.size()));
            if (tiff.startsWith(exifHeader))
                tiff.remove(0, exifHeader.size());
            chunkOfItsOwn = ExifCopy { chunk, tiff, std::nullopt };
            // Fixed when the first eXIf chunk is met: true only if a readable text was already
            // taken. For chunks text, eXIf, text it is true, and the rebuild puts the text first.
            textFirst = text.has_value();
        } else if (isExifText(chunk) && !text) {
            const std::optional<QByteArray> read = pngChunkText(chunk);
            std::optional<RawProfile> profile = read ? rawProfileOf(*read) : std::nullopt;
            // Leaving the callback skips only this chunk, so a later Exif text that reads can
            // still become the copy.
            if (!profile)
                return;
            QByteArray tiff = profile->bytes;
            if (tiff.startsWith(exifHeader))
                tiff.remove(0, exifHeader.size());
            text = ExifCopy { chunk, tiff, std::move(profile) };
        }
    });
    if (!text || !chunkOfItsOwn)
        return std::nullopt;
    return TwoCopies { *text, *chunkOfItsOwn, textFirst };
}

Exiv2::ByteOrder decoded(Exiv2::ExifData &exif, const QByteArray &tiff)
{
    return Exiv2::ExifParser::decode(
        exif, reinterpret_cast<const Exiv2::byte *>(tiff.constData()), uint32_t(tiff.size()));
}

// The copy's TIFF structure with the values the write set or removed, and
// those a clean took from the first copy, as the edited Exif holds them;
// every other value as it stood.
QByteArray inStep(const QByteArray &tiff, const Exiv2::ExifData &was, const Exiv2::ExifData &edited,
    const edits::WriteAsked &asked)
{
    Exiv2::ExifData copy;
    const Exiv2::ByteOrder order = decoded(copy, tiff);
    bool changed = false;
    // Walks the eXIf copy's own values. A value goes when a clean's choice takes it, or when the
    // edited Exif lacks it and the write named it or the text copy held it. For example,
    // Exif.Image.Artist held by the text and removed by the write also leaves this copy. A value
    // only this copy holds, and the write did not name, stays.
    for (auto datum = copy.begin(); datum != copy.end();) {
        const std::string key = datum->key();
        const bool written = asked.emptied
            || std::find(asked.written.begin(), asked.written.end(), key) != asked.written.end();
        const auto now = edited.findKey(Exiv2::ExifKey(key));
        const edits::ClearChoices &taken = asked.taken;
        const bool cleared = (taken.orientation && key == "Exif.Image.Orientation")
            || (taken.gps && datum->groupName() == "GPSInfo")
            || (taken.comment && key == "Exif.Photo.UserComment");
        if (cleared || (now == edited.end() && (written || was.findKey(Exiv2::ExifKey(key)) != was.end()))) {
            datum = copy.erase(datum);
            changed = true;
            continue;
        }
        // A named value is replaced by the edited one, and the two encodings are compared, so
        // rewriting an equal value does not count as a change.
        if (written && now != edited.end()) {
            Exiv2::DataBuf before(datum->size());
            datum->copy(before.pData_, order);
            datum->setValue(&now->value());
            Exiv2::DataBuf after(datum->size());
            datum->copy(after.pData_, order);
            changed = changed || before.size_ != after.size_
                || !std::equal(before.pData_, before.pData_ + before.size_, after.pData_);
        }
        ++datum;
    }
    // Returning the very same bytes lets withTwoExifCopies keep the original chunk untouched.
    if (!changed)
        return tiff;
    // The library writes the values into these bytes where they fit.
    QByteArray inPlace(tiff.constData(), tiff.size());
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(
        blob, reinterpret_cast<const Exiv2::byte *>(inPlace.data()), uint32_t(inPlace.size()), order, copy);
    // An empty blob means the values fitted, and inPlace now holds them; otherwise the blob is the
    // rebuilt structure.
    return blob.empty() ? inPlace
                        : QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
}

// The copy's chunk holding the TIFF structure in its form: an eXIf chunk,
// or a text of its profile.
QByteArray chunkHolding(const ExifCopy &copy, const QByteArray &tiff)
{
    if (!copy.profile)
        return pngChunkOf("eXIf", tiff);
    RawProfile profile = *copy.profile;
    // The prefix is kept only where the original profile carried it.
    profile.bytes = profile.bytes.startsWith(exifHeader) ? exifHeader + tiff : tiff;
    return pngChunkWithText(copy.chunk, rawProfileText(profile));
}

} // namespace

// Returns false and leaves the image's reading alone unless the file holds both copies and the
// text reads.
bool readTextOfTwoExifCopies(Exiv2::Image &image, std::span<const Exiv2::byte> file)
{
    const std::optional<TwoCopies> copies = twoCopiesOf(file);
    if (!copies)
        return false;
    image.exifData().clear();
    image.setByteOrder(decoded(image.exifData(), copies->text.tiff));
    return true;
}

QByteArray withTwoExifCopies(std::span<const Exiv2::byte> original, std::span<const Exiv2::byte> rebuilt,
    const Exiv2::ExifData &edited, const edits::WriteAsked &asked)
{
    const std::optional<TwoCopies> copies = twoCopiesOf(original);
    if (!copies)
        return QByteArray();
    // The first eXIf chunk in the rebuild is the library's one copy; both copies go in its place.
    std::optional<PngChunk> library;
    forEachPngChunk(rebuilt.data(), long(rebuilt.size()), [&](const PngChunk &chunk) {
        if (chunk.type == "eXIf" && !library)
            library = chunk;
    });
    if (!library)
        return QByteArray();
    QByteArray block(library->data.data(), qsizetype(library->data.size()));
    if (block.startsWith(exifHeader))
        block.remove(0, exifHeader.size());
    // The library's block was edited from the text's values, so it goes back into the text's form.
    const QByteArray text = chunkHolding(copies->text, block);
    if (text.isNull())
        return QByteArray();
    QByteArray chunkOfItsOwn;
    // A clean of the Exif leaves chunkOfItsOwn empty, so only the text stands at the splice.
    if (!asked.taken.exif) {
        const ExifCopy &other = copies->chunkOfItsOwn;
        Exiv2::ExifData was;
        // The text's values before the edit let inStep tell which values the write removed.
        decoded(was, copies->text.tiff);
        const QByteArray further = inStep(other.tiff, was, edited, asked);
        // Where nothing changed, the original chunk's bytes, header and checksum included, are
        // copied as they were.
        chunkOfItsOwn = further == other.tiff
            ? QByteArray(reinterpret_cast<const char *>(original.data()) + other.chunk.at,
                qsizetype(other.chunk.end - other.chunk.at))
            : chunkHolding(other, further);
        if (chunkOfItsOwn.isNull())
            return QByteArray();
    }
    const QByteArray chunks = copies->textFirst ? text + chunkOfItsOwn : chunkOfItsOwn + text;
    const char *data = reinterpret_cast<const char *>(rebuilt.data());
    // The rebuild's bytes up to the library's chunk, then the copies, then everything after that
    // chunk.
    return QByteArray(data, qsizetype(library->at)) + chunks
        + QByteArray(data + library->end, qsizetype(rebuilt.size()) - qsizetype(library->end));
}

} // namespace engine::formats::png
