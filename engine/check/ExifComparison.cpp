// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/check/ExifComparison.h"

#include "engine/check/ExifTags.h"
#include "engine/check/ExifWords.h"

#include <algorithm>
#include <unordered_map>

namespace engine::check {

namespace {

// Whether two values of one type read the same, each in its own byte
// order: a write may turn the whole Exif into the other.
bool sameValue(const Entry &a, Order aOrder, const Entry &b, Order bOrder)
{
    // Types 5 and 10 are pairs of 4-byte numbers, so each half is reversed on its own rather than
    // the 8 bytes as one.
    const std::uint64_t unit = a.type == 5 || a.type == 10 ? 4 : typeSize(a.type);
    // When the orders match, the sizes differ, or the units are single bytes, no reversal can
    // matter, and the bytes are compared as they stand.
    if (aOrder == bOrder || a.value.size() != b.value.size() || unit <= 1)
        return sameBytes(a.value, b.value);
    // Each unit must read reversed on the other side: a short stored 01 02 in little order equals
    // 02 01 in big order.
    for (std::size_t at = 0; at < a.value.size(); at += std::size_t(unit)) {
        for (std::size_t i = 0; i < unit && at + i < a.value.size(); ++i) {
            if (a.value[at + i] != b.value[at + std::size_t(unit) - 1 - i])
                return false;
        }
    }
    return true;
}

// Holds references to both inventories and the rules, so it must not outlive them; exifDifference
// uses it only as a temporary.
class Comparison
{
public:
    Comparison(const ExifInventory &was, const ExifInventory &is, const WhatMayChange &allowed, Format format)
        : m_was(was)
        , m_is(is)
        , m_allowed(allowed)
        , m_words(was, format == Format::Tiff)
    { }

    std::optional<std::string> difference() const;

private:
    std::string lost(const Directory &directory) const;
    std::string entryName(const Directory &directory, const Entry &entry) const;
    std::optional<std::string> entryDifference(
        const Directory &directory, const Entry &was, const Directory &now, const Entry &is) const;
    std::optional<std::string> noteDifference() const;
    std::optional<std::string> directoryDifference(const Directory &was, const Directory &is) const;

