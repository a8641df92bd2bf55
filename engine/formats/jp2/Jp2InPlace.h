// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/ContainerEdit.h"

#include <optional>

// A JPEG 2000 file edited where it stands: only the metadata's own boxes
// change (the Exif's, IPTC's and XMP's uuid boxes); the header box and the
// boxes in it (the picture's size, colour, resolution, palette, component
// mapping and channel definitions), the colour profile and the code stream
// stay byte for byte. The IPTC's datasets are edited where they stand. A box
// the file did not hold is added after the header box, as readers expect.
namespace engine::formats::jp2 {

// The edit's splices; none where the file's boxes do not read to its end.
// A further copy of the Exif or of the IPTC in a box of a picture editor's
// plug-in goes with a clean of its group; the IPTC's follows a write where
// it held what the IPTC held, the Exif's stays.
std::optional<edits::Splices> jp2EditedInPlace(const edits::ContainerEdit &edit, std::uint16_t xmpLayout);

// Whether the file keeps such further copies, and one of the IPTC that
// does not read whole.
struct Jp2FurtherCopies
{
    bool exif = false;
    bool iptc = false;
    bool unreadableIptc = false;
};
Jp2FurtherCopies jp2FurtherCopies(std::span<const std::uint8_t> file);

} // namespace engine::formats::jp2
