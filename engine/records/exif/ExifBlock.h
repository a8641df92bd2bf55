// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/walks/MakerNoteWalk.h"
#include "engine/walks/WalkBudget.h"

#include <QByteArray>

#include <exiv2/exif.hpp>
#include <exiv2/types.hpp>

#include <cstddef>
#include <span>

// The Exif a container keeps as one block (a JPEG's APP1 segment, a PNG's
// eXIf chunk, a WebP's EXIF chunk, a JPEG 2000 file's Exif box, a
// Photoshop file's Exif resource): its TIFF structure, from its header on,
// edited where it stands. Each container's editor takes it through
// editedExifBlock (ExifBlockEdit.h).
namespace engine::bridge {

// The most a JPEG's APP1 segment holds of the structure, after its length
// and the "Exif\0\0" ahead of it.
constexpr std::size_t jpegExifRoom = 65533 - 6;

// The container's Exif block edited where it stands: its entries where
// they are, a grown value or directory where the block frees a place or at
// its end, within room, so that every value the edit did not name, a maker
// note's included, stays byte for byte where a reader found it. Null where
// it cannot be edited so (what grew does not fit the room, the library
// reads the structure otherwise, it names what lies past it in its file),
// and the library's encoding serves. original: the block as the file holds
// it; place: where it lies in its file, for a maker note whose values lie
// outside it; exif: the edited Exif, in the byte order order.
QByteArray exifBlockEditedInPlace(std::span<const Exiv2::byte> original, const StructurePlace &place,
    std::size_t room, const Exiv2::ExifData &exif, Exiv2::ByteOrder order, WalkBudget &budget);

} // namespace engine::bridge
