// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/exif/ExifInPlace.h"

#include "engine/edits/FailureWords.h"
#include "engine/records/exif/ExifTagRules.h"
#include "engine/records/photoshop/PhotoshopResources.h"

#include <exiv2/error.hpp>
#include <exiv2/jpgimage.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>

namespace engine::records::exif {

using namespace engine::edits;
using namespace engine::makers;
using namespace engine::records::photoshop;
using namespace engine::records::tiff;
using namespace engine::walks;

namespace {

constexpr std::size_t entrySize = 12;
// Where a CR2 file's header gives its raw data's directory.
constexpr std::size_t cr2RawDirectoryAt = 12;
constexpr uint16_t colourProfileTag = 0x8773;

using Branch = DirectoryPath::Branch;

[[noreturn]] void cannotPlace(const std::string &why)
{
    failInWords("the file's layout could not be kept as it stands", why);
}

bool sameValue(const TiffBytes &a, const TiffEntry &x, const TiffBytes &b, const TiffEntry &y)
{
    if (x.type != y.type || x.count != y.count)
        return false;
    const std::optional<std::span<const Exiv2::byte>> was = a.value(x);
    const std::optional<std::span<const Exiv2::byte>> is = b.value(y);
    return was && is && std::equal(was->begin(), was->end(), is->begin(), is->end());
}

// Where the entry's value lies outside it, within the structure.
std::optional<ByteRange> valueRange(const TiffBytes &tiff, const TiffEntry &entry)
{
    if (!entry.size || entry.inlined() || !tiff.slice(entry.field, *entry.size))
        return std::nullopt;
    return ByteRange { entry.field, std::size_t(entry.field + *entry.size) };
}

// The library adds the IPTC it writes into a TIFF's Photoshop resources
// too, even where they held none and the first directory keeps the IPTC
// under an entry of its own: the IPTC would stand twice, the second copy
// new. Such resources stay as they were.
bool resourcesWithoutIptc(const DirectoryPath &path, const TiffDirectory &was, const TiffBytes &before,
    const TiffEntry &original, const TiffDirectory &written)
{
    if (path != DirectoryPath { Branch::Chain, 0 } || original.tag != resourcesTag || !was.find(iptcTag)
        || !written.find(iptcTag))
        return false;
    const std::optional<std::span<const Exiv2::byte>> resources = before.value(original);
    return resources && !findResource(resources->data(), long(resources->size()), 0, Exiv2::Photoshop::iptc_);
}

// The library's group of the values a directory holds.
const char *groupOf(const DirectoryPath &path)
{
    switch (path.branch) {
    case Branch::Exif:
        return "Photo";
    case Branch::Gps:
        return "GPSInfo";
    case Branch::Interoperability:
        return "Iop";
    case Branch::Chain:
        break;
    }
    static const char *const pages[] = { "Image", "Thumbnail", "Image2", "Image3" };
    return path.page < std::size(pages) ? pages[path.page] : nullptr;
}

// Whether an entry the library left out of its encoding stays as it
// stands: one that names the picture's data, or whose value the edited
// Exif still holds, left out by the library on its own (where a directory
// holds a tag more than once, as some phones' their maker note, the
// library writes it once). The IPTC, the XMP, the Photoshop resources and
// the colour profile it encodes from the image's other groups, whatever
// the Exif still says of them. occurrence: how many of the tag stand
// before it in its directory.
bool leftOutOnItsOwn(
    const Exiv2::ExifData *edited, const DirectoryPath &path, uint16_t tag, std::size_t occurrence)
{
    // A maker note goes where a clear took it.
    if (namesLaidOutData(path, tag) && tag != makerNoteTiffTag)
        return true;
    const char *group = groupOf(path);
    if (!edited || !group || tag == iptcTag || tag == resourcesTag || tag == xmpTag || tag == colourProfileTag
        || pointedPath(path, tag))
        return false;
    const Exiv2::ExifKey key(tag, group);
    const auto held = std::count_if(edited->begin(), edited->end(),
        [&](const Exiv2::Exifdatum &datum) { return datum.key() == key.key(); });
    return std::size_t(held) > occurrence;
}

// The entry of the tag that as many of it stand before in the directory;
// a directory may hold a tag more than once.
const TiffEntry *occurrenceOf(const TiffDirectory &directory, uint16_t tag, std::size_t before)
{
    for (const TiffEntry &entry : directory.entries) {
        if (entry.tag == tag && before-- == 0)
            return &entry;
    }
    return nullptr;
}

// Whether the edited Exif holds a value of the directory.
bool holdsAny(const Exiv2::ExifData *edited, const DirectoryPath &path)
{
    const char *group = groupOf(path);
    return !edited || !group
        || std::any_of(edited->begin(), edited->end(),
            [&](const Exiv2::Exifdatum &datum) { return datum.groupName() == group; });
}

ByteRange tableRange(const TiffDirectory &directory)
{
    return { directory.at, directory.end };
}

// An entry of a directory written again: the original's as it stands, a
// pointer to a directory, or the written file's with its value.
struct PlannedEntry
{
    enum class From : std::uint8_t { Original, Pointer, Written, Edited } from = From::Original;
    TiffEntry entry;
    // The original's entry it is, where it is one.
    const TiffEntry *was = nullptr;
    std::optional<DirectoryPath> child = {};
    // Its twelve bytes, and a written value that does not fit them, as
    // they stand where it was taken from.
    std::array<Exiv2::byte, entrySize> bytes = {};
    std::vector<Exiv2::byte> value = {};
    // Where that value goes.
    std::size_t valueAt = 0;
};

struct PlannedDirectory
{
    DirectoryPath path;
    const TiffDirectory *was = nullptr;
    const TiffDirectory *is = nullptr;
    std::vector<PlannedEntry> entries;
    bool rewritten = false;
    // Where its entries stand in the finished structure.
    std::size_t at = 0;

