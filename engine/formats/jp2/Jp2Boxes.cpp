// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/jp2/Jp2Boxes.h"

#include "engine/walks/ByteCursor.h"

#include <string_view>

namespace engine::bridge {

namespace {

constexpr std::string_view signatureBox("\x00\x00\x00\x0c\x6a\x50\x20\x20\x0d\x0a\x87\x0a", 12);
constexpr std::string_view codeStream("\xff\x4f\xff\x51", 4);

// Each box of these bytes, and of the boxes that hold boxes, lies within
// them. Boxes within boxes go two deep in a file (the header's
// resolution's), so the walk reads each byte at most three times.
bool boxesWithin(std::span<const Exiv2::byte> bytes, int depth)
{
    ByteCursor cursor(bytes);
    while (cursor.remaining() > 0) {
        const std::size_t at = cursor.position();
        const std::optional<uint32_t> length = cursor.uint32();
        const std::optional<std::span<const Exiv2::byte>> type = length ? cursor.bytes(4) : std::nullopt;
        if (!type)
            return false;
        std::uint64_t size = *length;
        std::size_t header = 8;
        if (size == 1) {
            const std::optional<uint32_t> high = cursor.uint32();
            const std::optional<uint32_t> low = high ? cursor.uint32() : std::nullopt;
            if (!low)
                return false;
            size = std::uint64_t(*high) << 32 | *low;
            header = 16;
        } else if (size == 0) {
            size = bytes.size() - at;
        }
        if (size < header || size > bytes.size() - at)
            return false;
        const std::string_view name(reinterpret_cast<const char *>(type->data()), 4);
        const bool holdsBoxes = name == "jp2h" || name == "res ";
        if (holdsBoxes
            && (depth > 1 || !boxesWithin(bytes.subspan(at + header, std::size_t(size) - header), depth + 1)))
            return false;
        cursor = *ByteCursor(bytes).at(at + std::size_t(size));
    }
    return true;
}

} // namespace

bool jp2BoxesWithin(std::span<const Exiv2::byte> file)
{
    const ByteCursor cursor(file);
    if (cursor.startsWith(codeStream))
        return true;
    return cursor.startsWith(signatureBox) && boxesWithin(file, 0);
}

} // namespace engine::bridge
