// SPDX-License-Identifier: GPL-3.0-or-later
// A thermal camera's records, as the check reads them: FLIR cameras keep
// one file of records (the raw thermal picture, its calibration, a GPS
// record of their own) spread over APP1 segments that begin "FLIR\0",
// each headed by its part's number and the last part's. The file opens
// with a directory of its records. A clean of the position may empty the
// GPS record where it lies (its bytes, its entry's kind and checksum);
// every other byte stays.
#include "engine/check/FileLayout.h"

#include <algorithm>

namespace engine::check {

namespace {

// In a segment: its marker and length, "FLIR\0", a byte, the part's
// number and the last part's.
constexpr std::uint64_t partDataAt = 4 + 8;
constexpr std::uint64_t partNumberAt = 4 + 6;
constexpr std::uint64_t lastPartAt = 4 + 7;
constexpr std::uint64_t fileHeaderSize = 64;
constexpr std::uint64_t versionAt = 20;
constexpr std::uint64_t directoryAt = 24;
constexpr std::uint64_t countAt = 28;
constexpr std::uint64_t entrySize = 32;
constexpr std::uint64_t recordOffsetAt = 12;
constexpr std::uint64_t recordLengthAt = 16;
constexpr std::uint64_t checksumAt = 28;
constexpr std::uint16_t gpsRecord = 0x2b;

// The record file joined from its parts: where each offset of it lies.
class Joined
{
public:
    void add(FilePart *part)
    {
        m_parts.push_back(part);
        m_starts.push_back(m_size);
        m_size += part->bytes.size() - partDataAt;
    }
    std::uint64_t size() const { return m_size; }

    std::optional<std::uint64_t> number(std::uint64_t at, std::uint64_t width, Order order) const
    {
        if (at + width > m_size)
            return std::nullopt;
        std::uint64_t value = 0;
        for (std::uint64_t i = 0; i < width; ++i) {
            const std::uint64_t byte = order == Order::Big ? i : width - 1 - i;
            value = value << 8 | byteAt(at + byte);
        }
        return value;
    }

    // Marks the count bytes from at as a position, in each part they lie in.
    void markPosition(std::uint64_t at, std::uint64_t count) const
    {
        while (count > 0 && at < m_size) {
            const std::size_t part = partOf(at);
            const std::uint64_t end = part + 1 < m_starts.size() ? m_starts[part + 1] : m_size;
            const std::uint64_t length = std::min(count, end - at);
            m_parts[part]->position.emplace_back(partDataAt + (at - m_starts[part]), length);
            at += length;
            count -= length;
        }
    }

private:
    std::size_t partOf(std::uint64_t at) const
    {
        return std::size_t(std::upper_bound(m_starts.begin(), m_starts.end(), at) - m_starts.begin()) - 1;
    }
    Byte byteAt(std::uint64_t at) const
    {
        const std::size_t part = partOf(at);
        return m_parts[part]->bytes[std::size_t(partDataAt + at - m_starts[part])];
    }

    std::vector<FilePart *> m_parts;
    std::vector<std::uint64_t> m_starts;
    std::uint64_t m_size = 0;
};

// The parts in the order of their numbers, from 0 to the last, each once.
std::optional<Joined> joined(FileLayout &layout)
{
    std::vector<FilePart *> parts;
    for (FilePart &part : layout.parts) {
        if (part.kind == FilePart::Kind::Thermal)
            parts.push_back(&part);
    }
    if (parts.empty())
        return std::nullopt;
    const auto number = [](const FilePart *part, std::uint64_t at) { return ByteView(part->bytes).u8(at); };
    const std::optional<std::uint8_t> last = number(parts.front(), lastPartAt);
    if (!last || parts.size() != std::size_t(*last) + 1)
        return std::nullopt;
    std::vector<FilePart *> ordered(parts.size(), nullptr);
    for (FilePart *part : parts) {
        const std::optional<std::uint8_t> n = number(part, partNumberAt);
        if (!n || number(part, lastPartAt) != last || *n > *last || ordered[*n]
            || part->bytes.size() < partDataAt)
            return std::nullopt;
        ordered[*n] = part;
    }
    Joined file;
    for (FilePart *part : ordered)
        file.add(part);
    return file;
}

} // namespace

void markThermalPosition(FileLayout &layout, ReadBudget &budget)
{
    const std::optional<Joined> file = joined(layout);
    if (!file || file->size() < fileHeaderSize)
        return;
    const std::optional<std::uint64_t> kind = file->number(0, 4, Order::Big);
    if (kind != 0x46464600u && kind != 0x41464600u) // "FFF\0", "AFF\0"
        return;
    Order order = Order::Big;
    const auto known = [&](Order tried) {
        const std::optional<std::uint64_t> version = file->number(versionAt, 4, tried);
        return version && *version >= 100 && *version < 200;
    };
    if (!known(order)) {
        order = Order::Little;
        if (!known(order))
            return;
    }
    const std::uint64_t directory = *file->number(directoryAt, 4, order);
    const std::uint64_t count = *file->number(countAt, 4, order);
    if (directory < fileHeaderSize || directory > file->size()
        || count > (file->size() - directory) / entrySize || !budget.spend(count * entrySize))
        return;
    for (std::uint64_t entry = directory; entry < directory + count * entrySize; entry += entrySize) {
        if (file->number(entry, 2, order) != gpsRecord)
            continue;
        const std::uint64_t offset = *file->number(entry + recordOffsetAt, 4, order);
        const std::uint64_t length = *file->number(entry + recordLengthAt, 4, order);
        if (offset > file->size() || length > file->size() - offset)
            return;
        file->markPosition(entry, 4);
        file->markPosition(entry + checksumAt, 4);
        file->markPosition(offset, length);
    }
}

} // namespace engine::check
