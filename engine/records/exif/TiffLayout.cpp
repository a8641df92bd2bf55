// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/exif/TiffLayout.h"

#include "engine/walks/ByteCursor.h"

#include <algorithm>
#include <set>
#include <string>

namespace engine::records::exif {

using namespace engine::makers;
using namespace engine::records::tiff;
using namespace engine::walks;

namespace {

constexpr uint16_t makeTag = 0x010f;
constexpr int deepestDirectory = 8;
// An entry of unknown meaning with more numbers than this holds data, not
// offsets.
constexpr uint32_t mostOffsetsOfUnknownMeaning = 16;

// The offset and length entries of the data a directory names: strips,
// tiles, a thumbnail, and the free places a writer declared.
constexpr std::pair<uint16_t, uint16_t> dataPairs[] = { { stripOffsetsTag, stripByteCountsTag },
    { tileOffsetsTag, tileByteCountsTag }, { thumbnailOffsetTag, thumbnailLengthTag }, { 0x0120, 0x0121 } };

// Long entries that hold numbers, never offsets: sizes, counts, kinds.
bool holdsNumbers(uint16_t tag)
{
    static const std::set<uint16_t> numbers { 0x00fe, 0x00ff, 0x0100, 0x0101, 0x0116, 0x0117, 0x0142, 0x0143,
        0x0145, 0x0121, 0x0202, iptcTag, 0x8831, 0x8832, 0x8833, 0x8834, 0x8835, 0xa002, 0xa003, 0xc61a,
        0xc61d, 0xc68d, 0xc68e, 0xc6f3 };
    return numbers.contains(tag);
}

class Walk
{
public:
    Walk(const TiffBytes &tiff, const StructurePlace &place, WalkBudget &budget)
        : m_tiff(tiff)
        , m_place(place)
        , m_budget(budget)
    { }

    TiffLayout layout()
    {
        m_layout.whole = true;
        use(0, 8);
        if (const std::optional<uint32_t> first = m_tiff.firstDirectory())
            chain(*first, 0);
        if (m_budget.spent())
            m_layout.whole = false;
        return std::move(m_layout);
    }

private:
    std::size_t size() const { return m_tiff.bytes().size(); }

    void use(uint64_t at, uint64_t count)
    {
        if (count > 0 && at < size() && count <= size() - at)
            m_layout.inUse.push_back({ std::size_t(at), std::size_t(at + count) });
        else if (count > 0 && at < m_place.fileEnd && size() < m_place.fileEnd)
            m_layout.pastTheEnd = true;
    }

    void name(uint64_t at)
    {
        if (at > 0 && at < size())
            m_layout.named.push_back(std::size_t(at));
    }

    // A directory the structure names at at; false where it names one
    // that does not read.
    bool reachable(uint64_t at) const { return at == 0 || at >= size(); }

    // The directories of a chain from at, each with what it names.
    void chain(uint64_t at, int depth)
    {
        for (uint64_t next = at; !reachable(next);) {
            const std::optional<TiffDirectory> read = directory(next, depth);
            if (!read)
                return;
            next = read->next;
        }
    }

    // The directory at at, read once however often it is named; none
    // where it was read before or does not read.
    std::optional<TiffDirectory> directory(uint64_t at, int depth)
    {
        if (reachable(at) || !m_visited.insert(std::size_t(at)).second)
            return std::nullopt;
        std::optional<TiffDirectory> read
            = depth <= deepestDirectory ? m_tiff.directory(std::size_t(at)) : std::nullopt;
        if (!read && depth <= deepestDirectory && m_tiff.slice(at, 6) && m_tiff.bytes()[at] == 0
            && m_tiff.bytes()[at + 1] == 0) {
            // A directory of no entries: its count and its next offset.
            use(at, 6);
            return std::nullopt;
        }
        if (!read || !m_budget.spend(read->end - read->at)) {
            m_layout.whole = false;
            return std::nullopt;
        }
        use(read->at, read->end - read->at);
        entries(*read, depth);
        return read;
    }

    void entries(const TiffDirectory &read, int depth)
    {
        for (const TiffEntry &entry : read.entries) {
            if (!entry.size) {
                // Of a type no reader sizes: its field may name anything.
                name(entry.field);
                continue;
            }
            if (!entry.inlined())
                use(entry.field, *entry.size);
            if (entry.tag == makeTag && m_make.empty()) {
                if (const std::optional<std::span<const Exiv2::byte>> value = m_tiff.value(entry))
                    m_make.assign(reinterpret_cast<const char *>(value->data()), value->size());
            }
        }
        for (const TiffEntry &entry : read.entries) {
            if (!entry.size)
                continue;
            if (entry.tag == exifPointerTag || entry.tag == gpsPointerTag
                || entry.tag == interoperabilityPointerTag) {
                if (const std::optional<uint32_t> at = m_tiff.number(entry))
                    directory(*at, depth + 1);
            } else if (entry.tag == subImagesTag && (entry.type == 4 || entry.type == 13)) {
                eachNumber(entry, [&](uint32_t at) { chain(at, depth + 1); });
            } else if (entry.tag == makerNoteTiffTag && !entry.inlined()) {
                makerNote(entry);
            } else if ((entry.type == 4 || entry.type == 13) && !holdsNumbers(entry.tag) && !isData(entry.tag)
                && entry.count <= mostOffsetsOfUnknownMeaning) {
                eachNumber(entry, [&](uint32_t at) { name(at); });
            }
        }
        data(read);
    }

