// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/tiff/LibraryDirectories.h"

#include <algorithm>

namespace engine::records::tiff {

using namespace engine::walks;

namespace {

constexpr uint16_t dngPrivateDataTag = 0xc634;

// The offset and length entries of the data a chain directory names.
constexpr std::pair<uint16_t, uint16_t> dataPairs[] = { { stripOffsetsTag, stripByteCountsTag },
    { tileOffsetsTag, tileByteCountsTag }, { thumbnailOffsetTag, thumbnailLengthTag } };

} // namespace

// The walk takes up to chainTheLibraryReads directories along the chain's next pointers and stops
// at the first link that does not read. It takes Exif, interoperability and GPS only from page 0.
// The list order is chain 0, its Exif, that Exif's interoperability, its GPS, then chain 1 and on.
std::vector<PlacedDirectory> libraryDirectories(const TiffBytes &tiff, WalkBudget &budget)
{
    std::vector<PlacedDirectory> found;
    // Adds the directory at, when it reads as one that no path led to yet;
    // gives its place in the list.
    const auto add
        = [&](const DirectoryPath &path, std::optional<uint32_t> at) -> std::optional<std::size_t> {
        // Offsets below 8 fall inside the header. Refusing an offset already placed ends a chain
        // whose next pointers loop back, and keeps two paths from sharing one directory.
        if (!at || *at < 8 || std::any_of(found.begin(), found.end(), [&](const PlacedDirectory &placed) {
                return placed.directory.at == *at;
            }))
            return std::nullopt;
        std::optional<TiffDirectory> directory = tiff.directory(*at);
        // The budget pays for the directory's bytes from its count through its next pointer; once
        // spending fails, that directory and, on the chain, all after it are left out.
        if (!directory || !budget.spend(directory->end - directory->at))
            return std::nullopt;
        found.push_back({ path, std::move(*directory) });
        // An index rather than a pointer is given because later pushes may move the list's
        // elements.
        return found.size() - 1;
    };
    // The pointer entry's value as TiffBytes::number reads it: a long or directory type's field,
    // or a short's first two bytes; none for a missing entry.
    const auto pointer = [&](std::size_t in, uint16_t tag) -> std::optional<uint32_t> {
        const TiffEntry *entry = found[in].directory.find(tag);
        return entry ? tiff.number(*entry) : std::nullopt;
    };
    std::optional<uint32_t> next = tiff.firstDirectory();
    for (std::uint8_t page = 0; page < chainTheLibraryReads; ++page) {
        const std::optional<std::size_t> chain = add({ DirectoryPath::Branch::Chain, page }, next);
        if (!chain)
            break;
        next = found[*chain].directory.next;
        if (page != 0)
            continue;
        if (const std::optional<std::size_t> exif
            = add({ DirectoryPath::Branch::Exif, 0 }, pointer(*chain, exifPointerTag)))
            add({ DirectoryPath::Branch::Interoperability, 0 }, pointer(*exif, interoperabilityPointerTag));
        add({ DirectoryPath::Branch::Gps, 0 }, pointer(*chain, gpsPointerTag));
    }
    return found;
}

// Paths are unique in libraryDirectories' list, so the first match is the only one.
const TiffDirectory *directoryAt(const std::vector<PlacedDirectory> &directories, const DirectoryPath &path)
{
    const auto found = std::find_if(directories.begin(), directories.end(),
        [&](const PlacedDirectory &placed) { return placed.path == path; });
    return found != directories.end() ? &found->directory : nullptr;
}

// Mirrors the walk in libraryDirectories: only chain page 0's Exif and GPS pointers and the Exif
// directory's interoperability pointer are followed.
std::optional<DirectoryPath> pointedPath(const DirectoryPath &from, uint16_t tag)
{
    using Branch = DirectoryPath::Branch;
    if (from == DirectoryPath { Branch::Chain, 0 } && tag == exifPointerTag)
        return DirectoryPath { Branch::Exif, 0 };
    if (from == DirectoryPath { Branch::Chain, 0 } && tag == gpsPointerTag)
        return DirectoryPath { Branch::Gps, 0 };
    if (from.branch == Branch::Exif && tag == interoperabilityPointerTag)
        return DirectoryPath { Branch::Interoperability, 0 };
    return std::nullopt;
}

// Chain directories of any page name their strips, tiles, thumbnail and sub-images, DNG private
// data only on page 0. Exif names only the maker note. GPS and interoperability directories name
// no laid-out data.
bool namesLaidOutData(const DirectoryPath &in, uint16_t tag)
{
    switch (in.branch) {
    case DirectoryPath::Branch::Chain:
        return std::any_of(std::begin(dataPairs), std::end(dataPairs),
                   [&](const auto &pair) { return pair.first == tag || pair.second == tag; })
            || tag == subImagesTag || (in.page == 0 && tag == dngPrivateDataTag);
    case DirectoryPath::Branch::Exif:
        return tag == makerNoteTiffTag;
    default:
        return false;
    }
}

} // namespace engine::records::tiff
