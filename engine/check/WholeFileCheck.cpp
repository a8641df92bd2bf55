// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/check/WholeFileCheck.h"

#include "engine/check/AskedValues.h"
#include "engine/check/ExifComparison.h"
#include "engine/check/ExifInventory.h"
#include "engine/check/FileLayout.h"
#include "engine/check/GroupComparison.h"
#include "engine/check/RequestedChanges.h"
#include "engine/check/WhatMayChange.h"

#include <algorithm>

namespace engine::check {

namespace {

using Kind = FilePart::Kind;

bool checked(const FilePart &part, const RequestedChanges &changes)
{
    switch (part.kind) {
    case Kind::Kept:
        // A Photoshop resource that repeats a group a clean takes.
        return !(part.resource && changes.resourceMayChange(*part.resource));
    case Kind::AddedOrKept:
    case Kind::Profile:
    case Kind::Thermal:
        return true;
    case Kind::Xmp:
    case Kind::Iptc:
        // Compared as what they hold (GroupComparison), however a write
        // lays them out.
        return false;
    case Kind::Comment:
        return !changes.commentMayChange && !(!part.keyword.empty() && changes.textMayChange(part.keyword));
    case Kind::Camera:
        return !changes.cameraSegmentsMayGo();
    case Kind::Text:
        return !changes.textMayChange(part.keyword);
    }
    return true;
}

// Which parts keep their order among which: the picture's and the other
// programs' parts among themselves; the parts the library writes anew (the
// comments, the colour profile) apart, wherever the library puts them.
enum class Sequence : std::uint8_t { Kept, Comment, Profile };

Sequence sequenceOf(Kind kind)
{
    switch (kind) {
    case Kind::Comment:
        return Sequence::Comment;
    case Kind::Profile:
        return Sequence::Profile;
    default:
        return Sequence::Kept;
    }
}

// The parts a write must keep, of one sequence, in their order. A header
// a write may add (a WebP's, which says what metadata follows) counts in
// the written file only where the original has one of its name.
std::vector<const FilePart *> keptParts(
    const FileLayout &layout, const FileLayout *original, const RequestedChanges &changes, Sequence sequence)
{
    std::vector<const FilePart *> parts;
    for (const FilePart &part : layout.parts) {
        if (sequenceOf(part.kind) != sequence || !checked(part, changes))
            continue;
        if (part.kind == Kind::AddedOrKept && original
            && std::none_of(original->parts.begin(), original->parts.end(),
                [&](const FilePart &o) { return o.kind == part.kind && o.name == part.name; }))
            continue;
        parts.push_back(&part);
    }
    return parts;
}

// Whether the part reads the same but for the stretches and bits that may
// differ: offsets a move changes, the flags of what metadata follows, a
// position the request lets go.
bool samePart(const FilePart &was, const FilePart &is, const RequestedChanges &changes)
{
    if (was.name != is.name || was.bytes.size() != is.bytes.size() || was.named.size() != is.named.size())
        return false;
    const bool positionMayGo = changes.thermalPositionMayGo() && !was.position.empty();
    if (was.masked.empty() && was.named.empty() && was.maskedBits.empty() && !positionMayGo)
        return sameBytes(was.bytes, is.bytes);
    std::vector<Byte> mask(was.bytes.size(), 0xff);
    const auto clear = [&](const Stretches &stretches) {
        for (const auto &[at, length] : stretches) {
            for (std::uint64_t i = at; i < at + length && i < mask.size(); ++i)
                mask[std::size_t(i)] = 0;
        }
    };
    clear(was.masked);
    if (positionMayGo)
        clear(was.position);
    for (const auto &[at, bits] : was.maskedBits) {
        if (at < mask.size())
            mask[std::size_t(at)] &= Byte(~bits);
    }
    for (std::size_t i = 0; i < was.bytes.size(); ++i) {
        if ((was.bytes[i] ^ is.bytes[i]) & mask[i])
            return false;
    }
    // Offsets from the file's start move as far as their part.
    const std::int64_t moved = std::int64_t(is.startInFile) - std::int64_t(was.startInFile);
    for (const auto &[at, order] : was.fileOffsets) {
        const std::optional<std::uint32_t> before = ByteView(was.bytes).u32(at, order);
        const std::optional<std::uint32_t> after = ByteView(is.bytes).u32(at, order);
        if (!before || !after || std::int64_t(*after) != std::int64_t(*before) + moved)
            return false;
    }
    for (std::size_t i = 0; i < was.named.size(); ++i) {
        if (was.named[i].has_value() != is.named[i].has_value()
            || (was.named[i] && !sameBytes(*was.named[i], *is.named[i])))
            return false;
    }
    return true;
}

std::optional<std::string> partsDifference(
    const FileLayout &was, const FileLayout &is, const RequestedChanges &changes)
{
    for (const Sequence sequence : { Sequence::Kept, Sequence::Comment, Sequence::Profile }) {
        const std::vector<const FilePart *> before = keptParts(was, nullptr, changes, sequence);
        const std::vector<const FilePart *> after = keptParts(is, &was, changes, sequence);
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (i >= after.size() || before[i]->name != after[i]->name)
                return before[i]->name + " would be lost";
            if (!samePart(*before[i], *after[i], changes))
                return before[i]->name + " would change";
        }
        if (after.size() > before.size())
            return "the write would add what it was not asked for: " + after[before.size()]->name;
    }
    return std::nullopt;
}

// Each further copy of the Exif is read whole and compared as the first:
// only what the request names may differ; the copy may go only with a
// clean of the Exif, and none may be added.
std::optional<std::string> furtherExifDifference(const FileLayout &was, const FileLayout &is,
    const RequestedChanges &changes, ByteSpan original, ByteSpan written, ReadBudget &budget)
{
    for (std::size_t i = 0; i < was.furtherExif.size(); ++i) {
        if (i >= is.furtherExif.size()) {
            if (changes.cameraSegmentsMayGo())
                continue;
            return std::string("a further copy of its Exif would be lost");
        }
        const ExifInventory wasCopy = inventoryOf(was.furtherExif[i], original, budget);
        if (wasCopy.unreadable)
            return wasCopy.unreadable;
        const ExifInventory isCopy = inventoryOf(is.furtherExif[i], written, budget, &wasCopy);
        if (isCopy.unreadable)
            return std::string("the written file's further copy of its Exif would be damaged");
        const WhatMayChange allowed(changes, was, wasCopy, is);
        if (std::optional<std::string> why = exifDifference(wasCopy, isCopy, allowed, was.format))
            return *why + " (in its further copy of the Exif)";
    }
    if (is.furtherExif.size() > was.furtherExif.size())
        return std::string("the write would add what it was not asked for: a further copy of its Exif");
    return std::nullopt;
}

} // namespace

