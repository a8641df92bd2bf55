// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/png/PngInPlace.h"

#include "engine/formats/png/PngChunks.h"
#include "engine/formats/png/PngIptcProfile.h"
#include "engine/records/exif/ExifBlockEdit.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace engine::formats::png {

using namespace engine::edits;
using namespace engine::records::exif;
using namespace engine::walks;

namespace {

enum class Group { Exif, ExifText, Xmp, Iptc, Comment, Text };

struct Chunk
{
    std::size_t at = 0;
    std::size_t end = 0;
};

struct Chunks
{
    // The metadata's chunks by what they hold, in order.
    std::map<std::pair<Group, std::string>, std::vector<Chunk>> metadata;
    // Where the picture data starts.
    std::size_t pictureAt = 0;
};

std::pair<Group, std::string> keyOf(const PngChunk &chunk, bool descriptionIsComment)
{
    if (chunk.type == "eXIf")
        return { Group::Exif, {} };
    const std::string_view keyword = chunk.keyword();
    if (keyword == "Raw profile type exif" || keyword == "Raw profile type APP1")
        return { Group::Exif, {} };
    if (keyword == "XML:com.adobe.xmp" || keyword == "Raw profile type xmp")
        return { Group::Xmp, std::string(keyword) };
    if (keyword == "Raw profile type iptc")
        return { Group::Iptc, std::string(keyword) };
    // A converter's Photoshop profile holds the IPTC again beside resources
    // that repeat other groups: the rebuild keeps it in step with what the
    // write or the clean names, as it does the text copies.
    if (keyword == "Raw profile type 8bim")
        return { Group::Text, std::string(keyword) };
    // A PNG's description text is the description's copy, as any other text.
    if ((descriptionIsComment && keyword == "Description") || isKeyword(keyword, "Comment"))
        return { Group::Comment, std::string(keyword) };
    return { Group::Text, std::string(keyword) };
}

std::optional<Chunks> chunksOf(std::span<const std::uint8_t> file, bool descriptionIsComment)
{
    Chunks chunks;
    bool picture = false;
    const bool whole = forEachPngChunk(file.data(), long(file.size()), [&](const PngChunk &chunk) {
        if (chunk.type == "IDAT" && !picture) {
            picture = true;
            chunks.pictureAt = std::size_t(chunk.at);
        }
        if (chunk.type == "eXIf" || chunk.isText())
            chunks.metadata[keyOf(chunk, descriptionIsComment)].push_back(
                { std::size_t(chunk.at), std::size_t(chunk.end) });
    });
    if (!whole || !picture)
        return std::nullopt;
    // An Exif text beside an eXIf chunk is a copy of its own, which the
    // rebuild holds in step (PngExifCopies).
    const auto exif = chunks.metadata.find({ Group::Exif, {} });
    if (exif != chunks.metadata.end()) {
        const auto isText = [&](const Chunk &chunk) {
            return std::string_view(reinterpret_cast<const char *>(file.data() + chunk.at + 4), 4) != "eXIf";
        };
        std::vector<Chunk> &all = exif->second;
        const auto texts
            = std::stable_partition(all.begin(), all.end(), [&](const Chunk &c) { return !isText(c); });
        if (texts != all.begin() && texts != all.end()) {
            chunks.metadata[{ Group::ExifText, {} }].assign(texts, all.end());
            all.erase(texts, all.end());
        }
    }
    return chunks;
}

QByteArray bytesOf(std::span<const std::uint8_t> file, const Chunk &chunk)
{
    return QByteArray(
        reinterpret_cast<const char *>(file.data() + chunk.at), qsizetype(chunk.end - chunk.at));
}

// The data of the first eXIf chunk among the chunks; none where the Exif
// stands in another form (a raw profile's text).
std::span<const std::uint8_t> eXIfData(std::span<const std::uint8_t> file, const std::vector<Chunk> &chunks)
{
    constexpr std::size_t lengthAndType = 8;
    constexpr std::size_t checkSum = 4;
    for (const Chunk &chunk : chunks) {
        if (std::string_view(reinterpret_cast<const char *>(file.data() + chunk.at + 4), 4) == "eXIf")
            return file.subspan(chunk.at + lengthAndType, chunk.end - chunk.at - lengthAndType - checkSum);
    }
    return {};
}

} // namespace

