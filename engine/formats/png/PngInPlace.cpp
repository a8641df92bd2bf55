// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/png/PngInPlace.h"

#include "engine/walks/PngChunks.h"

#include <map>
#include <string>
#include <vector>

namespace engine::bridge {

namespace {

enum class Group { Exif, Xmp, Iptc, Comment, Text };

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

std::pair<Group, std::string> keyOf(const PngChunk &chunk)
{
    if (chunk.type == "eXIf")
        return { Group::Exif, {} };
    const std::string_view keyword = chunk.keyword();
    if (keyword == "Raw profile type exif" || keyword == "Raw profile type APP1")
        return { Group::Exif, {} };
    if (keyword == "XML:com.adobe.xmp" || keyword == "Raw profile type xmp")
        return { Group::Xmp, std::string(keyword) };
    if (keyword == "Raw profile type iptc" || keyword == "Raw profile type 8bim")
        return { Group::Iptc, std::string(keyword) };
    if (keyword == "Description" || isKeyword(keyword, "Comment"))
        return { Group::Comment, std::string(keyword) };
    return { Group::Text, std::string(keyword) };
}

std::optional<Chunks> chunksOf(std::span<const std::uint8_t> file)
{
    Chunks chunks;
    bool picture = false;
    const bool whole = forEachPngChunk(file.data(), long(file.size()), [&](const PngChunk &chunk) {
        if (chunk.type == "IDAT" && !picture) {
            picture = true;
            chunks.pictureAt = std::size_t(chunk.at);
        }
        if (chunk.type == "eXIf" || chunk.isText())
            chunks.metadata[keyOf(chunk)].push_back({ std::size_t(chunk.at), std::size_t(chunk.end) });
    });
    if (!whole || !picture)
        return std::nullopt;
    return chunks;
}

QByteArray bytesOf(std::span<const std::uint8_t> file, const Chunk &chunk)
{
    return QByteArray(
        reinterpret_cast<const char *>(file.data() + chunk.at), qsizetype(chunk.end - chunk.at));
}

} // namespace

std::optional<write::Splices> pngEditedInPlace(const write::ContainerEdit &edit)
{
    const std::optional<Chunks> original = chunksOf(edit.original);
    const std::optional<Chunks> rebuilt = chunksOf(edit.rebuilt);
    if (!original || !rebuilt)
        return std::nullopt;
    const auto named = [&](Group group) {
        switch (group) {
        case Group::Exif:
            return edit.exifNamed;
        case Group::Xmp:
            return edit.xmpNamed;
        case Group::Iptc:
            return edit.iptc.has_value();
        case Group::Comment:
            return edit.commentNamed;
        case Group::Text:
            // The library copies every other text as it stands; the rebuild
            // changes one only where the write takes or brings it in step.
            return true;
        }
        return true;
    };
    write::Splices splices(edit.original.size());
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
        const std::vector<Chunk> after = now == rebuilt->metadata.end() ? std::vector<Chunk>() : now->second;
        bool same = before.size() == after.size();
        for (std::size_t i = 0; same && i < before.size(); ++i)
            same = bytesOf(edit.original, before[i]) == bytesOf(edit.rebuilt, after[i]);
        if (same)
            continue;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const QByteArray bytes = i < after.size() ? bytesOf(edit.rebuilt, after[i]) : QByteArray();
            if (!splices.add(before[i].at, before[i].end - before[i].at, bytes))
                return std::nullopt;
        }
        QByteArray rest;
        for (std::size_t i = before.size(); i < after.size(); ++i)
            rest.append(bytesOf(edit.rebuilt, after[i]));
        if (!rest.isEmpty()
            && !splices.add(before.empty() ? original->pictureAt : before.back().end, 0, rest))
            return std::nullopt;
    }
    return splices;
}

} // namespace engine::bridge