    std::size_t size() const { return 2 + entries.size() * entrySize + 4; }
};

// What the finished structure's directory at path holds: the original's
// entries where the written structure's read the same, name data the
// library laid out anew, or were left out by the library on its own; a
// pointer where they name a directory; and the written structure's where
// its values changed.
// A further page's IPTC, its block of resources and the values it gives of
// its own (isPageValue), which the library writes as the page held them
// where the page is one of a document's own: they follow the edited Exif,
// which a clean takes them from and a write brings in step. The entry as the edited Exif holds it, its bytes
// set; none where the edited Exif no longer holds it; the written entry's own where it holds what the library
// wrote.
std::optional<PlannedEntry> pageCopy(const DirectoryPath &path, const TiffEntry &written,
    const TiffBytes &after, const Exiv2::ExifData &edited, bool &taken)
{
    taken = false;
    const char *group = groupOf(path);
    if (path.branch != Branch::Chain || path.page == 0 || !group
        || (written.tag != iptcTag && written.tag != resourcesTag && !isPageValue(written.tag)))
        return std::nullopt;
    const auto datum = edited.findKey(Exiv2::ExifKey(written.tag, group));
    if (datum == edited.end()) {
        taken = true;
        return std::nullopt;
    }
    std::vector<Exiv2::byte> value(std::size_t(std::max(datum->size(), 0L)));
    if (!value.empty())
        datum->copy(value.data(), after.order());
    const std::optional<std::span<const Exiv2::byte>> wrote = after.value(written);
    if (value.empty() || (wrote && std::equal(wrote->begin(), wrote->end(), value.begin(), value.end())))
        return std::nullopt;
    PlannedEntry edit { PlannedEntry::From::Edited, written };
    edit.entry.type = uint16_t(datum->typeId());
    edit.entry.count = uint32_t(datum->count());
    edit.entry.size = value.size();
    // A new value of its own: the old one is taken back.
    edit.was = nullptr;
    Exiv2::us2Data(edit.bytes.data(), written.tag, after.order());
    Exiv2::us2Data(edit.bytes.data() + 2, edit.entry.type, after.order());
    Exiv2::ul2Data(edit.bytes.data() + 4, edit.entry.count, after.order());
    if (value.size() <= 4)
        std::copy(value.begin(), value.end(), edit.bytes.begin() + 8);
    else
        edit.value = std::move(value);
    return edit;
}

PlannedDirectory plan(const PlacedDirectory &written, const std::vector<PlacedDirectory> &originals,
    const TiffBytes &before, const TiffBytes &after, const Exiv2::ExifData *edited,
    const std::vector<std::size_t> &asTheyStand)
{
    const TiffDirectory *was = directoryAt(originals, written.path);
    PlannedDirectory planned { written.path, was, &written.directory, {}, false, 0 };
    std::map<uint16_t, std::size_t> seen;
    // The tags of values the write changed, which stand as often as the
    // library writes them.
    std::set<uint16_t> changed;
    for (const TiffEntry &entry : written.directory.entries) {
        const TiffEntry *original = was ? occurrenceOf(*was, entry.tag, seen[entry.tag]++) : nullptr;
        bool taken = false;
        if (std::optional<PlannedEntry> copy
            = edited ? pageCopy(written.path, entry, after, *edited, taken) : std::nullopt) {
            planned.entries.push_back(std::move(*copy));
            continue;
        }
        if (taken)
            continue;
        const std::optional<DirectoryPath> child = pointedPath(written.path, entry.tag);
        // A pointer to a directory the original reads by another path
        // (some cameras name the first directory again) stays as it is.
        const uint32_t named = original ? before.number(*original).value_or(0) : 0;
        const bool another = child && !directoryAt(originals, *child) && named != 0
            && std::any_of(originals.begin(), originals.end(),
                [&](const PlacedDirectory &placed) { return placed.directory.at == named; });
        if (child && !another) {
            planned.entries.push_back(
                { PlannedEntry::From::Pointer, original ? *original : entry, original, child });
        } else if (child) {
            planned.entries.push_back({ PlannedEntry::From::Original, *original, original });
        } else if (namesLaidOutData(written.path, entry.tag)) {
            if (!original)
                cannotPlace("the library wrote picture data the file does not hold");
            planned.entries.push_back({ PlannedEntry::From::Original, *original, original });
        } else if (original
            && (std::find(asTheyStand.begin(), asTheyStand.end(), original->at) != asTheyStand.end()
                || sameValue(before, *original, after, entry)
                || resourcesWithoutIptc(written.path, *was, before, *original, written.directory))) {
            planned.entries.push_back({ PlannedEntry::From::Original, *original, original });
        } else {
            if (!entry.size || (!entry.inlined() && !after.value(entry)))
                cannotPlace("the library wrote a value that cannot be read");
            planned.entries.push_back({ PlannedEntry::From::Written, entry });
            changed.insert(entry.tag);
        }
    }
    // What the library left out on its own stays where it stands, among
    // the others by its tag.
    std::map<uint16_t, std::size_t> counted;
    for (std::size_t i = 0; was && i < was->entries.size(); ++i) {
        const TiffEntry &entry = was->entries[i];
        const std::size_t occurrence = counted[entry.tag]++;
        if (occurrence >= seen[entry.tag] && !changed.contains(entry.tag)
            && leftOutOnItsOwn(edited, written.path, entry.tag, occurrence)) {
            const auto after = std::find_if(planned.entries.begin(), planned.entries.end(),
                [&](const PlannedEntry &e) { return e.entry.tag > entry.tag; });
            planned.entries.insert(after, { PlannedEntry::From::Original, entry, &entry });
        }
    }
    for (PlannedEntry &e : planned.entries) {
        if (e.from == PlannedEntry::From::Edited)
            continue;
        const bool fromOriginal = e.from != PlannedEntry::From::Written && e.was;
        const std::span<const Exiv2::byte> from
            = *(fromOriginal ? before : after).slice(e.entry.at, entrySize);
        std::copy(from.begin(), from.end(), e.bytes.begin());
        if (e.from == PlannedEntry::From::Written && !e.entry.inlined()) {
            const std::span<const Exiv2::byte> value = *after.value(e.entry);
            e.value.assign(value.begin(), value.end());
        }
    }
    // Entries the original holds, in its order, need not be written again.
    planned.rewritten = !was || was->entries.size() != planned.entries.size();
    for (std::size_t i = 0; !planned.rewritten && i < planned.entries.size(); ++i)
        planned.rewritten = planned.entries[i].was != &was->entries[i];
    return planned;
}

// The finished structure's bytes as changes over the original's: what is
// written over them, and what runs on past their end.
// Ranges of bytes, each kept once: one that meets another joins it.
class ZeroedRanges
{
public:
    void add(std::size_t start, std::size_t end)
    {
        auto next = m_ranges.upper_bound(start);
        if (next != m_ranges.begin() && std::prev(next)->second >= start)
            --next;
        while (next != m_ranges.end() && next->first <= end) {
            start = std::min(start, next->first);
            end = std::max(end, next->second);
            next = m_ranges.erase(next);
        }
        m_ranges.emplace(start, end);
    }
    const std::map<std::size_t, std::size_t> &ranges() const { return m_ranges; }

private:
    std::map<std::size_t, std::size_t> m_ranges;
};

class Overlay
{
public:
    Overlay(std::span<const Exiv2::byte> original, Exiv2::ByteOrder order)
        : m_original(original)
        , m_order(order)
    { }

