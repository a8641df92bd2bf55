// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The check's own reading of bytes: every read names where and how many,
// and a read that does not fit gives nothing. Offsets are 64-bit, so that
// an offset and a count a file gives never wrap when added.
namespace engine::check {

using Byte = std::uint8_t;
using ByteSpan = std::span<const Byte>;

enum class Order : std::uint8_t { Little, Big };

class ByteView
{
public:
    ByteView() = default;
    explicit ByteView(ByteSpan bytes)
        : m_bytes(bytes)
    { }

    ByteSpan all() const { return m_bytes; }
    std::uint64_t size() const { return m_bytes.size(); }

    // The count bytes from at; none where they do not all lie within.
    std::optional<ByteSpan> span(std::uint64_t at, std::uint64_t count) const;
    std::optional<ByteView> view(std::uint64_t at, std::uint64_t count) const;
    // From at to the end; none past the end.
    std::optional<ByteView> from(std::uint64_t at) const;
    std::optional<std::uint8_t> u8(std::uint64_t at) const;
    std::optional<std::uint16_t> u16(std::uint64_t at, Order order) const;
    std::optional<std::uint32_t> u32(std::uint64_t at, Order order) const;
    // Whether these bytes stand at at.
    bool holds(std::string_view text, std::uint64_t at = 0) const;

private:
    ByteSpan m_bytes;
};

// Where part starts within whole, which must hold it.
inline std::uint64_t offsetIn(ByteSpan whole, ByteSpan part)
{
    return std::uint64_t(part.data() - whole.data());
}

// Large spans are read a window at a time: large enough that a window's
// work dwarfs the call that lets its pages go.
constexpr std::size_t readWindow = std::size_t(4) << 20;

// Compares large spans window by window.
bool sameBytes(ByteSpan a, ByteSpan b);

// Counts bytes read where a ComparedPagesGoBack lives on this thread: once
// a window's worth is read, the pages of its files go back to them.
void pagesRead(ByteSpan bytes);

// Whether the bytes read as UTF-8 throughout.
bool isUtf8(ByteSpan text);

// While one lives on a thread, made for two files' pages mapped for
// reading, the pages of them go back to the files each time sameBytes, or
// a walk that counts through pagesRead, read a window's worth there: a
// walk over a picture's many pieces touches nearly every page, and the
// check need not hold them. The system reads them again from the files
// where they are touched again; bytes elsewhere (read out of a text) stay.
class ComparedPagesGoBack
{
public:
    ComparedPagesGoBack(bool filesMapped, ByteSpan one, ByteSpan other);
    ~ComparedPagesGoBack();
    ComparedPagesGoBack(const ComparedPagesGoBack &) = delete;
    ComparedPagesGoBack &operator=(const ComparedPagesGoBack &) = delete;

private:
    ComparedPagesGoBack *m_before = nullptr;
    ByteSpan m_one;
    ByteSpan m_other;
    std::size_t m_read = 0;
    friend void pagesRead(ByteSpan bytes);
};

// What one file's reading may spend: every directory, entry and probe it
// reads, and every byte it compares, counted against an allowance in
// proportion to the file's size, so that no file, however its counts and
// offsets repeat, holds the check longer than a few readings of it.
class ReadBudget
{
public:
    explicit ReadBudget(std::uint64_t allowance)
        : m_left(allowance)
    { }
    // For a file of size bytes.
    static ReadBudget forFile(std::uint64_t size);

    // False, and spent from then on, when the units do not fit.
    bool spend(std::uint64_t units);
    bool spent() const { return m_spent; }

private:
    std::uint64_t m_left = 0;
    bool m_spent = false;
};

} // namespace engine::check
