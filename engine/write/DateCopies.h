// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/FileDates.h"
#include "engine/records/iptc/IptcAsRead.h"
#include "engine/write/WriteReport.h"

#include <QVariantMap>

#include <exiv2/exif.hpp>
#include <exiv2/image.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Other readers find each of a photo's three Exif dates in several places,
// as the Metadata Working Group's guidelines and exiftool map them: the
// Exif date with its sub-seconds and its zone, its XMP form
// (exif:DateTimeOriginal, exif:DateTimeDigitized, tiff:DateTime), the XMP
// date the form shows as a field of its own (photoshop:DateCreated,
// xmp:CreateDate, xmp:ModifyDate), the IPTC date and time (2:55 and 2:60
// for the date taken, 2:62 and 2:63 for the digitized date), and a
// camera's copy of the date taken in the first directory. A write of a
// date brings every place that held its moment, each at its own precision,
// in step with it, in its own zone and form, and takes those places with
// it where it is emptied; a place that held another moment is not a copy
// and stays. A date rule on a photo that keeps the date only in such
// places takes its moment from them and moves it there. Where the values
// name an XMP date of its own too, its own value wins; named without its
// Exif date, it moves alone, and the result screen names the places that
// keep the old moment.
namespace engine::write {

class DateCopies
{
public:
    // What values ask of the photo's dates, and what that makes of their
    // places, read from image before anything is written; stored is the
    // IPTC as the file holds it (a time stored without a zone has none).
    // A write that empties the rest takes every copy the values do not
    // name.
    DateCopies(const QVariantMap &values, const Exiv2::Image &image,
        const std::vector<records::iptc::StoredDataset> &stored, bool empty);

    // Gives the written Exif the dates' companions and first-directory
    // copies: sub-seconds go where the new date gives the time of day
    // anew, sub-seconds and zone where the date is emptied.
    void writeExif(Exiv2::ExifData &exif) const;
    // Whether writeExif changes anything.
    bool changesExif() const { return !m_planned.exif.empty(); }
    // The values with the IPTC dates and times the dates move; the IPTC
    // date of creation the digitized date gives stays the date taken's
    // where the photo keeps a date taken of another moment.
    QVariantMap withIptc(const QVariantMap &values) const;
    // Brings the XMP copies in step and gives the named XMP dates the form
    // they had, where the rule kept their time of day.
    void writeXmp(Exiv2::XmpData &xmp) const;
    bool changesXmp() const { return !m_planned.xmp.empty(); }
    // The XMP copies and the dates a rule moved in copies alone, whose
    // text copies in a PNG go as a written value's do.
    std::vector<std::string> keysWritten() const;
    // The values as the check reads the request: a date rule that moved a
    // date the photo keeps only in copies names the date with its new
    // value; the rules themselves are no value of the photo's.
    QVariantMap asAsked(const QVariantMap &values) const;
    // Names each place that keeps an older moment of a named date, and a
    // rule that found the date only in a form that does not read.
    void report(WriteReport &report) const;

    // A value the write gives a place beside those named: its new text, or
    // none where it goes.
    struct Edit
    {
        std::string key;
        std::optional<QString> text;
    };
    // What the write does to the dates' places beside the values.
    struct Planned
    {
        std::vector<Edit> exif;
        std::vector<Edit> xmp;
        std::vector<std::string> xmpCopies;
        QVariantMap iptc;
        QVariantMap asked;
        std::vector<std::pair<std::string, QString>> olderCopies;
        std::vector<std::pair<std::string, QString>> refusals;
        // The IPTC date and time of creation the values give from the
        // digitized date, where they are the date taken's and stay with it.
        std::vector<QString> leftToTheDateTaken;
    };

private:
    Planned m_planned;
};

// Whether the file stored the IPTC time with its zone ("HHMMSS+HHMM"); the
// library reads one stored without as UTC.
bool storedWithZone(const std::vector<records::iptc::StoredDataset> &stored, const Exiv2::IptcKey &time);

// An IPTC time a write named, where the file stored it without a zone: the
// library reads such a time as UTC, and writes it back with "+0000", which
// would say the camera's local time was UTC; it stays without a zone.
void keepTimesWithoutZone(Exiv2::IptcData &iptc, const std::vector<records::iptc::StoredDataset> &stored,
    const std::vector<std::string> &named);

} // namespace engine::write
