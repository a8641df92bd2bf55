// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/ContainerEdit.h"

#include <optional>

// A JPEG edited where it stands: only the segments of the metadata the
// write names change (the Exif's APP1, the XMP's APP1 with the extended
// packet's segments it no longer names, the Photoshop segments' IPTC and
// its digest, the comment segments, a clear's camera segments and thermal
// position record); the picture, its ICC profile, further pictures and
// every other segment stay byte for byte. A piece the file did not hold is
// added where readers look for it: the Exif and XMP after the leading JFIF
// header, the Photoshop segment after them, a comment after the
// application segments.
namespace engine::formats::jpeg {

class JpegContainer;

// The edit's splices; none where the file cannot be edited soundly (its
// segments do not read to the picture, a Photoshop segment that must change
// does not read whole, a segment would outgrow 64 KB), where the library's
// rebuild and the check decide.
std::optional<edits::Splices> jpegEditedInPlace(
    const edits::ContainerEdit &edit, const JpegContainer &format);

} // namespace engine::formats::jpeg
