// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/FileBytes.h"
#include "engine/makers/MakerNotes.h"
#include "engine/records/exif/ExifInPlace.h"
#include "engine/records/exif/ExifTagRules.h"
#include "engine/records/exif/FirstDirectoryPointers.h"
#include "engine/records/exif/StandInTags.h"

#include <QByteArray>

#include <exiv2/image.hpp>

#include <memory>
#include <optional>
#include <span>
#include <vector>

// What a write keeps of the file beyond what the library writes, structure
// by structure: each is handed to the library before it writes, and placed
// where the finished file must hold it after. A TIFF-based file's
// structure stays where it stands, with all it holds; elsewhere the maker
// note travels with what it points to, the thumbnail and the directories
// the first directory names as their bytes, the values the library leaves
// out of a compressed picture's first directory under tags of no meaning,
// and a JPEG's further pictures are found where the write left them.
namespace engine::records::exif {

class CarriedStructures
{
public:
    // Before the write: hands each structure the file holds to the library
    // as it must write it. The image's Exif must be the one about to be
    // written. Throws, so that the file stays as it was, where one cannot
    // be carried. original: the file's bytes as they were read, which the
    // library's writing leaves as they are and which outlive the carried
    // structures; library: the library's own copy of them, which it writes
    // from; containerEditsInPlace: whether the file's container is edited
    // where it stands, taking its Exif block from exifBlock(). The walks
    // over the file spend its budget.
    static CarriedStructures keep(Exiv2::Image &image, std::span<const Exiv2::byte> original,
        const edits::FileBytes &library, const std::vector<std::size_t> &layersHidden, const ImageKind &kind,
        bool containerEditsInPlace, walks::WalkBudget &budget);

    // Whether the container's Exif block is edited where it stands: the
    // library was handed the maker note only so that it writes nothing of
    // its own there, and nothing else was carried.
    bool editsExifBlock() const { return m_block.has_value(); }
    // The container's Exif block edited where it stands to hold what the
    // library's block, rebuilt from the edited Exif, holds; null where it
    // cannot be (what grew does not fit the room the container gives it),
    // and the library's block stands, for the check to decide on.
    QByteArray exifBlockFrom(
        std::span<const Exiv2::byte> rebuilt, const Exiv2::ExifData &edited, walks::WalkBudget &budget) const;

    // After the write: the changes over the original that make a TIFF-based
    // file whose structure stays where it stands hold what the library
    // wrote; none for another file, which place() finishes. edited: the
    // Exif the library wrote.
    std::optional<edits::Splices> editedInPlace(const Exiv2::byte *written, long size,
        const Exiv2::ExifData &edited, walks::WalkBudget &budget) const;

    // After the write and the mending of what it left, for a file whose
    // structure the library laid out anew: places each structure where the
    // finished file must hold it (a JPEG's Exif segment, where it stays,
    // the original's segment edited in place). Gives the finished bytes
    // where they are new; else a null array, the written bytes changed
    // where they lie. original: the file's bytes as they were read. Once
    // only.
    QByteArray place(
        std::span<const Exiv2::byte> original, Exiv2::byte *written, long size, walks::WalkBudget &budget);

    // The maker note that travelled as its bytes, for the check after the
    // write.
    const makers::CarriedMakerNote *makerNote() const { return m_makerNote ? &*m_makerNote : nullptr; }

private:
    ImageKind m_kind;
    std::optional<ExifInPlace> m_inPlace;
    // A container's Exif block, and the last it was edited into.
    std::optional<ExifInPlace> m_block;
    mutable QByteArray m_edited;
    // The Exif's bytes where they were joined from the parts its container
    // keeps apart, which the block reads.
    std::shared_ptr<const std::vector<Exiv2::byte>> m_joined;
    std::optional<makers::CarriedMakerNote> m_makerNote;
    std::vector<FirstDirectoryPointer> m_pointers;
    std::vector<StandIn> m_standIns;
};

} // namespace engine::records::exif
