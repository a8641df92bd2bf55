// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/pgf/PgfUserData.h"

#include "engine/walks/ByteCursor.h"

#include <optional>
#include <span>

namespace engine::formats::pgf {

using namespace engine::walks;

namespace {

constexpr std::size_t preHeader = 8; // signature, version, header size
constexpr std::size_t header = 16;
constexpr std::size_t colourTable = 256 * 3;
constexpr std::size_t modeInHeader = 12;
constexpr Exiv2::byte indexedMode = 2;

// Where the header's user data ends, counted from the file's start.
std::optional<std::size_t> userDataEnd(ByteCursor pgf)
{
    // Skips the three signature bytes and the version byte, so the little-endian header size is
    // read at offset 4.
    if (!pgf.skip(4))
        return std::nullopt;
    const std::optional<uint32_t> headerSize = pgf.uint32(Exiv2::littleEndian);
    if (!headerSize)
        return std::nullopt;
    // The header size counts from the end of the 8-byte pre-header, so a stored size of 24 puts
    // the user data's end at 32.
    return preHeader + std::size_t(*headerSize);
}

// Where the user data starts: after the header and an indexed image's colours.
std::optional<std::size_t> userDataStart(ByteCursor pgf)
{
    // The mode byte lies 12 bytes into the header, at offset 8 + 12 = 20 from the file's start.
    if (!pgf.skip(preHeader + modeInHeader))
        return std::nullopt;
    const std::optional<uint8_t> mode = pgf.byte();
    if (!mode)
        return std::nullopt;
    // An indexed image has a 768-byte colour table after the 16-byte header, so its user data
    // starts at 8 + 16 + 768 = 792; any other mode starts it at 24.
    return preHeader + header + (*mode == indexedMode ? colourTable : 0);
}

} // namespace

QByteArray pgfUserData(std::span<const Exiv2::byte> file)
{
    // Each helper takes its own copy of the cursor, so both read from the file's start and their
    // order does not matter.
    const ByteCursor pgf(file);
    const std::optional<std::size_t> start = userDataStart(pgf);
    const std::optional<std::size_t> end = userDataEnd(pgf);
    // Empty user data (start equal to end) also gives null, as does an end past the bytes the
    // cursor holds.
    if (!start || !end || *start >= *end || *end > pgf.remaining())
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(file.data()) + *start, qsizetype(*end - *start));
}

QByteArray withoutStalePgfUserData(const Exiv2::byte *data, long size, const QByteArray &stale)
{
    const ByteCursor pgf(data, size);
    const std::optional<std::size_t> at = userDataEnd(pgf);
    // Nothing is repaired without a stale copy to look for, or when the bytes are too short for
    // the pre-header and header.
    if (stale.isEmpty() || pgf.remaining() < preHeader + header || !at)
        return QByteArray();
    // The stale user data must begin exactly where the new user data ends and match it byte for
    // byte.
    std::optional<ByteCursor> after = pgf.at(*at);
    const std::optional<std::span<const Exiv2::byte>> following
        = after ? after->bytes(std::size_t(stale.size())) : std::nullopt;
    if (!following
        || QByteArrayView(reinterpret_cast<const char *>(following->data()), qsizetype(following->size()))
            != QByteArrayView(stale))
        return QByteArray();
    // Everything up to the new user data's end is kept; with at = 100 and a stale copy of 50
    // bytes, bytes 100 to 149 are skipped.
    QByteArray repaired(reinterpret_cast<const char *>(data), qsizetype(*at));
    // The rest of the file after the skipped stale copy is appended unchanged.
    repaired.append(reinterpret_cast<const char *>(data) + after->position(), size - long(after->position()));
    return repaired;
}

} // namespace engine::formats::pgf
