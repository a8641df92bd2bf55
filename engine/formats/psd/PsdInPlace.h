// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/ContainerEdit.h"

#include <optional>

// A Photoshop file edited where it stands: of its image resources only the
// metadata's change (the Exif's, the XMP's, the IPTC's datasets edited where
// they stand and its digest); every other resource, the layers and the
// picture stay byte for byte.
namespace engine::formats::psd {

// The edit's splices; none where the image resources do not read whole.
std::optional<edits::Splices> psdEditedInPlace(const edits::ContainerEdit &edit, std::uint16_t xmpLayout);

} // namespace engine::formats::psd