std::optional<edits::Splices> pngEditedInPlace(const edits::ContainerEdit &edit)
{
    // Its pieces are taken from the library's rebuild.
    if (edit.metadata)
        return std::nullopt;
    const std::optional<Chunks> original = chunksOf(edit.original, edit.descriptionIsComment);
    const std::optional<Chunks> rebuilt = chunksOf(edit.rebuilt, edit.descriptionIsComment);
    if (!original || !rebuilt)
        return std::nullopt;
    const auto named = [&](Group group) {
        switch (group) {
        case Group::Exif:
            return edit.exifNamed;
        case Group::ExifText:
            return edit.exifNamed || edit.takeCameraSegments;
        case Group::Xmp:
            return edit.xmpNamed;
        case Group::Iptc:
            return edit.iptc.has_value();
        case Group::Comment:
            return edit.commentNamed;
        case Group::Text:
            // The library copies every other text as it stands; the rebuild
            // changes one only where the write takes or brings it in step.
            return edit.textsFromRebuild;
        }
        return true;
    };
    edits::Splices splices(edit.original.size());
    std::vector<std::pair<Group, std::string>> keys;
    for (const auto &[key, chunks] : original->metadata)
        keys.push_back(key);
    for (const auto &[key, chunks] : rebuilt->metadata) {
        if (!original->metadata.contains(key))
            keys.push_back(key);
    }
    for (const auto &key : keys) {
        if (!named(key.first))
            continue;
        const auto was = original->metadata.find(key);
        const auto now = rebuilt->metadata.find(key);
        const std::vector<Chunk> before
            = was == original->metadata.end() ? std::vector<Chunk>() : was->second;
        std::vector<Chunk> after = now == rebuilt->metadata.end() ? std::vector<Chunk>() : now->second;
        std::optional<QByteArray> exifChunk;
        if (key.first == Group::Exif && (after.empty() || !eXIfData(edit.rebuilt, after).empty())) {
            // The rebuild's eXIf chunk: its block is the Exif edit's.
            const std::optional<QByteArray> block = editedExifBlock({ eXIfData(edit.original, before),
                eXIfData(edit.rebuilt, after), std::size_t(0x7fffffff), edit.exifInPlace });
            if (!block)
                return std::nullopt;
            if (!block->isEmpty())
                exifChunk = pngChunkOf("eXIf", *block);
            after.clear();
        }
        std::vector<QByteArray> made;
        for (const Chunk &chunk : after)
            made.push_back(bytesOf(edit.rebuilt, chunk));
        // The IPTC the library wrote anew keeps its records' versions as
        // the file's own text held them.
        if (key.first == Group::Iptc && !before.empty() && !made.empty())
            made.front() = withIptcVersionsOf(bytesOf(edit.original, before.front()), made.front());
        if (exifChunk)
            made.push_back(*exifChunk);
        bool same = before.size() == made.size();
        for (std::size_t i = 0; same && i < before.size(); ++i)
            same = bytesOf(edit.original, before[i]) == made[i];
        if (same)
            continue;
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (!splices.add(
                    before[i].at, before[i].end - before[i].at, i < made.size() ? made[i] : QByteArray()))
                return std::nullopt;
        }
        QByteArray rest;
        for (std::size_t i = before.size(); i < made.size(); ++i)
            rest.append(made[i]);
        if (!rest.isEmpty()
            && !splices.add(before.empty() ? original->pictureAt : before.back().end, 0, rest))
            return std::nullopt;
    }
    return splices;
}

} // namespace engine::formats::png
