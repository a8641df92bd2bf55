// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/check/ByteView.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace engine::check {

std::optional<ByteSpan> ByteView::span(std::uint64_t at, std::uint64_t count) const
{
    // Testing at against the size first keeps size - at from wrapping, and comparing count with
    // what is left avoids adding at + count; for a size of 10, at 8 and count 3 ask for 3 of the 2
    // bytes left, so none is given.
    if (at > m_bytes.size() || count > m_bytes.size() - at)
        return std::nullopt;
    return m_bytes.subspan(std::size_t(at), std::size_t(count));
}

std::optional<ByteView> ByteView::view(std::uint64_t at, std::uint64_t count) const
{
    const std::optional<ByteSpan> bytes = span(at, count);
    // Gives none exactly where span gives none, so a view never reaches past its parent.
    return bytes ? std::optional<ByteView>(ByteView(*bytes)) : std::nullopt;
}

std::optional<ByteView> ByteView::from(std::uint64_t at) const
{
    // An at equal to the size gives an empty view rather than none.
    return at <= m_bytes.size() ? view(at, m_bytes.size() - at) : std::nullopt;
}

std::optional<std::uint8_t> ByteView::u8(std::uint64_t at) const
{
    return at < m_bytes.size() ? std::optional<std::uint8_t>(m_bytes[std::size_t(at)]) : std::nullopt;
}

std::optional<std::uint16_t> ByteView::u16(std::uint64_t at, Order order) const
{
    const std::optional<ByteSpan> b = span(at, 2);
    if (!b)
        return std::nullopt;
    // Bytes 0x34 0x12 read 0x1234 in little order and 0x3412 in big order.
    return order == Order::Little ? std::uint16_t((*b)[0] | ((*b)[1] << 8))
                                  : std::uint16_t(((*b)[0] << 8) | (*b)[1]);
}

std::optional<std::uint32_t> ByteView::u32(std::uint64_t at, Order order) const
{
    const std::optional<ByteSpan> b = span(at, 4);
    if (!b)
        return std::nullopt;
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= std::uint32_t((*b)[std::size_t(i)]) << (order == Order::Little ? 8 * i : 8 * (3 - i));
    return n;
}

bool ByteView::holds(std::string_view text, std::uint64_t at) const
{
    const std::optional<ByteSpan> b = span(at, text.size());
    // Each char is compared as an unsigned byte; a text longer than what is left from at gives
    // false.
    return b && std::equal(text.begin(), text.end(), b->begin(), [](char c, Byte x) { return Byte(c) == x; });
}

namespace {

// The innermost ComparedPagesGoBack on this thread, or null where none lives or the innermost was
// made for files not mapped.
thread_local ComparedPagesGoBack *pagesGoBack = nullptr;
// The system maps a file's pages around the one touched, this many bytes
// at once: a small piece read costs as much.
constexpr std::size_t mappedAtOnce = std::size_t(64) << 10;

// The whole pages of the file.
void letGo(ByteSpan file)
{
    static const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    // Start is rounded up and end down, so only pages wholly inside the span are dropped: with
    // 4096-byte pages, a span at 5000 of 10000 bytes drops 8192 to 12288.
    const std::uintptr_t start = (std::uintptr_t(file.data()) + page - 1) / page * page;
    const std::uintptr_t end = (std::uintptr_t(file.data()) + file.size()) / page * page;
    if (end > start)
        ::madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED);
}

} // namespace

void pagesRead(ByteSpan bytes)
{
    if (!pagesGoBack)
        return;
    // Sixty-four reads of 100 bytes each count as 4 MiB, one readWindow, and so let the pages go.
    pagesGoBack->m_read += std::max(bytes.size(), mappedAtOnce);
    if (pagesGoBack->m_read < readWindow)
        return;
    // The count restarts before both files' pages are dropped, so the next drop waits for another
    // window's worth.
    pagesGoBack->m_read = 0;
    letGo(pagesGoBack->m_one);
    letGo(pagesGoBack->m_other);
}

bool sameBytes(ByteSpan a, ByteSpan b)
{
    if (a.size() != b.size())
        return false;
    // A 10 MiB span is compared in windows of 4, 4 and 2 MiB.
    for (std::size_t at = 0; at < a.size(); at += readWindow) {
        const std::size_t count = std::min(readWindow, a.size() - at);
        const ByteSpan x = a.subspan(at, count);
        const ByteSpan y = b.subspan(at, count);
        const bool same = std::equal(x.begin(), x.end(), y.begin());
        // Each window is counted before an early return, so a mismatch still counts the pages it
        // touched.
        pagesRead(x);
        pagesRead(y);
        if (!same)
            return false;
    }
    return true;
}

ComparedPagesGoBack::ComparedPagesGoBack(bool filesMapped, ByteSpan one, ByteSpan other)
    : m_before(pagesGoBack)
    , m_one(one)
    , m_other(other)
{
    // The previous one is kept and restored by the destructor, so these must end in the reverse
    // order they were made; one made for unmapped files stops the counting until it ends.
    pagesGoBack = filesMapped ? this : nullptr;
}

ComparedPagesGoBack::~ComparedPagesGoBack()
{
    pagesGoBack = m_before;
}

ReadBudget ReadBudget::forFile(std::uint64_t size)
{
    // A sound file's directories, values and blocks read once or twice;
    // the maker note's few trial readings and the comparison of each
    // block with its copy add as much again.
    return ReadBudget(8 * size + (std::uint64_t(1) << 20));
}

bool ReadBudget::spend(std::uint64_t units)
{
    // Once a spend fails, every later spend of one or more units fails too; a spend of exactly
    // what is left succeeds and leaves 0.
    if (m_spent || units > m_left) {
        m_spent = true;
        m_left = 0;
        return false;
    }
    m_left -= units;
    return true;
}

bool isUtf8(ByteSpan text)
{
    for (std::size_t i = 0; i < text.size();) {
        const Byte b = text[i];
        // The lead byte gives the sequence's length; a continuation byte (10xxxxxx) or a lead of
        // 0xf8 or more gives 0, which is refused.
        const std::size_t length = b < 0x80 ? 1
            : (b & 0xe0) == 0xc0            ? 2
            : (b & 0xf0) == 0xe0            ? 3
            : (b & 0xf8) == 0xf0            ? 4
                                            : 0;
        // Leads 0xc0 and 0xc1 are refused as two-byte forms, as is a sequence cut short by the
        // end; c3 a9 passes.
        if (length == 0 || (length == 2 && b < 0xc2) || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((text[i + k] & 0xc0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace engine::check
