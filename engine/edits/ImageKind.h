// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/Container.h"

// What every room below the formats knows of the photo it works on: its
// format's face, through which it finds the Exif in a file of any format
// without naming one, and what the photo's Exif says it is.
namespace engine::edits {

struct ImageKind
{
    // The photo's format, as the table of formats gives it; never null in a
    // kind that table made.
    const Container *container = nullptr;
    // TIFF and the raw formats built on it: their Exif directories are the
    // file's own structure and point at its image data.
    bool tiffBased = false;
    // A TIFF-based file of camera sensor data, which raw converters decode
    // with the camera's make, model and maker note.
    bool raw = false;
    // A TIFF-based file whose second directory is a page of its own (a
    // scanned document's), not a smaller copy of the first: what it holds
    // describes that page, as a sub-image's holds describe the sub-image.
    bool paged = false;

    const Container &format() const { return *container; }
};

} // namespace engine::edits
