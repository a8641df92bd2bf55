// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/png/PngExif.h"

#include "engine/records/iptc/CleanedResources.h"
#include "engine/records/iptc/IptcResources.h"

#include "engine/formats/png/PngTextCopies.h"
#include "engine/formats/png/RawProfile.h"
#include "engine/records/photoshop/PhotoshopResources.h"
#include "engine/records/xmp/XmpCopies.h"

#include <QStringList>

#include <algorithm>
#include <span>
#include <string_view>

namespace engine::formats::png {

using namespace engine::edits;
using namespace engine::records::iptc;
using namespace engine::records::photoshop;

namespace {

constexpr long signatureSize = 8;
constexpr std::string_view rawExifProfile = "Raw profile type exif";
constexpr std::string_view photoshopProfile = "Raw profile type 8bim";
constexpr std::string_view descriptionKeyword = "Description";

// Photoshop's resources that copy the Exif and the XMP.
constexpr uint16_t exifResources[] = { 0x0422, 0x0423 };
constexpr uint16_t xmpResource = 0x0424;

QByteArray exifChunk(const Exiv2::ExifData &exif, Exiv2::ByteOrder order)
{
    Exiv2::Blob tiff;
    // An unknown byte order is encoded as little-endian.
    Exiv2::ExifParser::encode(tiff, order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : order, exif);
    return pngChunkOf(
        "eXIf", QByteArray(reinterpret_cast<const char *>(tiff.data()), qsizetype(tiff.size())));
}

// What becomes of one chunk.
struct ChunkEdit
{
    // Keep copies the chunk's bytes as they stand, Drop leaves them out, and Replace writes
    // replacement in their place.
    enum class Fate { Keep, Drop, Replace } fate = Fate::Keep;
    QByteArray replacement;
};

// A Photoshop profile: its IPTC in step with the edit's, and what it holds
// that stays.
ChunkEdit profileEdit(const PngChunk &chunk, const PngTextEdit &edit, PngTexts &texts)
{
    // A profile that cannot be inflated, parsed as raw profile text or split into resources is
    // flagged in texts and kept as it stands.
    const std::optional<QByteArray> text = pngChunkText(chunk);
    const std::optional<RawProfile> profile = text ? rawProfileOf(*text) : std::nullopt;
    const std::span<const Exiv2::byte> block = profile
        ? std::span(reinterpret_cast<const Exiv2::byte *>(profile->bytes.constData()),
            std::size_t(profile->bytes.size()))
        : std::span<const Exiv2::byte>();
    const std::optional<std::vector<Resource>> resources = profile ? resourcesOf(block) : std::nullopt;
    if (!resources) {
        texts.unreadableProfile = true;
        return {};
    }
    const auto holds = [&](uint16_t id) {
        return std::any_of(
            resources->begin(), resources->end(), [id](const Resource &r) { return r.id == id; });
    };
    // These flags accumulate across every profile chunk seen in one walk.
    texts.profileHoldsXmp = texts.profileHoldsXmp || holds(xmpResource);
    texts.profileHoldsExif
        = texts.profileHoldsExif || std::any_of(std::begin(exifResources), std::end(exifResources), holds);
    // Null means the edit asks no IPTC change or that the IPTC resource could not be set.
    QByteArray inStep = edit.iptc ? withIptcResource(block, *resources, *edit.iptc) : QByteArray();
    // The resources that repeat a group the clear takes go with it.
    const QByteArray &stepped = inStep.isNull() ? profile->bytes : inStep;
    if (const std::optional<QByteArray> without
        = resourcesWithout(std::span(reinterpret_cast<const Exiv2::byte *>(stepped.constData()),
                               std::size_t(stepped.size())),
            resourcesTakenBy(edit.taken))) {
        inStep = *without;
        // Records in found those of the taken groups that this fixed mask lets through.
        texts.found |= edit.taken & ClearChoices { true, false, false, false, true, true };
    }
    // When no change was made, or the result is identical to the profile, the chunk is kept.
    if (inStep.isNull() || inStep == profile->bytes)
        return {};
    // When every resource is gone, the chunk is dropped rather than left holding an empty profile.
    if (inStep.isEmpty()) {
        texts.found.iptc = true;
        return { ChunkEdit::Fate::Drop, {} };
    }
    // The rebuilt profile keeps its name and its chunk's form; a chunk that cannot be made keeps
    // the old one and is flagged.
    const QByteArray replacement = pngChunkWithText(chunk, rawProfileText({ profile->name, inStep }));
    if (replacement.isNull()) {
        texts.unreadableProfile = true;
        return {};
    }
    texts.found.iptc = true;
    return { ChunkEdit::Fate::Replace, replacement };
}

constexpr std::string_view userCommentKey = "Exif.Photo.UserComment";

void noteOldValue(PngTexts &texts, std::string_view key)
{
    // Each key is recorded once, however many chunks note it.
    if (std::find(texts.oldValues.begin(), texts.oldValues.end(), key) == texts.oldValues.end())
        texts.oldValues.emplace_back(key);
}

// A comment text brought in step with the written comment, or taken with
// an emptied one.
ChunkEdit commentEdit(const PngChunk &chunk, const QString &comment, PngTexts &texts)
{
    // An emptied comment drops the text and notes that the user comment had an old value.
    if (comment.isEmpty()) {
        noteOldValue(texts, userCommentKey);
        return { ChunkEdit::Fate::Drop, {} };
    }
    const std::optional<QString> text = pngChunkString(chunk);
    // A text that already matches the comment is kept without being noted.
    if (text == comment)
        return {};
    noteOldValue(texts, userCommentKey);
    // A text that does not read, or a chunk that cannot be rebuilt, keeps the chunk, though it has
    // been noted.
    const QByteArray inStep = text ? pngChunkWithString(chunk, comment) : QByteArray();
    if (inStep.isNull())
        return {};
    return { ChunkEdit::Fate::Replace, inStep };
}

// The same text, or the same items of a list given as "Ada; Bob", or the
// same words and numbers in other stops and spaces, as another program
// gives a value with its line breaks as full stops.
bool sameText(const QString &a, const QString &b)
{
    const auto items = [](const QString &text) {
        // For example "Ada; Bob" and "Ada;Bob;" both give the list Ada, Bob.
        QStringList parts = text.split(u';');
        for (QString &part : parts)
            part = part.trimmed();
        parts.removeAll(QString());
        return parts;
    };
    const auto words = [](const QString &text) {
        // Keeps only letters and digits, so "Line one. Line two" and "Line one\nLine two" both
        // give "LineoneLinetwo".
        QString kept;
        for (const QChar c : text) {
            if (c.isLetterOrNumber())
                kept.append(c);
        }
        return kept;
    };
    return a.trimmed() == b.trimmed() || items(a) == items(b)
        || (!words(a).isEmpty() && words(a) == words(b));
}

// A text that repeats a written value in its own words: where it held what
// the value held, it follows it.
std::optional<ChunkEdit> inStepEdit(
    const PngChunk &chunk, std::string_view keyword, const PngTextEdit &edit, PngTexts &texts)
{
    const std::vector<TextInStep> &inStep = edit.write.inStep;
    const auto follows = std::find_if(inStep.begin(), inStep.end(), [&](const TextInStep &text) {
        // Description is skipped here when it stands for the comment, since commentEdit handles
        // it.
        return keyword == text.keyword && !(edit.descriptionIsComment && keyword == "Description");
    });
    if (follows == inStep.end())
        return std::nullopt;
    const std::optional<QString> text = pngChunkString(chunk);
    // One that does not read stays, and is told.
    if (!text) {
        noteOldValue(texts, follows->key);
        return ChunkEdit {};
    }
    // A text that differs from the value held is the user's own and stays; one already equal to
    // the new value also stays.
    if (!sameText(*text, follows->held) || text == follows->now)
        return ChunkEdit {};
    noteOldValue(texts, follows->key);
    if (edit.taken.exif)
        texts.found.exif = true;
    // A value that is no longer written takes its text with it.
    if (!follows->now)
        return ChunkEdit { ChunkEdit::Fate::Drop, {} };
    const QByteArray inStepChunk = pngChunkWithString(chunk, *follows->now);
    if (inStepChunk.isNull())
        return ChunkEdit {};
    return ChunkEdit { ChunkEdit::Fate::Replace, inStepChunk };
}

// What a write asks of the text chunk, if anything.
std::optional<ChunkEdit> writeEdit(
    const PngChunk &chunk, std::string_view keyword, const PngTextWrite &write, PngTexts &texts)
{
    // The comment takes precedence over the copies and in-step texts.
    if (write.comment && isCommentText(keyword))
        return commentEdit(chunk, *write.comment, texts);
    const auto copy = std::find_if(write.copies.begin(), write.copies.end(),
        [&](const TextCopy &c) { return isKeyword(keyword, c.keyword); });
    if (copy != write.copies.end()) {
        // The key is noted even when the copy is left in place.
        noteOldValue(texts, copy->key);
        // A copy that does not read stays, as the reader that shows it
        // finds it damaged too, and is told.
        if (!pngChunkText(chunk))
            return ChunkEdit {};
        return ChunkEdit { ChunkEdit::Fate::Drop, {} };
    }
    // With everything emptied, any converter copy goes, whether or not its value was written.
    if (write.everyCopy && isTextCopy(keyword))
        return ChunkEdit { ChunkEdit::Fate::Drop, {} };
    return std::nullopt;
}

ChunkEdit editOf(const PngChunk &chunk, const PngTextEdit &edit, PngTexts &texts)
{
    const std::string_view keyword = chunk.keyword();
    if (keyword.empty())
        return {};
    // A chunk whose keyword belongs to a group being cleared goes first, before any write is
    // considered.
    const ClearChoices taking = choicesTakingText(keyword, edit.descriptionIsComment) & edit.taken;
    if (taking.any()) {
        texts.found |= taking;
        return { ChunkEdit::Fate::Drop, {} };
    }
    // First match wins: writes, then in-step texts, then the Photoshop profile.
    if (const std::optional<ChunkEdit> written = writeEdit(chunk, keyword, edit.write, texts))
        return *written;
    if (const std::optional<ChunkEdit> followed = inStepEdit(chunk, keyword, edit, texts))
        return *followed;
    // The profile is examined only when IPTC, XMP or Exif changes.
    const bool profileMatters = edit.iptc || edit.taken.xmp || edit.taken.anyExif();
    if (profileMatters && isKeyword(keyword, photoshopProfile))
        return profileEdit(chunk, edit, texts);
    return {};
}

} // namespace

PngTextEdit pngTextEditOf(const Exiv2::Image &image, const edits::WriteAsked &asked, bool ofPgf)
{
    PngTextEdit edit { asked.taken, ofPgf, std::nullopt, {} };
    edit.write.comment = asked.comment;
    if (asked.iptc != edits::IptcContent::Kept)
        edit.iptc = image.iptcData();
    // A PGF edit carries only the clear, the comment and the IPTC, with no copies or in-step
    // texts.
    if (ofPgf)
        return edit;
    // A converter's copies of the written values and of their XMP copies
    // go, or with the rest emptied, all.
    edit.write.everyCopy = asked.emptied;
    const std::vector<std::string> &kept = asked.keptXmp;
    for (const std::string &key : asked.written) {
        for (const std::string &property : records::xmp::keyAndXmpCopies(key)) {
            // A property whose XMP is kept keeps its text copies too.
            if (std::find(kept.begin(), kept.end(), property) != kept.end())
                continue;
            for (std::string &keyword : textCopyKeywords(property))
                edit.write.copies.push_back({ std::move(keyword), key });
        }
    }
    // Copies of XMP that follows a written key also go, noted under that key.
    for (const auto &[property, key] : asked.followingXmp) {
        for (std::string &keyword : textCopyKeywords(property))
            edit.write.copies.push_back({ std::move(keyword), key });
    }
    edit.write.inStep = asked.textsInStep;
    return edit;
}

PngTexts findPngTexts(const Exiv2::byte *data, long size, const PngTextEdit &edit)
{
    PngTexts texts;
    // editOf runs only for what it records in texts; its chunk edits are discarded.
    forEachPngChunk(data, size, [&](const PngChunk &chunk) { editOf(chunk, edit, texts); });
    return texts;
}

QByteArray finishedPng(const Exiv2::byte *data, long size, const Exiv2::ExifData &exif,
    Exiv2::ByteOrder order, const PngTextEdit &edit)
{
    if (size < signatureSize)
        return QByteArray();
    const auto *text = reinterpret_cast<const char *>(data);
    QByteArray png(text, signatureSize);
    bool changed = false;
    bool exifDone = false;
    // Tracks the end of the last whole chunk so bytes the walk could not read are copied
    // afterwards.
    long copied = signatureSize;
    PngTexts texts;
    const auto add = [&](const PngChunk &chunk, const char *from) {
        const ChunkEdit chunkEdit = editOf(chunk, edit, texts);
        changed = changed || chunkEdit.fate != ChunkEdit::Fate::Keep;
        if (chunkEdit.fate == ChunkEdit::Fate::Keep)
            png.append(from + chunk.at, chunk.end - chunk.at);
        else if (chunkEdit.fate == ChunkEdit::Fate::Replace)
            png.append(chunkEdit.replacement);
    };
    const bool whole = forEachPngChunk(data, size, [&](const PngChunk &chunk) {
        copied = chunk.end;
        // Only the first raw Exif profile is replaced by an eXIf chunk; a later one goes through
        // the normal edit.
        if (!exifDone && chunk.keyword() == rawExifProfile) {
            png.append(exifChunk(exif, order));
            exifDone = changed = true;
            return;
        }
        // With descriptions given, every Description in the rebuild is dropped here; an empty list
        // drops them without putting any back.
        if (edit.descriptions && chunk.keyword() == descriptionKeyword) {
            changed = true;
            return;
        }
        add(chunk, text);
        if (chunk.type == "IHDR" && edit.descriptions && !edit.descriptions->empty()) {
            // The original's descriptions, where the library puts its own.
            QByteArray held(text, signatureSize);
            for (const QByteArray &description : *edit.descriptions)
                held.append(description);
            forEachPngChunk(reinterpret_cast<const Exiv2::byte *>(held.constData()), long(held.size()),
                [&](const PngChunk &description) { add(description, held.constData()); });
            changed = true;
        }
    });
    // Bytes the walk could not take as chunks stay as they are.
    png.append(text + copied, size - copied);
    // Null when the walk failed or nothing changed, which tells the caller to leave the rebuild
    // alone.
    return whole && changed ? png : QByteArray();
}

std::vector<QByteArray> pngTextChunks(const Exiv2::byte *data, long size, std::string_view keyword)
{
    std::vector<QByteArray> chunks;
    forEachPngChunk(data, size, [&](const PngChunk &chunk) {
        // The keyword is matched case-sensitively, and each match is copied whole, from its length
        // through its CRC.
        if (chunk.keyword() == keyword)
            chunks.emplace_back(
                reinterpret_cast<const char *>(data) + chunk.at, qsizetype(chunk.end - chunk.at));
    });
    return chunks;
}

} // namespace engine::formats::png
