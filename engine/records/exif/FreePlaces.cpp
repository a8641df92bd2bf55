// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/exif/FreePlaces.h"

#include <algorithm>

namespace engine::records::exif {

using namespace engine::makers;
using namespace engine::records::tiff;
using namespace engine::walks;

namespace {

// Rounds an offset up to even: 7 gives 8, and 8 stays 8.
std::size_t onWordBoundary(std::size_t at)
{
    return at + (at & 1);
}

// The range must lie within bytes; an empty range counts as all zero.
bool allZero(std::span<const Exiv2::byte> bytes, ByteRange range)
{
    return std::all_of(bytes.begin() + std::ptrdiff_t(range.start), bytes.begin() + std::ptrdiff_t(range.end),
        [](Exiv2::byte b) { return b == 0; });
}

} // namespace

// Sorts by start, then end, and keeps in m_reach the furthest end of each range and all before it:
// ranges {0,10}, {4,6}, {12,20} give reaches 10, 10, 20.
RangesInUse::RangesInUse(std::vector<ByteRange> ranges)
    : m_ranges(std::move(ranges))
{
    std::sort(m_ranges.begin(), m_ranges.end(), [](const ByteRange &a, const ByteRange &b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    m_reach.reserve(m_ranges.size());
    std::size_t reach = 0;
    for (const ByteRange &range : m_ranges) {
        reach = std::max(reach, range.end);
        m_reach.push_back(reach);
    }
}

// True only when exactly one range starts inside the given one and equals it, and no earlier range
// reaches past its start; an empty range is never alone.
bool RangesInUse::alone(ByteRange range) const
{
    if (range.end <= range.start)
        return false;
    // The ranges that start within it; those before it reach into it when
    // the furthest of them ends past its start.
    const auto first = std::lower_bound(m_ranges.begin(), m_ranges.end(), range.start,
        [](const ByteRange &r, std::size_t at) { return r.start < at; });
    const auto last = std::lower_bound(
        first, m_ranges.end(), range.end, [](const ByteRange &r, std::size_t at) { return r.start < at; });
    if (last - first != 1 || first->start != range.start || first->end != range.end)
        return false;
    const std::size_t before = std::size_t(first - m_ranges.begin());
    // With {0,10}, {4,6}, {12,20}, asking for {4,6} finds one match, but the reach before it is
    // 10, past 4, so it is not alone.
    return before == 0 || m_reach[before - 1] <= range.start;
}

// m_room is how far claims may reach: the whole buffer when the layout runs past its end, else
// room.
FreePlaces::FreePlaces(
    std::span<const Exiv2::byte> bytes, const TiffLayout &layout, std::size_t room, WalkBudget &budget)
    : m_inUse(layout.inUse)
    , m_named(layout.named)
    , m_whole(layout.whole)
    , m_room(layout.pastTheEnd ? bytes.size() : room)
    , m_end(bytes.size())
{
    std::sort(m_named.begin(), m_named.end());
    std::vector<ByteRange> used = layout.inUse;
    std::sort(
        used.begin(), used.end(), [](const ByteRange &a, const ByteRange &b) { return a.start < b.start; });
    // Without a whole layout no gap is counted free, and takeBack refuses every range.
    if (!m_whole)
        return;
    // The ranges between those in use that hold nothing but zeroes and
    // that nothing names, and whatever of the kind ends the structure.
    const auto freeBetween = [&](std::size_t from, std::size_t to) {
        const ByteRange gap { from, to };
        // The budget is charged before the bytes are read, so a spent budget leaves the gap
        // unused.
        return to > from && budget.spend(to - from) && allZero(bytes, gap)
            && std::none_of(
                m_named.begin(), m_named.end(), [&](std::size_t at) { return at >= from && at < to; });
    };
    // reached is the furthest end so far, so overlapping ranges open no gap: {0,8}, {2,12},
    // {16,20} leave only 12 to 16.
    std::size_t reached = 0;
    for (const ByteRange &range : used) {
        if (range.start > reached && freeBetween(reached, range.start))
            m_free.push_back({ reached, range.start });
        reached = std::max(reached, range.end);
    }
    // Unnamed zeroes after the last range in use become part of the open end, so m_end moves back
    // to reached and claims can start there.
    if (reached < bytes.size() && !layout.pastTheEnd && freeBetween(reached, bytes.size()))
        m_end = reached;
    else
        m_end = std::max(reached, bytes.size());
}

bool FreePlaces::alone(ByteRange range) const
{
    return m_inUse.alone(range) && std::none_of(m_named.begin(), m_named.end(), [&](std::size_t at) {
        return at >= range.start && at < range.end;
    });
}

bool FreePlaces::takeBack(ByteRange range)
{
    // A range taken back once, or overlapping one that was, is refused, so the same bytes are
    // never freed twice.
    if (!m_whole || !alone(range)
        || std::any_of(m_takenBack.begin(), m_takenBack.end(),
            [&](const ByteRange &r) { return r.start < range.end && range.start < r.end; }))
        return false;
    m_takenBack.push_back(range);
    release(range);
    return true;
}

void FreePlaces::release(ByteRange range)
{
    m_free.push_back(range);
    std::sort(m_free.begin(), m_free.end(),
        [](const ByteRange &a, const ByteRange &b) { return a.start < b.start; });
    std::vector<ByteRange> merged;
    // Touching or overlapping free ranges merge: {4,8} and {8,12} become {4,12}.
    for (const ByteRange &r : m_free) {
        if (!merged.empty() && merged.back().end >= r.start)
            merged.back().end = std::max(merged.back().end, r.end);
        else
            merged.push_back(r);
    }
    // What reaches the end runs on past it, where nothing past it is named.
    if (!merged.empty() && merged.back().end >= m_end && m_room > m_end) {
        // With m_end 100, a last free range {90,100} and room 120, m_end becomes 90 and that range
        // is dropped.
        m_end = std::min(m_end, merged.back().start);
        merged.pop_back();
    }
    m_free = std::move(merged);
}

std::optional<std::size_t> FreePlaces::claim(std::size_t size, std::optional<ByteRange> replaced)
{
    // Splits the free range around the claimed bytes; inserting the tail before the head at the
    // same index keeps m_free in order.
    const auto carve = [&](std::size_t i, std::size_t at) {
        const ByteRange was = m_free[i];
        m_free.erase(m_free.begin() + std::ptrdiff_t(i));
        if (at + size < was.end)
            m_free.insert(m_free.begin() + std::ptrdiff_t(i), { at + size, was.end });
        if (was.start < at)
            m_free.insert(m_free.begin() + std::ptrdiff_t(i), { was.start, at });
        return at;
    };
    if (replaced) {
        for (std::size_t i = 0; i < m_free.size(); ++i) {
            if (m_free[i].start <= replaced->start && replaced->start + size <= m_free[i].end)
                return carve(i, replaced->start);
        }
        if (replaced->start >= m_end && replaced->start + size <= m_room) {
            if (replaced->start > m_end)
                m_free.push_back({ m_end, replaced->start });
            m_end = replaced->start + size;
            return replaced->start;
        }
    }
    for (std::size_t i = 0; i < m_free.size(); ++i) {
        const std::size_t at = onWordBoundary(m_free[i].start);
        if (at + size <= m_free[i].end)
            return carve(i, at);
    }
    const std::size_t at = onWordBoundary(m_end);
    // Compared as a subtraction so that at plus size cannot overflow.
    if (at > m_room || size > m_room - at)
        return std::nullopt;
    m_end = at + size;
    return at;
}

} // namespace engine::records::exif