    void write(std::size_t at, std::span<const Exiv2::byte> bytes)
    {
        const std::size_t size = m_original.size();
        if (at + bytes.size() > size) {
            const std::size_t from = std::max(at, size);
            const std::span<const Exiv2::byte> past = bytes.subspan(from - at);
            if (std::size_t(m_tail.size()) < from - size + past.size())
                m_tail.resize(qsizetype(from - size + past.size()), '\0');
            std::copy(past.begin(), past.end(), m_tail.begin() + qsizetype(from - size));
            bytes = bytes.first(from > at ? from - at : 0);
        }
        if (bytes.empty())
            return;
        // The patches it touches, joined with it into one.
        std::size_t start = at;
        std::size_t end = at + bytes.size();
        auto first = m_patches.lower_bound(start);
        if (first != m_patches.begin()) {
            const auto before = std::prev(first);
            if (before->first + std::size_t(before->second.size()) >= start)
                first = before;
        }
        auto last = first;
        while (last != m_patches.end() && last->first <= end)
            ++last;
        for (auto p = first; p != last; ++p) {
            start = std::min(start, p->first);
            end = std::max(end, p->first + std::size_t(p->second.size()));
        }
        QByteArray joined(reinterpret_cast<const char *>(m_original.data() + start), qsizetype(end - start));
        for (auto p = first; p != last; ++p)
            joined.replace(qsizetype(p->first - start), p->second.size(), p->second);
        joined.replace(qsizetype(at - start), qsizetype(bytes.size()),
            reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
        m_patches.erase(first, last);
        m_patches.emplace(start, std::move(joined));
    }

    // What is written after it lies over it. The zeroes themselves are laid
    // out only by splices(), up to where the structure ends: what a clean
    // frees past its new end (a layered TIFF's layers) costs nothing.
    void zero(ByteRange range)
    {
        const std::size_t size = m_original.size();
        if (range.end > size && std::size_t(m_tail.size()) > range.start - std::min(range.start, size)) {
            const std::size_t from = std::max(range.start, size) - size;
            const std::size_t to = std::min<std::size_t>(range.end - size, std::size_t(m_tail.size()));
            std::fill(m_tail.begin() + qsizetype(from), m_tail.begin() + qsizetype(to), '\0');
        }
        const std::size_t start = std::min(range.start, size);
        const std::size_t end = std::min(range.end, size);
        if (start >= end)
            return;
        for (auto p = overlapping(start); p != m_patches.end() && p->first < end; ++p) {
            const std::size_t from = std::max(start, p->first) - p->first;
            const std::size_t to = std::min(end, p->first + std::size_t(p->second.size())) - p->first;
            std::fill(p->second.begin() + qsizetype(from), p->second.begin() + qsizetype(to), '\0');
        }
        m_zeroes.add(start, end);
    }

    void number(std::size_t at, std::size_t value)
    {
        std::array<Exiv2::byte, 4> bytes {};
        Exiv2::ul2Data(bytes.data(), uint32_t(value), m_order);
        write(at, bytes);
    }

    // The changes, the structure ending at end.
    edits::Splices splices(std::size_t end) const
    {
        const std::size_t size = m_original.size();
        edits::Splices splices(size);
        // The zeroes where nothing was written over them.
        for (const auto &[start, stop] : m_zeroes.ranges()) {
            std::size_t at = start;
            const std::size_t last = std::min(stop, end);
            for (auto p = overlapping(start); at < last; ++p) {
                const std::size_t gapEnd = p != m_patches.end() ? std::min(p->first, last) : last;
                if (gapEnd > at
                    && std::any_of(m_original.begin() + qsizetype(at), m_original.begin() + qsizetype(gapEnd),
                        [](Exiv2::byte b) { return b != 0; }))
                    splices.add(at, gapEnd - at, QByteArray(qsizetype(gapEnd - at), '\0'));
                if (p == m_patches.end())
                    break;
                at = std::max(at, p->first + std::size_t(p->second.size()));
            }
        }
        for (const auto &[at, bytes] : m_patches) {
            if (at >= end)
                continue;
            const std::size_t length = std::min<std::size_t>(std::size_t(bytes.size()), end - at);
            if (!std::equal(bytes.begin(), bytes.begin() + qsizetype(length),
                    reinterpret_cast<const char *>(m_original.data() + at)))
                splices.add(at, length, bytes.first(qsizetype(length)));
        }
        if (end < size)
            splices.add(end, size - end, QByteArray());
        else if (end > size)
            splices.add(size, 0, m_tail.leftJustified(qsizetype(end - size), '\0', true));
        return splices;
    }

private:
    // The first patch that ends past at.
    using Patches = std::map<std::size_t, QByteArray>;
    template <class Map> static auto overlapping(Map &patches, std::size_t at)
    {
        auto first = patches.upper_bound(at);
        if (first != patches.begin()
            && std::prev(first)->first + std::size_t(std::prev(first)->second.size()) > at)
            --first;
        return first;
    }
    Patches::const_iterator overlapping(std::size_t at) const { return overlapping(m_patches, at); }
    Patches::iterator overlapping(std::size_t at) { return overlapping(m_patches, at); }

    std::span<const Exiv2::byte> m_original;
    Exiv2::ByteOrder m_order;
    Patches m_patches;
    QByteArray m_tail;
    // Where zeroes stand, joined where they touch.
    ZeroedRanges m_zeroes;
};

} // namespace

std::optional<ExifInPlace> ExifInPlace::of(std::span<const Exiv2::byte> structure,
    const StructurePlace &place, std::size_t room, bool cr2, WalkBudget &budget)
{
    const std::optional<TiffBytes> tiff = TiffBytes::ofRawFile(structure);
    if (!tiff)
        return std::nullopt;
    std::vector<PlacedDirectory> directories = libraryDirectories(*tiff, budget);
    if (!directoryAt(directories, { Branch::Chain, 0 })
        || std::any_of(directories.begin(), directories.end(), [](const PlacedDirectory &placed) {
               return placed.directory.entries.size() > mostEntriesTheLibraryReads;
           }))
        return std::nullopt;
    TiffLayout layout = tiffLayout(*tiff, place, budget);
    if (budget.spent())
        return std::nullopt;
    return ExifInPlace(structure, std::move(directories), std::move(layout),
        std::min<std::size_t>(room, std::numeric_limits<uint32_t>::max()), cr2);
}

edits::Splices ExifInPlace::edit(
    std::span<const Exiv2::byte> written, const Exiv2::ExifData *edited, WalkBudget &budget) const
{
    const TiffBytes before = *TiffBytes::ofRawFile(m_structure);
    const std::optional<TiffBytes> after = TiffBytes::ofRawFile(written);
    if (!after || after->order() != before.order())
        cannotPlace("the library wrote it in another byte order");
    const Exiv2::ByteOrder order = before.order();
    const std::vector<PlacedDirectory> writtenDirectories = libraryDirectories(*after, budget);
    if (!directoryAt(writtenDirectories, { Branch::Chain, 0 }))
        cannotPlace("the library's first directory cannot be read");

    std::vector<PlannedDirectory> planned;
    const auto plannedAt = [&](const DirectoryPath &path) -> const PlannedDirectory * {
        const auto found = std::find_if(
            planned.begin(), planned.end(), [&](const PlannedDirectory &p) { return p.path == path; });
        return found != planned.end() ? &*found : nullptr;
    };
    // A directory counts where the finished structure's pointer leads to
    // it; its parent comes before it.
    const auto pointedTo = [&](const DirectoryPath &path) {
        return std::any_of(planned.begin(), planned.end(), [&](const PlannedDirectory &p) {
            return std::any_of(p.entries.begin(), p.entries.end(), [&](const PlannedEntry &e) {
                return e.from == PlannedEntry::From::Pointer && e.child == path;
            });
        });
    };
    for (const PlacedDirectory &placed : writtenDirectories) {
        if (placed.path.branch == Branch::Chain && !directoryAt(m_directories, placed.path))
            cannotPlace("the library wrote a page the file does not hold");
        if (placed.path.branch == Branch::Chain || pointedTo(placed.path))
            planned.push_back(plan(placed, m_directories, before, *after, edited, m_asTheyStand));
    }

    // The pages the library wrote no more and the edited Exif holds no
    // value of (a JPEG's thumbnail a clear took) go, with the chain after
    // them; those it left out on its own stay.
    std::size_t firstDropped = std::numeric_limits<std::size_t>::max();
    for (const PlacedDirectory &placed : m_directories) {
        if (placed.path.branch == Branch::Chain && placed.path.page > 0
            && !directoryAt(writtenDirectories, placed.path) && !holdsAny(edited, placed.path))
            firstDropped = std::min<std::size_t>(firstDropped, placed.path.page);
    }

    // Where each directory stands in the finished structure, once placed.
    const auto finalAt = [&](const DirectoryPath &path) -> std::optional<std::size_t> {
        if (const PlannedDirectory *p = plannedAt(path))
            return p->rewritten ? p->at : p->was->at;
        const TiffDirectory *was = directoryAt(m_directories, path);
        return was ? std::optional(was->at) : std::nullopt;
    };
    const auto nextOf = [&](const PlannedDirectory &p) -> uint32_t {
        const DirectoryPath next { Branch::Chain, std::uint8_t(p.path.page + 1) };
        if (p.path.branch == Branch::Chain && next.page >= firstDropped)
            return 0;
        if (p.path.branch == Branch::Chain && directoryAt(m_directories, next))
            return uint32_t(*finalAt(next));
        return p.was ? p.was->next : 0;
    };
    const bool changes = std::any_of(planned.begin(), planned.end(), [](const PlannedDirectory &p) {
        return p.rewritten
            || std::any_of(p.entries.begin(), p.entries.end(), [](const PlannedEntry &e) { return !e.was; });
    }) || std::any_of(m_directories.begin(), m_directories.end(), [&](const PlacedDirectory &placed) {
        return placed.path.branch != Branch::Chain && !plannedAt(placed.path);
    });
    if (!changes)
        return edits::Splices(m_structure.size());

    // What the change leaves unread, and nothing else names: the entries
    // of directories written again, and the values their new entries
    // replace or drop; the directories whose pointers went with what a
    // clear took.
    FreePlaces places(m_structure, m_layout, m_room, budget);
    const auto takeBack = [&](std::optional<ByteRange> range) {
        if (range)
            places.takeBack(*range);
    };
    for (const PlannedDirectory &p : planned) {
        if (!p.was || !p.rewritten)
            continue;
        takeBack(tableRange(*p.was));
        for (const TiffEntry &entry : p.was->entries) {
            if (std::none_of(p.entries.begin(), p.entries.end(),
                    [&](const PlannedEntry &e) { return e.was == &entry; }))
                takeBack(valueRange(before, entry));
        }
    }
    for (const PlacedDirectory &placed : m_directories) {
        const bool dropped = placed.path.branch == Branch::Chain ? placed.path.page >= firstDropped
                                                                 : !plannedAt(placed.path);
        if (!dropped)
            continue;
        takeBack(tableRange(placed.directory));
        for (const TiffEntry &entry : placed.directory.entries)
            takeBack(valueRange(before, entry));
        for (const ByteRange &range : namedData(before, placed.directory, budget))
            takeBack(range);
    }

    // Each directory written again, and each value of its own, goes where
    // the one it replaces stood when it fits there, else in a free place,
    // else after the end.
    const auto claim = [&](std::optional<ByteRange> old, std::size_t size) {
        const std::optional<std::size_t> at = places.claim(size, old);
        if (!at)
            cannotPlace("what grew would not fit in the room its container gives the Exif");
        return *at;
    };
    for (PlannedDirectory &p : planned) {
        if (!p.rewritten)
            continue;
        p.at = claim(p.was ? std::optional(tableRange(*p.was)) : std::nullopt, p.size());
        for (PlannedEntry &e : p.entries) {
            if ((e.from != PlannedEntry::From::Written && e.from != PlannedEntry::From::Edited)
                || e.entry.inlined())
                continue;
            const TiffEntry *old = p.was ? p.was->find(e.entry.tag) : nullptr;
            e.valueAt = claim(old ? valueRange(before, *old) : std::nullopt, std::size_t(*e.entry.size));
        }
    }

    Overlay out(m_structure, order);
    for (const ByteRange &range : places.takenBack())
        out.zero(range);

    for (const PlannedDirectory &p : planned) {
        if (!p.rewritten) {
            // Its entries stand; a pointer in them follows a directory
            // that moved.
            for (const PlannedEntry &e : p.entries) {
                const std::optional<std::size_t> child = e.child ? finalAt(*e.child) : std::nullopt;
                if (e.child && !child)
                    cannotPlace("a directory the library wrote cannot be read");
                if (child && *child != e.entry.field)
                    out.number(e.entry.fieldAt(), *child);
            }
            if (p.path.branch == Branch::Chain && nextOf(p) != p.was->next)
                out.number(p.was->end - 4, nextOf(p));
            continue;
        }
        std::vector<Exiv2::byte> table(p.size(), 0);
        Exiv2::us2Data(table.data(), uint16_t(p.entries.size()), order);
        for (std::size_t i = 0; i < p.entries.size(); ++i) {
            const PlannedEntry &e = p.entries[i];
            Exiv2::byte *slot = table.data() + 2 + i * entrySize;
            std::copy(e.bytes.begin(), e.bytes.end(), slot);
            if (e.from == PlannedEntry::From::Pointer) {
                const std::optional<std::size_t> child = finalAt(*e.child);
                if (!child)
                    cannotPlace("a directory the library wrote cannot be read");
                Exiv2::ul2Data(slot + 8, uint32_t(*child), order);
            } else if (!e.value.empty()) {
                Exiv2::ul2Data(slot + 8, uint32_t(e.valueAt), order);
                out.write(e.valueAt, e.value);
            }
        }
        Exiv2::ul2Data(table.data() + 2 + p.entries.size() * entrySize, nextOf(p), order);
        out.write(p.at, table);
    }

    const std::size_t first = *finalAt({ Branch::Chain, 0 });
    if (first != before.firstDirectory())
        out.number(4, first);
    const TiffDirectory *raw = directoryAt(m_directories, { Branch::Chain, 3 });
    if (m_cr2 && raw && before.uint32At(cr2RawDirectoryAt) == raw->at)
        out.number(cr2RawDirectoryAt, *finalAt({ Branch::Chain, 3 }));
    return out.splices(places.end());
}

} // namespace engine::records::exif
