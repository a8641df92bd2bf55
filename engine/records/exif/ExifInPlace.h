// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/Splices.h"
#include "engine/records/exif/FreePlaces.h"
#include "engine/records/tiff/LibraryDirectories.h"

#include <exiv2/exif.hpp>
#include <exiv2/types.hpp>

#include <optional>
#include <span>
#include <vector>

// The library writes an Exif's TIFF structure anew: it lays out again the
// first four directories of its chain with their pictures and the Exif,
// GPS and interoperability directories, and what it does not read it drops
// (pages past the fourth, entries it filters out of a JPEG's Exif) or
// leaves pointing where the bytes no longer are (a sub-image's own
// sub-images, a maker's directories, what a maker note points to, offsets
// it does not know). So the structure stays where it stands, in a TIFF-based
// file or in the block a container keeps its Exif in: it is the original's
// bytes, but for the directories whose entries the write changed, written
// again from the library's encoding of them in their old place where they
// fit, else in a place the structure frees (what the write, or an earlier
// one, took back) or after its end, within the most the container holds,
// with the pointers to them set. Nothing else moves. Bytes that a change or
// a clear leaves unread, and that nothing else names, are zeroed and free
// from then on, so that what a clear took is gone from the file and a file
// does not grow with each edit; what nothing names past the last byte
// named goes.
namespace engine::records::exif {

class ExifInPlace
{
public:
    // Reads the structure's directories as the library reads them, and
    // everything it names; none where the library reads them otherwise (a
    // directory of more entries than it reads, a structure it does not
    // find), and the library's laying out anew serves. structure: a
    // TIFF-based file from its header on, or an Exif block, which must
    // outlive this; place: where it lies in its file; room: the most bytes
    // it may take; cr2: a CR2 file's header also names its raw data's
    // directory.
    static std::optional<ExifInPlace> of(std::span<const Exiv2::byte> structure,
        const makers::StructurePlace &place, std::size_t room, bool cr2, walks::WalkBudget &budget);

    // The changes over the structure's bytes that make it hold what
    // written, the library's encoding of the edited Exif, holds. edited:
    // the Exif the library encoded, whose values the library may leave out
    // of its encoding on its own (a JPEG's strip offsets): those stay as
    // they stand. No changes where written holds what the structure does.
    // Throws, so that the file stays as it was, where the written
    // structure holds what the original's cannot take, or what grew does
    // not fit the room.
    edits::Splices edit(
        std::span<const Exiv2::byte> written, const Exiv2::ExifData *edited, walks::WalkBudget &budget) const;

    // The entries standing at these offsets in the structure, whose values
    // were hidden from the library (hideLayers), stay as they stand where
    // the library wrote their tags, whatever it wrote of them.
    void keepAsTheyStand(std::vector<std::size_t> entries) { m_asTheyStand = std::move(entries); }

    std::span<const Exiv2::byte> structure() const { return m_structure; }
    // Whether it names what lies in its file past its end, or by where it
    // stands in the file: a block that must not move or change its size.
    bool namesPastItsEnd() const { return m_layout.pastTheEnd; }
    // Where the sizes of its pictures' strips and tiles stand.
    const std::vector<records::tiff::ByteRange> &pictureSizes() const { return m_layout.pictureSizes; }

private:
    ExifInPlace(std::span<const Exiv2::byte> structure,
        std::vector<records::tiff::PlacedDirectory> directories, TiffLayout layout, std::size_t room,
        bool cr2)
        : m_structure(structure)
        , m_directories(std::move(directories))
        , m_layout(std::move(layout))
        , m_room(room)
        , m_cr2(cr2)
    { }

    std::span<const Exiv2::byte> m_structure;
    std::vector<records::tiff::PlacedDirectory> m_directories;
    TiffLayout m_layout;
    std::size_t m_room = 0;
    bool m_cr2 = false;
    std::vector<std::size_t> m_asTheyStand;
};

} // namespace engine::records::exif
