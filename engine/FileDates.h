// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/MetadataTag.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

// Dates as files record them: a wall clock, and for many an offset from
// UTC that says where the photo was taken. A change of date works on the
// wall clock; the offset stays the photo's, so the same change gives the
// same file on a machine in any zone.

// A date text of a file and the offset it carries, in seconds; none for a
// text without one. A text of a day alone ("2004-02-26") reads as its
// midnight, without a time of day.
struct FileDate
{
    QDateTime date;
    std::optional<int> offsetSeconds;
    bool hasTime = true;
};

// The first of the date forms found in files that reads the whole text.
// The forms most photos hold (Exif's, and XMP's with seconds and an
// offset) are read without a formatter, as the formatters read them.
std::optional<FileDate> readFileDate(const QString &text);
// The same through the formatters alone, which those quicker readings
// match.
std::optional<FileDate> readFileDateByPatterns(const QString &text);

// The offset a text records: an offset alone, as Exif's offset tags hold it
// ("-04:00"), a time with one, as IPTC times read ("17:20:59-07:00"), or a
// date with one ("2008-03-15T09:52:01-04:00"). None when it has none, or
// one that does not read ("+1:00", "+25:00").
std::optional<int> recordedOffset(const QString &text);

// The ISO 8601 form of an offset: "+09:00", "-04:00", "+00:00".
QString offsetText(int seconds);

// A date text ending in an offset, with UTC written as former wrote it:
// "Z" where former ends in it, so that a date kept in UTC stays so
// written; otherwise date as it is.
QString inUtcFormOf(const QString &date, const QString &former);

// A copy of a date kept in a zone of its own (a photo manager keeps its
// XMP and IPTC dates in UTC beside the camera's local Exif dates), where it
// named the moment the wall clock it follows named (wallWas, in wallZone
// or, without one, in any zone a place on earth has), moved as far as that
// wall clock moved to wallNow: the moment the wall clock now names, still
// in the copy's zone. Taking the new wall clock with the copy's zone would
// name another moment. None for a copy that named another moment, or has
// no zone.
std::optional<QString> movedWithWallClock(
    const QString &copy, const QString &wallWas, const QString &wallNow, std::optional<int> wallZone);

// A date text read in the form it is written in, so that a copy brought
// in step with another date keeps that form: Exif's "2008:03:15 09:52:01"
// and ISO 8601's, as XMP and the IPTC keep dates: a day alone
// ("2008-03-15"), to the minute, to the second or to a fraction of it,
// with a zone ("+09:00", "Z") or without.
struct DateInItsForm
{
    // The wall clock to the second; a day alone's midnight.
    QDateTime wallClock;
    // The digits of the fraction of a second as written: "52" of ".52".
    QString subSeconds;
    std::optional<int> offsetSeconds;
    bool dayAlone = false;
    bool withSeconds = true;
    // UTC written "Z", as photo managers write it, rather than "+00:00".
    bool utcAsZ = false;
    bool exifForm = false;
};

// None for a text that is not a whole date in one of those forms (a year
// and month alone, "2008-03", is none).
std::optional<DateInItsForm> readInItsForm(const QString &text);
QString textInItsForm(const DateInItsForm &date);

// Where copy holds the moment date holds, each at its own precision, how
// far copy's wall clock stands ahead of date's: a day alone holds the
// moment's day; sub-seconds are compared as far as both give them, and
// minutes where either gives no seconds; zones are compared as moments
// where both have one (copy's wall clock then stands its zone's distance
// from date's), and a copy with a zone beside a date without one (a photo
// manager's copy in UTC of a camera's wall clock) where it stands a whole
// number of quarter hours, at most fourteen hours, from it; as wall clocks
// where the copy has no zone. None for a copy of another moment.
std::optional<qint64> heldAtTheSameMoment(const DateInItsForm &copy, const DateInItsForm &date);

// copy, which held date was's moment with its wall clock difference ahead,
// brought in step with the date now, in copy's own zone and form: a day
// alone takes now's day; a copy held by a day alone moves as far as the
// day moved; sub-seconds stay where keepsSubSeconds (the change moved
// whole seconds), else the copy takes now's.
DateInItsForm broughtInStep(const DateInItsForm &copy, const DateInItsForm &was, const DateInItsForm &now,
    qint64 difference, bool keepsSubSeconds);

// The Exif tag in which a camera records the offset of one of the three
// Exif dates ("Exif.Photo.DateTimeOriginal" has "Exif.Photo.OffsetTimeOriginal");
// empty for any other key.
QLatin1String exifOffsetKey(QLatin1String dateKey);

// The offsets one file recorded its dates with: a date field's (an XMP
// date in its own text, an Exif date in its offset tag) and the two IPTC
// times'; and which of its dates it recorded as a day alone, without a
// time of day. Thousands of records keep one, so it is eight whole numbers
// and a byte.
class DateOffsets
{
public:
    std::optional<int> of(MetadataTag tag) const;
    // Does nothing for a tag that holds no date.
    void set(MetadataTag tag, std::optional<int> seconds);

    bool isDayAlone(MetadataTag tag) const;
    void setDayAlone(MetadataTag tag, bool dayAlone);

private:
    static constexpr std::array<MetadataTag, 8> tags { metadataTag(MetadataField::originalDate),
        metadataTag(MetadataField::creationDate), metadataTag(MetadataField::modifyDate),
        metadataTag(MetadataField::createDateXMP), metadataTag(MetadataField::modifyDateXMP),
        metadataTag(MetadataField::createDatePhotoshopXMP), MetadataTag::digitizationTime,
        MetadataTag::timeCreated };
    static constexpr std::int32_t none = std::numeric_limits<std::int32_t>::min();
    static std::optional<std::size_t> slotOf(MetadataTag tag);

    std::array<std::int32_t, tags.size()> m_seconds { none, none, none, none, none, none, none, none };
    // A bit per tag.
    std::uint8_t m_daysAlone = 0;
    static_assert(tags.size() <= 8);
};
