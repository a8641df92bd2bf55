// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/png/PngIptcProfile.h"

#include "engine/formats/png/PngChunks.h"
#include "engine/formats/png/RawProfile.h"
#include "engine/records/iptc/IptcVersions.h"
#include "engine/records/photoshop/ResourceBlock.h"

#include <optional>
#include <span>

namespace engine::formats::png {

using namespace engine::edits;
using namespace engine::records::iptc;
using namespace engine::records::photoshop;

namespace {

constexpr qsizetype chunkFrame = 12; // its length, its type and its check sum

// A whole chunk's bytes as a chunk.
std::optional<PngChunk> chunkOf(const QByteArray &bytes)
{
    if (bytes.size() < chunkFrame)
        return std::nullopt;
    return PngChunk { 0, long(bytes.size()), std::string_view(bytes.constData() + 4, 4),
        std::string_view(bytes.constData() + 8, std::size_t(bytes.size() - chunkFrame)) };
}

std::span<const std::uint8_t> bytesOf(const QByteArray &bytes)
{
    return { reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()) };
}

// The profile a text chunk holds.
std::optional<RawProfile> profileOf(const QByteArray &chunkBytes)
{
    const std::optional<PngChunk> chunk = chunkOf(chunkBytes);
    const std::optional<QByteArray> text = chunk ? pngChunkText(*chunk) : std::nullopt;
    return text ? rawProfileOf(*text) : std::nullopt;
}

// Where the IPTC's datasets stand in a profile: the first IPTC resource of
// a block of them, or the whole profile.
struct IptcStream
{
    qsizetype at = 0;
    qsizetype size = 0;
    // The block's resources, and which holds the IPTC; none where the
    // profile holds the datasets themselves.
    std::optional<std::pair<std::vector<Resource>, std::size_t>> resource = {};
};

std::optional<IptcStream> iptcStreamOf(const QByteArray &profile)
{
    if (!profile.startsWith("8BIM"))
        return IptcStream { 0, profile.size() };
    const std::optional<std::vector<Resource>> resources = resourcesOf(bytesOf(profile));
    if (!resources)
        return std::nullopt;
    for (std::size_t i = 0; i < resources->size(); ++i) {
        const Resource &resource = (*resources)[i];
        if (resource.id == iptcResource)
            return IptcStream { qsizetype(resource.start), qsizetype(resource.size),
                std::pair { *resources, i } };
    }
    return std::nullopt;
}

} // namespace

QByteArray withIptcVersionsOf(const QByteArray &original, const QByteArray &rebuilt)
{
    const std::optional<RawProfile> was = profileOf(original);
    const std::optional<RawProfile> now = profileOf(rebuilt);
    const std::optional<IptcStream> wasStream = was ? iptcStreamOf(was->bytes) : std::nullopt;
    const std::optional<IptcStream> nowStream = now ? iptcStreamOf(now->bytes) : std::nullopt;
    if (!wasStream || !nowStream)
        return rebuilt;
    const QByteArray made = now->bytes.mid(nowStream->at, nowStream->size);
    const QByteArray kept = withVersionsKept(
        bytesOf(was->bytes).subspan(std::size_t(wasStream->at), std::size_t(wasStream->size)), made);
    if (kept == made)
        return rebuilt;
    QByteArray profile = kept;
    if (nowStream->resource) {
        ResourceEdit edit;
        edit.replaced[nowStream->resource->second] = kept;
        profile = editedResourceBlock(bytesOf(now->bytes), nowStream->resource->first, edit);
    }
    const QByteArray chunk = pngChunkWithText(*chunkOf(rebuilt), rawProfileText({ now->name, profile }));
    return chunk.isNull() ? rebuilt : chunk;
}

} // namespace engine::formats::png
