// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/webp/WebpChunks.h"

#include "engine/walks/ByteCursor.h"

namespace engine::bridge {

// After "RIFF", the four-byte little-endian size must be at least 4 and fit in the rest, and
// "WEBP" must follow. Each chunk then skips its name, reads its length and skips the data plus a
// pad byte where the length is odd: a length of 5 skips 6.
bool webpChunksWithin(std::span<const Exiv2::byte> file)
{
    ByteCursor cursor(file);
    if (!cursor.startsWith("RIFF") || !cursor.skip(4))
        return false;
    const std::optional<uint32_t> size = cursor.uint32(Exiv2::littleEndian);
    if (!size || *size < 4 || *size > cursor.remaining() || !cursor.startsWith("WEBP"))
        return false;
    // Chunks are walked within the RIFF size, so bytes after it are not read.
    ByteCursor chunks(file.subspan(8, *size));
    chunks.skip(4);
    while (chunks.remaining() > 0) {
        const std::optional<uint32_t> length
            = chunks.skip(4) ? chunks.uint32(Exiv2::littleEndian) : std::nullopt;
        if (!length || !chunks.skip(std::size_t(*length) + (*length & 1u)))
            return false;
    }
    return true;
}

} // namespace engine::bridge
