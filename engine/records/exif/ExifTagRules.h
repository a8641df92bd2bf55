// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/ImageKind.h"

#include <QString>

#include <exiv2/exif.hpp>
#include <exiv2/image.hpp>

#include <string>
#include <vector>

// Which Exif tags describe the picture rather than the photograph, so that
// clearing Exif never takes what a reader needs to show the image, and what
// the Exif standard requires of a directory a write creates.
namespace engine::records::exif {

using edits::ImageKind;

// The photo's kind, in its format's container: what its Exif says it is.
ImageKind imageKind(const Exiv2::Image &image, const edits::Container &container);

// A tag that a clear of the Exif keeps: the structure of each directory a
// TIFF-based file's image data needs (sizes, samples, strips and tiles,
// sub-images, colour, DNG and GeoTIFF tags), the resolution and colour
// tags where another format's first directory holds them, the Exif
// directory's version, colour space and pixel size, the interoperability
// directory, and on raw files the make, model and maker note; a TIFF-based
// file's other images whole, but for the values a document's further page
// gives of its own.
bool isKeptByClear(const Exiv2::Exifdatum &datum, const ImageKind &kind);

// The values a document's page gives of its own that the form edits (its
// description, camera, software, date, artist and copyright), which a
// clean of the Exif takes from every page the library reads and a write
// brings in step there.
bool isPageValue(uint16_t tag);

// The library's group of a directory after the first in a TIFF's chain: a
// document's further page.
bool isFurtherPage(const std::string &group);

// After a clear or a write: drops the pointers to directories that are now
// empty; and where the change took the Exif as such (a clear of it, a write
// that empties the rest), the kept tags that it left describing nothing (an
// Exif directory that now holds only its version; on formats other than
// TIFF, Exif that now holds only the description of the picture). A clear
// of the orientation, the position or the comment alone leaves the
// description of the picture as it was: it is the picture's own where no
// other header gives it.
void dropIdleTags(
    Exiv2::ExifData &exif, const Exiv2::ExifData &before, const ImageKind &kind, bool exifTaken);

// Gives each directory that before did not have and exif now has the tags
// the Exif standard requires of it there: the Exif version, the GPS
// version and, in a JPEG, resolution, YCbCr position, components, colour
// space and pixel size; in a TIFF, the FlashPix version, the colour space
// and the GPS processing method ("MANUAL", the position was entered). An
// Exif version older than the tags written (the keys set or removed) is
// raised to theirs.
void addRequiredTags(Exiv2::ExifData &exif, const Exiv2::ExifData &before,
    const std::vector<std::string> &written, const Exiv2::Image &image, const ImageKind &kind);

// Takes the entries of no type TIFF defines out of the Exif about to be
// written: the library writes them, sorted among the others, where another
// reader that meets one first takes the whole directory for damaged. Gives
// their keys.
std::vector<std::string> dropEntriesOfNoType(Exiv2::ExifData &exif);
// Why such an entry is left out, as the photo's listing says it.
QString noTypeReason();

} // namespace engine::records::exif
