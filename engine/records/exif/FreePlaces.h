// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/records/exif/TiffLayout.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// Where a write may put the bytes of a TIFF structure's grown values and
// directories: the ranges nothing names that hold only zeroes (what an
// earlier write took back), the ranges this write takes back, and past the
// last byte anything names, up to the most the structure may hold. So a
// file edited twice is no larger than edited once with the same values,
// and what lies past the last byte named after the write goes. Only a
// layout walked whole frees anything: where the walk missed something, a
// range between the ones it found may be that, and only the end serves.
namespace engine::records::exif {

// Where the ranges in use lie, to tell which bytes nothing else reads.
class RangesInUse
{
public:
    explicit RangesInUse(std::vector<records::tiff::ByteRange> ranges);
    // Whether the range is in use once and overlaps nothing else in use.
    bool alone(records::tiff::ByteRange range) const;

private:
    // By their start; and the furthest any of them up to each reaches.
    std::vector<records::tiff::ByteRange> m_ranges;
    std::vector<std::size_t> m_reach;
};

class FreePlaces
{
public:
    // room: the most bytes the structure may take in all (a JPEG segment's
    // limit, or where a TIFF's offsets end). Reads the ranges between
    // those in use, from the budget.
    FreePlaces(std::span<const Exiv2::byte> bytes, const TiffLayout &layout, std::size_t room,
        walks::WalkBudget &budget);

    // Whether the range is in use once and overlaps nothing else in use or
    // named: bytes the write may take back once it no longer names them.
    bool alone(records::tiff::ByteRange range) const;
    // Takes back a range alone() allows: it is zeroed, and free from then
    // on. False, taking nothing, where it may not be.
    bool takeBack(records::tiff::ByteRange range);
    const std::vector<records::tiff::ByteRange> &takenBack() const { return m_takenBack; }

    // A place for size bytes, starting on a word boundary: where the range
    // it replaces stood when it was taken back and holds them, else the
    // first free place that holds them, else past the end. None where the
    // room would not hold them.
    std::optional<std::size_t> claim(
        std::size_t size, std::optional<records::tiff::ByteRange> replaced = std::nullopt);

    // Where the structure ends after the claims: nothing named or claimed
    // lies past it.
    std::size_t end() const { return m_end; }

private:
    void release(records::tiff::ByteRange range);

    RangesInUse m_inUse;
    std::vector<std::size_t> m_named;
    bool m_whole = false;
    std::size_t m_room = 0;
    // Free ranges by their start, apart from one another; the last may run
    // on to the end.
    std::vector<records::tiff::ByteRange> m_free;
    std::vector<records::tiff::ByteRange> m_takenBack;
    // Where the bytes past everything named or claimed start.
    std::size_t m_end = 0;
};

} // namespace engine::records::exif
