// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/write/Splices.h"

#include <algorithm>
#include <cstring>

namespace engine::write {

// A single splice spans the whole original, so applying it yields exactly the finished bytes.
Splices Splices::replacingAll(std::uint64_t originalSize, QByteArray finished)
{
    Splices splices(originalSize);
    splices.add(0, originalSize, std::move(finished));
    return splices;
}

bool Splices::add(std::uint64_t at, std::uint64_t length, QByteArray bytes)
{
    // Written as a subtraction so at plus length cannot overflow: with size 100, at 90 and length
    // 20, 20 > 10 is refused.
    if (at > m_originalSize || length > m_originalSize - at)
        return false;
    // An insert goes after the inserts already standing at at, before a
    // range that starts there; two ranges cannot start at one place.
    const Place place { at, length > 0 ? rangeOrder : m_inserts };
    const auto next = m_splices.lower_bound(place);
    if (next != m_splices.end() && next->first == place)
        return false;
    if (next != m_splices.begin()) {
        const Splice &before = std::prev(next)->second;
        // Refused when the splice before reaches past at; an insert before it has length zero and
        // never does.
        if (before.at + before.length > at)
            return false;
    }
    // A range must end at or before the next splice's start, so an insert standing at its end is
    // still allowed.
    if (next != m_splices.end() && length > 0 && next->second.at < at + length)
        return false;
    m_splices.emplace_hint(next, place, Splice { at, length, std::move(bytes) });
    // The counter only grows, so each later insert at one place sorts after the earlier ones.
    if (length == 0)
        ++m_inserts;
    return true;
}

std::uint64_t Splices::finishedSize() const
{
    std::uint64_t size = m_originalSize;
    // Each splice takes out its length and puts in its bytes: 100 bytes with 10 replaced by 4
    // finish at 94.
    for (const Splice &s : list())
        size = size - s.length + std::uint64_t(s.bytes.size());
    return size;
}

QByteArray Splices::applied(std::span<const std::uint8_t> original) const
{
    QByteArray finished;
    finished.reserve(qsizetype(finishedSize()));
    std::uint64_t from = 0;
    // Copies the untouched original between the last splice's end and to, which assumes list gives
    // splices in order of position.
    const auto keep = [&](std::uint64_t to) {
        finished.append(reinterpret_cast<const char *>(original.data() + from), qsizetype(to - from));
    };
    for (const Splice &s : list()) {
        keep(s.at);
        finished.append(s.bytes);
        from = s.at + s.length;
    }
    keep(original.size());
    return finished;
}

Splices Splices::between(std::span<const std::uint8_t> original, std::span<const std::uint8_t> finished)
{
    const std::size_t shorter = std::min(original.size(), finished.size());
    const auto differs = std::mismatch(original.begin(), original.begin() + std::ptrdiff_t(shorter),
        finished.begin(), finished.begin() + std::ptrdiff_t(shorter));
    const std::size_t head = std::size_t(differs.first - original.begin());
    // The common end, compared a block at a time from the end: it is most
    // of a photo, the picture after its metadata.
    constexpr std::size_t block = 4096;
    std::size_t tail = 0;
    // The tail is bounded by what the head left of the shorter span, so the two never overlap.
    const std::size_t most = shorter - head;
    while (tail < most) {
        const std::size_t step = std::min(block, most - tail);
        if (std::memcmp(original.data() + original.size() - tail - step,
                finished.data() + finished.size() - tail - step, step)
            != 0) {
            // The block holds a difference, so this walk stops inside it and counts the exact
            // matching bytes.
            while (original[original.size() - tail - 1] == finished[finished.size() - tail - 1])
                ++tail;
            break;
        }
        tail += step;
    }
    Splices splices(original.size());
    if (head == shorter && original.size() == finished.size())
        return splices;
    // One splice replaces the differing middle: 10 bytes becoming 12 with head 3 and tail 5
    // replace 2 bytes at 3 with 4.
    splices.add(head, original.size() - head - tail,
        QByteArray(reinterpret_cast<const char *>(finished.data() + head),
            qsizetype(finished.size() - head - tail)));
    return splices;
}

} // namespace engine::write
