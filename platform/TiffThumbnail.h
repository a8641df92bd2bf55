// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>

// A small picture of a TIFF's first image, read with libtiff strip by strip
// (or tile by tile) into the small picture as the rows come: Qt's reader
// decodes a TIFF whole before it scales it, so a thumbnail of a 9 MB scan
// held 12 MB and more of the worker's memory at once; this holds one strip.
// Safe on any thread.
namespace platform::TiffThumbnail {

// Whether the file's first bytes are those of a TIFF (either byte order;
// raw files built on TIFF too).
bool isTiff(const QByteArray &head);

struct Thumbnail
{
    QImage image;
    // The TIFF's own orientation (1 to 8), which the image is not turned by.
    long orientation = 1;
};

// The first image of the TIFF at path (a path the C library can open),
// averaged down so that its longer side is at most maxSide; a null image
// where libtiff cannot read it as colours, where the image, or one of its
// strips or tiles, holds more pixels than Qt would read at all, or where its
// longer side is less than three times maxSide (whole, it takes less).
Thumbnail read(const QByteArray &path, int maxSide);

} // namespace platform::TiffThumbnail
