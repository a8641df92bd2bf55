// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/pgf/PgfInPlace.h"

#include "engine/formats/png/PngInPlace.h"

#include <QtEndian>

#include <limits>

namespace engine::formats::pgf {

using namespace engine::edits;
using namespace engine::formats::png;
using namespace engine::walks;

namespace {

constexpr std::size_t preHeader = 8; // signature, version, header size
constexpr std::size_t headerSizeAt = 4;
constexpr std::size_t header = 16;
constexpr std::size_t colourTable = 256 * 3;
constexpr std::size_t modeInHeader = 12;
constexpr std::uint8_t indexedMode = 2;

// Where the header's user data lies: after the header and an indexed
// image's colours, up to the header's end.
std::optional<std::pair<std::size_t, std::size_t>> userDataOf(std::span<const std::uint8_t> file)
{
    if (file.size() < preHeader + header
        || std::string_view(reinterpret_cast<const char *>(file.data()), 3) != "PGF")
        return std::nullopt;
    const std::size_t start
        = preHeader + header + (file[preHeader + modeInHeader] == indexedMode ? colourTable : 0);
    const std::uint64_t end
        = preHeader + std::uint64_t(qFromLittleEndian<quint32>(file.data() + headerSizeAt));
    if (start > end || end > file.size())
        return std::nullopt;
    return std::pair(start, std::size_t(end));
}

} // namespace

std::optional<edits::Splices> pgfEditedInPlace(const edits::ContainerEdit &edit)
{
    // Its pieces are taken from the library's rebuild.
    if (edit.metadata)
        return std::nullopt;
    const auto original = userDataOf(edit.original);
    const auto rebuilt = userDataOf(edit.rebuilt);
    if (!original || !rebuilt)
        return std::nullopt;
    edits::ContainerEdit inner = edit;
    inner.original = edit.original.subspan(original->first, original->second - original->first);
    inner.rebuilt = edit.rebuilt.subspan(rebuilt->first, rebuilt->second - rebuilt->first);
    // The library makes the PNG anew, without the other texts; a comment
    // text goes with a clear of the comment.
    inner.textsFromRebuild = false;
    inner.descriptionIsComment = true;
    inner.takeCameraSegments = false;
    inner.takeThermalPosition = false;
    const std::optional<edits::Splices> png = pngEditedInPlace(inner);
    edits::Splices splices(edit.original.size());
    if (!png || png->empty())
        return png ? std::optional(std::move(splices)) : std::nullopt;
    const QByteArray userData = png->applied(inner.original);
    const std::uint64_t headerSize = original->first - preHeader + std::uint64_t(userData.size());
    if (headerSize > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    char size[4];
    qToLittleEndian(quint32(headerSize), size);
    if (!splices.add(headerSizeAt, 4, QByteArray(size, 4))
        || !splices.add(original->first, original->second - original->first, userData))
        return std::nullopt;
    return splices;
}

} // namespace engine::formats::pgf
