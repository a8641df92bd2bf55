// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

// The one place every container's in-place editor takes a new Exif block
// from: a JPEG's APP1 payload after its "Exif" name, a PNG's eXIf chunk, a
// JPEG 2000's Exif box after its uuid, a Photoshop file's Exif resource.
// The container keeps every byte around the block; the block itself is the
// TIFF structure's to edit.
namespace engine::records::exif {

struct ExifBlockEdit
{
    // The block as the file holds it; empty where it holds none.
    std::span<const std::uint8_t> original;
    // The block the library encoded from the edited Exif, with what it
    // would lose kept in it; empty where the edited Exif holds nothing.
    std::span<const std::uint8_t> rebuilt;
    // The most bytes the container holds in one block.
    std::size_t largest = 0;
    // Edits the original's TIFF structure where it stands to hold what the
    // rebuilt one holds (see CarriedStructures); gives null where it cannot,
    // and the rebuilt block serves. None where the write does not edit it so.
    std::function<QByteArray(std::span<const std::uint8_t> rebuilt)> inPlace = {};
};

// The container's new block; empty where the Exif goes, none where no block
// the container holds can be made (the edit would take it past its most).
// The original block edited where it stands, where it could be; else the
// library's encoding, which the check then decides on.
std::optional<QByteArray> editedExifBlock(const ExifBlockEdit &edit);

} // namespace engine::records::exif