    static bool isData(uint16_t tag)
    {
        return std::any_of(std::begin(dataPairs), std::end(dataPairs),
            [&](const auto &pair) { return pair.first == tag || pair.second == tag; });
    }

public:
    // The strips, tiles, thumbnail and declared free places the directory
    // names.
    std::vector<ByteRange> data(const TiffDirectory &read)
    {
        const std::size_t from = m_layout.inUse.size();
        for (const auto &[offsetTag, lengthTag] : dataPairs) {
            const TiffEntry *offsets = read.find(offsetTag);
            const TiffEntry *lengths = read.find(lengthTag);
            if (!offsets || !lengths)
                continue;
            if (offsetTag == stripOffsetsTag || offsetTag == tileOffsetsTag) {
                const std::optional<std::size_t> at = m_tiff.valueAt(*lengths);
                if (at && lengths->size && m_tiff.slice(*at, *lengths->size))
                    m_layout.pictureSizes.push_back({ *at, std::size_t(*at + *lengths->size) });
            }
            std::vector<uint32_t> at;
            eachNumber(*offsets, [&](uint32_t n) { at.push_back(n); });
            std::size_t i = 0;
            eachNumber(*lengths, [&](uint32_t length) {
                if (i < at.size())
                    use(at[i++], length);
            });
        }
        return { m_layout.inUse.begin() + std::ptrdiff_t(from), m_layout.inUse.end() };
    }

private:
    // Each of a short or long entry's numbers that lies within the
    // structure, each from the budget.
    template <typename Each> void eachNumber(const TiffEntry &entry, Each each)
    {
        const bool shorts = entry.type == 3 || entry.type == 8;
        if (!shorts && entry.type != 4 && entry.type != 9 && entry.type != 13)
            return;
        const std::size_t width = shorts ? 2 : 4;
        const std::optional<std::size_t> at = m_tiff.valueAt(entry);
        if (!at)
            return;
        const uint64_t within = std::min<uint64_t>(entry.count, (size() - *at) / width);
        std::optional<ByteCursor> cursor = ByteCursor(m_tiff.bytes()).at(*at);
        for (uint64_t i = 0; cursor && i < within; ++i) {
            if (!m_budget.spend(width))
                return;
            const std::optional<uint32_t> n = width == 2
                ? std::optional<uint32_t>(cursor->uint16(m_tiff.order()))
                : cursor->uint32(m_tiff.order());
            if (!n)
                return;
            each(*n);
        }
    }

    // The note's own bytes are its entry's value; what its entries point
    // to beyond them is its too. A note whose layout does not read leaves
    // what it points to unknown.
    void makerNote(const TiffEntry &entry)
    {
        const std::optional<std::span<const Exiv2::byte>> value = m_tiff.value(entry);
        if (!value)
            return;
        const std::size_t start = std::size_t(value->data() - m_tiff.bytes().data());
        const std::optional<MakerNoteReading> reading
            = readMakerNote(m_tiff, m_place, start, value->size(), m_make, m_budget);
        if (!reading || !reading->whole) {
            m_layout.whole = false;
            return;
        }
        // Values it names elsewhere in the file, or by where they stand in
        // the file, stay where they are only while the structure does.
        if (!reading->outside.empty() || !reading->fileOffsets.empty())
            m_layout.pastTheEnd = true;
        for (const auto &[from, to] : reading->extent.beyondCount)
            use(from, to > from ? to - from : 0);
    }

    const TiffBytes &m_tiff;
    const StructurePlace &m_place;
    WalkBudget &m_budget;
    std::set<std::size_t> m_visited;
    std::string m_make;
    TiffLayout m_layout;
};

} // namespace

TiffLayout tiffLayout(const TiffBytes &tiff, const StructurePlace &place, WalkBudget &budget)
{
    return Walk(tiff, place, budget).layout();
}

std::vector<ByteRange> namedData(const TiffBytes &tiff, const TiffDirectory &directory, WalkBudget &budget)
{
    const StructurePlace place { 0, tiff.bytes().size() };
    return Walk(tiff, place, budget).data(directory);
}

} // namespace engine::records::exif
