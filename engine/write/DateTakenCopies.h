// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/records/iptc/IptcAsRead.h"
#include "engine/records/xmp/XmpCopies.h"
#include "engine/write/WriteReport.h"

#include <QVariantMap>

#include <exiv2/iptc.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <optional>
#include <vector>

// Other readers (exiftool's date taken, photo managers) take the IPTC
// date and time of creation for the moment the photo was taken where they
// hold the moment the Exif's date taken holds; a write that moves the date
// taken moves them with it, in their own zone, and takes them away with
// it. The date taken's copy a camera keeps in the first directory follows
// it as every misplaced copy does (engine/records/exif/MisplacedExif).
namespace engine::bridge {

// Whether the file stored the IPTC time with its zone ("HHMMSS+HHMM"); the
// library reads one stored without as UTC.
bool storedWithZone(const std::vector<StoredDataset> &stored, const Exiv2::IptcKey &time);

// The values with the IPTC date and time of creation (2:55 and 2:60) the
// file holds moved as far as the given date taken ("Exif.Photo.
// DateTimeOriginal") moves from the one the file held (in datesBefore, in
// the zone takenZone where the Exif records one), where they held its
// moment: a date alone where it held its day. Emptied where the date taken
// is. Where they held another moment, where no date taken is given, and
// where the values name them already (a write of the digitized date fills
// them), the values are as they were.
QVariantMap withIptcCopiesOfTheDateTaken(const QVariantMap &values, const Exiv2::IptcData &iptc,
    const std::vector<StoredDataset> &stored, const ExifDateTexts &datesBefore, std::optional<int> takenZone);

// An IPTC time a write named, where the file stored it without a zone: the
// library reads such a time as UTC, and writes it back with "+0000", which
// would say the camera's local time was UTC; it stays without a zone.
void keepTimesWithoutZone(
    Exiv2::IptcData &iptc, const std::vector<StoredDataset> &stored, const std::vector<std::string> &named);

// The XMP's Photoshop date created, which other readers take for the date
// taken too, is a value of its own the form shows: where it held the moment
// the date taken held, and the write moves or empties the date taken
// without naming it, it stays, and the photo is listed for it.
void reportDateTakenCopiesLeft(const QVariantMap &values, const Exiv2::XmpData &written,
    const ExifDateTexts &datesBefore, std::optional<int> takenZone, WriteReport &report);

} // namespace engine::bridge