std::optional<std::string> refusal(std::span<const std::uint8_t> original,
    std::span<const std::uint8_t> written, const WriteRequest &request)
{
    const ComparedPagesGoBack pages(request.filesMapped, original, written);
    const RequestedChanges changes(request);
    ReadBudget budget = ReadBudget::forFile(original.size() + written.size());
    const FileLayout was = layoutOf(original, budget);
    if (was.unreadable)
        return was.unreadable;
    const FileLayout is = layoutOf(written, budget);
    if (is.unreadable || is.format != was.format)
        return std::string("the written file would be damaged");
    if (is.misdescribed && !was.misdescribed)
        return is.misdescribed;
    ExifInventory wasExif;
    if (was.exif) {
        wasExif = inventoryOf(*was.exif, original, budget);
        if (wasExif.unreadable)
            return wasExif.unreadable;
    }
    ExifInventory isExif;
    if (is.exif) {
        isExif = inventoryOf(*is.exif, written, budget, &wasExif);
        if (isExif.unreadable)
            return std::string("the written file's Exif would be damaged");
    }
    if (std::optional<std::string> why = partsDifference(was, is, changes))
        return why;
    XmpReadings xmp;
    if (std::optional<std::string> why = groupsDifference(was, wasExif, is, isExif, changes, xmp, budget))
        return why;
    const WhatMayChange allowed(changes, was, wasExif, is);
    if (std::optional<std::string> why = exifDifference(wasExif, isExif, allowed, was.format))
        return why;
    if (std::optional<std::string> why = furtherExifDifference(was, is, changes, original, written, budget))
        return why;
    // What was asked must read as asked in every copy readers find.
    if (!asksForProof(request, changes.iptcMayChange))
        return std::nullopt;
    ReadBudget copiesBudget = ReadBudget::forFile(original.size() + written.size());
    const FieldCopies wasCopies(was, wasExif, original, xmp, copiesBudget);
    const FieldCopies isCopies(is, isExif, written, xmp, copiesBudget);
    return staleCopy(wasCopies, isCopies, request);
}

} // namespace engine::check