    const ExifInventory &m_was;
    const ExifInventory &m_is;
    const WhatMayChange &m_allowed;
    // Built from the original inventory, so that entries and directories are named as the original
    // file had them.
    ExifWords m_words;
};

std::string Comparison::lost(const Directory &directory) const
{
    return m_words.lost(directory);
}

std::string Comparison::entryName(const Directory &directory, const Entry &entry) const
{
    return m_words.entry(directory, entry);
}

std::optional<std::string> Comparison::entryDifference(
    const Directory &directory, const Entry &was, const Directory &now, const Entry &is) const
{
    // Built only when a difference is reported.
    const auto changes = [&] { return entryName(directory, was) + " would change"; };
    // Where the numbers are offsets, what they name matters, not their type.
    const bool offsets = was.names == Entry::Names::Directories || was.names == Entry::Names::Blocks;
    // A pointer that no longer names directories is reported as the loss of the first directory it
    // named, where that directory is found.
    if (was.names == Entry::Names::Directories && is.names != was.names) {
        const Directory *named = was.directories.empty() ? nullptr : m_was.find(was.directories.front());
        return named ? lost(*named) : changes();
    }
    // What may differ unnamed may differ in its form too: an Exif version a
    // camera stored as text, raised in the standard's form.
    if (was.names == Entry::Names::Nothing && is.names == Entry::Names::Nothing
        && m_allowed.mayDifferUnnamed(directory, was))
        return std::nullopt;
    // A pointer's type may change, say from a long to the directory type, since what it names is
    // compared instead.
    if ((was.type != is.type && !offsets) || was.names != is.names)
        return changes();
    // The maker note is judged as a whole by noteDifference, before its count is compared.
    if (was.names == Entry::Names::MakerNote)
        return noteDifference();
    if (was.count != is.count)
        return changes();
    switch (was.names) {
    case Entry::Names::Nothing:
    case Entry::Names::MakerNote:
        // Values are compared each in its own directory's byte order.
        if (!sameValue(was, directory.order, is, now.order) && !m_allowed.mayDifferUnnamed(directory, was))
            return changes();
        return std::nullopt;
    case Entry::Names::Directories:
        // Directories are compared by path, in order; extra ones in the written entry are not
        // looked at.
        for (std::size_t i = 0; i < was.directories.size(); ++i) {
            if (i >= is.directories.size() || is.directories[i] != was.directories[i]) {
                const Directory *named = m_was.find(was.directories[i]);
                return named ? lost(*named) : changes();
            }
        }
        return std::nullopt;
    case Entry::Names::Blocks:
        // Both must name the same number of blocks, at the same place in the note, and each block
        // must hold the same bytes.
        if (was.blocks.size() != is.blocks.size() || was.inNote != is.inNote)
            return changes();
        for (std::size_t i = 0; i < was.blocks.size(); ++i) {
            if (!sameBytes(was.blocks[i], is.blocks[i]))
                return changes();
        }
        return std::nullopt;
    }
    // Reached only for a kind the switch does not list.
    return changes();
}

// The note's bytes read the same but for the numbers in it that are
// offsets, and its footer still tells how far its offsets are off.
std::optional<std::string> Comparison::noteDifference() const
{
    // With no note in the original there is nothing to keep.
    if (!m_was.makerNote)
        return std::nullopt;
    if (!m_is.makerNote)
        return std::string("its maker note would no longer be found");
    const MakerNote &was = *m_was.makerNote;
    const MakerNote &is = *m_is.makerNote;
    // A note the check cannot read stays byte for byte where it stood, so
    // that whatever its offsets name they name still.
    if (was.unreadable)
        return was.at == is.at && sameBytes(was.bytes, is.bytes) ? std::nullopt : was.unreadable;
    const std::string differs = "its maker note would no longer read the same";
    // A note that no reading is chosen for must match byte for byte.
    if (!was.reading)
        return sameBytes(was.bytes, is.bytes) ? std::nullopt : std::optional<std::string>(differs);
    // The written note may be longer, since only the original's length is compared, but not
    // shorter.
    if (is.bytes.size() < was.bytes.size() || was.footerDistance != is.footerDistance)
        return differs;
    // The 4 bytes at each offset from either note are masked, clipped to the original's length: an
    // offset of 10 masks bytes 10 to 13.
    std::vector<bool> masked(was.bytes.size(), false);
    for (const std::vector<std::uint64_t> *offsets : { &was.offsets, &is.offsets }) {
        for (const std::uint64_t at : *offsets) {
            for (std::uint64_t i = at; i < at + 4 && i < masked.size(); ++i)
                masked[i] = true;
        }
    }
    for (std::size_t i = 0; i < was.bytes.size(); ++i) {
        if (!masked[i] && was.bytes[i] != is.bytes[i])
            return differs;
    }
    return std::nullopt;
}

std::optional<std::string> Comparison::directoryDifference(const Directory &was, const Directory &is) const
{
    // Each original entry is matched by tag and occurrence; a match that reads the same passes, a
    // missing one passes only if mayGo allows it, and a changed one only if mayChange allows it.
    for (std::size_t i = 0; i < was.entries.size(); ++i) {
        const Entry &entry = was.entries[i];
        const Entry *now = was.counterpart(is, i);
        if (now && !entryDifference(was, entry, is, *now))
            continue;
        if (!now) {
            if (m_allowed.mayGo(was, entry))
                continue;
            return entryName(was, entry) + " would be lost";
        }
        if (m_allowed.mayChange(was, entry))
            continue;
        // Computed again so that the reason of the first entry that differs is returned.
        return entryDifference(was, entry, is, *now);
    }
    // Entries only in the written directory are then checked against refusesAdded.
    for (std::size_t i = 0; i < is.entries.size(); ++i) {
        if (!is.counterpart(was, i)) {
            if (std::optional<std::string> why = m_allowed.refusesAdded(is, is.entries[i]))
                return why;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Comparison::difference() const
{
    // The first reason found is returned: original directories are checked in their order first,
    // then the directories that only the written inventory has.
    for (const Directory &was : m_was.directories) {
        const Directory *is = m_is.find(was.path);
        if (!is) {
            if (!m_allowed.mayVanish(was))
                return lost(was);
            continue;
        }
        if (std::optional<std::string> why = directoryDifference(was, *is))
            return why;
    }
    for (const Directory &is : m_is.directories) {
        if (m_was.find(is.path))
            continue;
        for (const Entry &entry : is.entries) {
            if (std::optional<std::string> why = m_allowed.refusesAdded(is, entry))
                return why;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> exifDifference(
    const ExifInventory &was, const ExifInventory &is, const WhatMayChange &allowed, Format format)
{
    // None means the written Exif keeps everything the rules require.
    return Comparison(was, is, allowed, format).difference();
}

} // namespace engine::check
