// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/ContainerEdit.h"

#include <optional>

// A PNG edited where it stands: only the chunks of the metadata the write
// names change (the Exif's eXIf chunk or raw profile text, the XMP's iTXt,
// the IPTC's raw profile and a Photoshop profile's copy of it, the comment
// texts, the text copies a write or a clear takes), each taken whole, with
// its check sum, from the finished rebuild; the picture, its colour profile
// and every other chunk stay byte for byte. A chunk the file did not hold is
// added before the picture data, where readers look for it.
namespace engine::formats::png {

// The edit's splices; none where the file's chunks do not read to its end
// chunk, where the rebuild and the check decide.
std::optional<edits::Splices> pngEditedInPlace(const edits::ContainerEdit &edit);

} // namespace engine::formats::png
