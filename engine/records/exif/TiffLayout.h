// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/makers/MakerNoteWalk.h"
#include "engine/records/tiff/LibraryDirectories.h"
#include "engine/records/tiff/TiffDirectories.h"
#include "engine/walks/WalkBudget.h"

#include <cstddef>
#include <vector>

// Everything a TIFF structure names, wherever it is named from: every
// directory of every chain however long, every sub-image, the Exif, GPS and
// interoperability directories, every value that does not fit its entry,
// the strips, tiles and thumbnails, what a maker note points to beyond its
// own bytes. A write that takes a range back, or places a value where
// nothing stands, must know all of it: bytes a fifth page's strip or a
// maker's data share with a value the write replaces are not the value's
// alone. What an entry holds that may be an offset the walk does not know
// the meaning of (a private tag's number) is kept as a place something
// may name.
namespace engine::records::exif {

struct TiffLayout
{
    // Every range something reads, as often as it is named.
    std::vector<records::tiff::ByteRange> inUse;
    // Offsets entries of unknown meaning hold, within the structure.
    std::vector<std::size_t> named;
    // Whether the walk reached everything the structure names: every
    // pointer led to a directory that reads, every maker note read by its
    // layout, the budget held. Where it did not, what lies between the
    // ranges in use may be what the walk missed.
    bool whole = false;
    // Whether something it names lies in its file past its end, in whole
    // or in part (a thumbnail past a JPEG's Exif segment): the bytes after
    // the structure are named as they stand, and it may neither grow nor
    // shrink.
    bool pastTheEnd = false;
    // Where the sizes of the pictures' strips and tiles stand, in every
    // directory that names some.
    std::vector<records::tiff::ByteRange> pictureSizes;
};

// Walks the structure from its first directory. place tells where it lies
// in its file, for a maker note that names values outside it. Spends the
// budget on every directory, offset and range it reads.
TiffLayout tiffLayout(
    const records::tiff::TiffBytes &tiff, const makers::StructurePlace &place, walks::WalkBudget &budget);

// The strips, tiles and thumbnail one directory names, from the budget.
std::vector<records::tiff::ByteRange> namedData(const records::tiff::TiffBytes &tiff,
    const records::tiff::TiffDirectory &directory, walks::WalkBudget &budget);

} // namespace engine::records::exif
