// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/Splices.h"
#include "engine/edits/ValuesAsRead.h"
#include "engine/edits/WriteAsked.h"
#include "engine/walks/WalkBudget.h"

#include <QByteArray>

#include <exiv2/image.hpp>
#include <exiv2/iptc.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

// What a container's in-place editor is handed: the original's bytes, the
// file the library wrote from the edited metadata (from which an editor
// takes only the new pieces it needs: an Exif block, an XMP packet, a
// comment), and what the write names of each group. What the write does
// not name stays where it stands, byte for byte.
namespace engine::edits {

struct IptcEdit
{
    const ValuesAsRead *asRead = nullptr;
    const Exiv2::IptcData *now = nullptr;
};

struct ContainerEdit
{
    std::span<const std::uint8_t> original;
    // Where the pieces the write names come from. The edited metadata, which
    // the format's room encodes block by block as the library's writer of
    // the format encodes it (its Exif, its XMP packet); or, where none is
    // given, the file the library rebuilt from it, whose pieces are taken.
    const Exiv2::Image *metadata = nullptr;
    std::span<const std::uint8_t> rebuilt;
    // The Exif block as the library encodes it replaces the original's;
    // without, the Exif stays where it stands.
    bool exifNamed = true;
    // The XMP packet as the library writes it replaces the original's.
    bool xmpNamed = true;
    // The IPTC's datasets edited where they stand; none keeps it.
    std::optional<IptcEdit> iptc;
    // The texts the rebuild changes beside the groups (a PNG's text copies
    // a write takes) are taken from it; else they stay.
    bool textsFromRebuild = true;
    // The comment is written, or taken where it is empty.
    bool commentNamed = false;
    // A PNG's text under "Description" is a comment, not the description's
    // copy: in the small PNG that holds a PGF's metadata.
    bool descriptionIsComment = false;
    QByteArray comment;
    // A clear takes the camera's own segments, or a thermal camera's
    // position record.
    bool takeCameraSegments = false;
    bool takeThermalPosition = false;
    walks::WalkBudget *budget = nullptr;
    // Edits the original's Exif block where it stands to hold what the
    // library's holds; none where the write does not edit it so.
    std::function<QByteArray(std::span<const std::uint8_t> rebuilt)> exifInPlace = {};
    // Where the pieces are encoded: what else the write asks of the file's
    // own parts (the Photoshop resources a clean takes), and whether the XMP
    // was read from where the library does not look for it, and goes from
    // there.
    const WriteAsked *asked = nullptr;
    bool xmpFromElsewhere = false;
};

// The bytes [from, to) of a file, as a splice takes them.
QByteArray stretchOf(std::span<const std::uint8_t> file, std::size_t from, std::size_t to);

// Splices that make every byte of edited differ from original where they
// are the same size: the runs that differ. None where the sizes differ or a
// run overlaps a splice already made.
bool addDifferences(
    Splices &splices, std::span<const std::uint8_t> original, std::span<const std::uint8_t> edited);

} // namespace engine::edits
