// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/exif/CarriedStructures.h"

#include "engine/edits/FailureWords.h"
#include "engine/records/exif/ThumbnailBytes.h"

#include <exiv2/error.hpp>
#include <exiv2/exif.hpp>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace engine::records::exif {

using namespace engine::edits;
using namespace engine::makers;
using namespace engine::records::tiff;
using namespace engine::walks;

namespace {

// What the directory holds, as a person knows it: the Exif, the GPS
// position, a page.
std::string nameOf(const DirectoryPath &path)
{
    switch (path.branch) {
    case DirectoryPath::Branch::Exif:
    case DirectoryPath::Branch::Interoperability:
        return "Exif";
    case DirectoryPath::Branch::Gps:
        return "GPS position";
    case DirectoryPath::Branch::Chain:
        break;
    }
    return path.page == 0 ? "Exif" : "page " + std::to_string(path.page + 1);
}

// The library does not read a directory of more entries than it reads, and
// writes the file as though it held none, with what it names.
void throwWhereTheLibraryReadsNothing(
    std::span<const Exiv2::byte> file, const ImageKind &kind, WalkBudget &budget)
{
    const std::optional<ExifInFile> exif = kind.format().exifOf(file);
    if (!exif)
        return;
    for (const PlacedDirectory &placed : libraryDirectories(exif->tiff, budget)) {
        if (placed.directory.entries.size() > mostEntriesTheLibraryReads) {
            const std::string where = nameOf(placed.path);
            failInWords((where.starts_with("page") ? where : "its " + where) + " holds a list of "
                + std::to_string(placed.directory.entries.size()) + " values, more than the "
                + std::to_string(mostEntriesTheLibraryReads)
                + " a write can keep in one list, so it would be lost");
        }
    }
}

} // namespace

CarriedStructures CarriedStructures::keep(Exiv2::Image &image, std::span<const Exiv2::byte> original,
    const edits::FileBytes &library, const std::vector<std::size_t> &layersHidden, const ImageKind &kind,
    bool containerEditsInPlace, WalkBudget &budget)
{
    CarriedStructures carried;
    carried.m_kind = kind;
    throwWhereTheLibraryReadsNothing(original, kind, budget);
    if (kind.tiffBased)
        carried.m_inPlace = ExifInPlace::of(original, { 0, original.size() },
            std::numeric_limits<uint32_t>::max(), kind.format().headerNamesRawDirectory(), budget);
    if (carried.m_inPlace) {
        carried.m_inPlace->keepAsTheyStand(layersHidden);
        // Nothing moves but what the write changed: the maker note goes to
        // the library only so that it writes nothing of its own there, and
        // the pictures' strips and tiles, which stay where they stand, are
        // hidden from it, so that it does not copy them into the file it
        // writes: in its copy of the file, their sizes read as none.
        keepMakerNotesAsStored(image, kind, budget, true);
        if (library.size() == original.size()) {
            for (const ByteRange &sizes : carried.m_inPlace->pictureSizes())
                std::fill(library.get() + sizes.start, library.get() + sizes.end, Exiv2::byte(0));
        }
        return carried;
    }
    // A container's Exif block is edited where it stands where it can be,
    // and then nothing moves but what the write changed; else its maker
    // note and what else the library would lose are carried. A block that
    // names what lies past it in its file (a thumbnail past its segment, a
    // maker note's preview after the picture) is carried too: the
    // container's other parts may move, and only the carrying of the note
    // follows them.
    // A JPEG's Exif that goes on into further segments is edited whole;
    // what it names past its end is read as past the file's.
    const std::optional<ExifInFile> exif
        = containerEditsInPlace && !image.exifData().empty() ? kind.format().exifOf(original) : std::nullopt;
    if (exif && (!exif->decoded || exif->joined)) {
        const StructurePlace place { exif->offsetInFile,
            original.size() - std::min(original.size(), exif->offsetInFile), exif->around };
        // The joined bytes the block reads live as long as it does.
        std::optional<ExifInPlace> block
            = ExifInPlace::of(exif->tiff.bytes(), place, kind.format().blockRoom(original), false, budget);
        if (block && !block->namesPastItsEnd()) {
            keepMakerNotesAsStored(image, kind, budget, true);
            carried.m_block = std::move(block);
            carried.m_joined = exif->decoded;
            return carried;
        }
    }
    carried.m_makerNote = keepMakerNotesAsStored(image, kind, budget);
    keepThumbnailAsStored(image, kind);
    carried.m_pointers = keepFirstDirectoryPointers(image, kind);
    carried.m_standIns = carryUnderStandIns(image, kind);
    return carried;
}

std::optional<edits::Splices> CarriedStructures::editedInPlace(
    const Exiv2::byte *written, long size, const Exiv2::ExifData &edited, WalkBudget &budget) const
{
    if (!m_inPlace)
        return std::nullopt;
    return m_inPlace->edit(
        std::span<const Exiv2::byte>(written, std::size_t(std::max(size, 0L))), &edited, budget);
}

QByteArray CarriedStructures::exifBlockFrom(
    std::span<const Exiv2::byte> rebuilt, const Exiv2::ExifData &edited, WalkBudget &budget) const
{
    if (!m_block)
        return QByteArray();
    // The library writes the Exif of some containers (WebP, JPEG 2000)
    // little-endian whatever order it was in: the edit in place takes the
    // same values encoded in the block's own order.
    const std::span<const Exiv2::byte> structure = m_block->structure();
    Exiv2::Blob inOrder;
    if (rebuilt.size() >= 2 && structure.size() >= 2 && rebuilt[0] != structure[0]) {
        const Exiv2::ByteOrder order = structure[0] == 'M' ? Exiv2::bigEndian : Exiv2::littleEndian;
        try {
            Exiv2::ExifParser::encode(inOrder, order, edited);
        } catch (const Exiv2::AnyError &) {
            return m_edited = QByteArray();
        }
        rebuilt = inOrder;
    }
    try {
        m_edited = m_block->edit(rebuilt, &edited, budget).applied(structure);
    } catch (const Exiv2::AnyError &) {
        m_edited = QByteArray();
    }
    return m_edited;
}

QByteArray CarriedStructures::place(
    std::span<const Exiv2::byte> original, Exiv2::byte *written, long size, WalkBudget &budget)
{
    if (m_block) {
        // The container's editor put the block edited in place where it
        // stands; where the library's rebuild serves instead, the container
        // puts it where the library's block stands, where it keeps it so.
        if (m_edited.isNull())
            return QByteArray();
        return m_kind.format().withExifBlock(original,
            std::span<const Exiv2::byte>(written, std::size_t(std::max(size, 0L))), m_edited, budget);
    }
    if (m_makerNote)
        placeCarriedMakerNote(*m_makerNote, original, written, size, m_kind, budget);
    placeFirstDirectoryPointers(m_pointers, written, size, m_kind);
    restoreFromStandIns(m_standIns, written, size, m_kind);
    m_kind.format().placeFurtherParts(
        original, std::span<Exiv2::byte>(written, std::size_t(std::max(size, 0L))), budget);
    return QByteArray();
}

} // namespace engine::records::exif
