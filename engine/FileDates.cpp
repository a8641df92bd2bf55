// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/FileDates.h"

#include "engine/DateTexts.h"
#include "platform/DateFormat.h"

#include <QStringList>

#include <cstdlib>

namespace {

using platform::DateFormat;

// The date forms found in files, tried in this order; the first that reads
// the whole text wins. A text is the wall clock it reads, with or without
// an offset (no zone of the machine's shifts it). Month and weekday names
// are English, as files carry them whatever the user's language.
const QStringList &datePatterns()
{
    // The list is built once, on the first call, and every later call shares it. Because the first
    // pattern that reads the whole text wins, a new form must go where no earlier pattern could
    // also read its texts.
    static const QStringList patterns {
        QStringLiteral("yyyy:MM:dd HH:mm:ss"), // Exif
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-dd'T'HH:mm:ssZ"),
        QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"),
        QStringLiteral("MM-dd-yyyy HH:mm"),
        QStringLiteral("MMM d, h:mm a"),
        QStringLiteral("E, d MMM yyyy HH:mm:ss Z"),
        dateDisplayFormat,
        QStringLiteral("EEEE, MMM d, yyyy"),
        QStringLiteral("MM/dd/yyyy"),
        QStringLiteral("dd.MM.yy"),
        QStringLiteral("MMM d, yyyy"),
        QStringLiteral("MMM dd,yyyy"),
        QStringLiteral("MMMM yyyy"),
        // A closing Z is the UTC designator, not a letter to skip.
        QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSSZZZZZ"),
        // Any number of fraction digits, without a zone.
        QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSS"),
        QStringLiteral("hh:mm:ss a 'on' MMMM dd, yyyy"),
        QStringLiteral("yyyy-MM-dd'T'HH:mm:ssZZZZZ"),
        // The full date style: weekday, month name, day and year.
        QStringLiteral("EEEE, MMMM d, y"),
        // The other forms XMP dates take: without seconds, and a bare date.
        QStringLiteral("yyyy-MM-dd'T'HH:mmZZZZZ"),
        QStringLiteral("yyyy-MM-dd'T'HH:mm"),
        QStringLiteral("yyyy-MM-dd"),
    };
    return patterns;
}

// Gives an offset only when the whole text reads in the pattern and that reading carries one. A
// failed read and a read without an offset both give nullopt.
std::optional<int> offsetIn(const QString &text, const QString &pattern)
{
    const std::optional<DateFormat::Reading> reading
        = DateFormat::read(text, pattern, DateFormat::Kind::File);
    return reading ? reading->offsetSeconds : std::nullopt;
}

// Pairs the key of an Exif date with the key that holds that date's offset from UTC.
struct OffsetTag
{
    const char *date;
    const char *offset;
};
// exifOffsetKey looks these three pairs up.
constexpr OffsetTag offsetTags[] = {
    { "Exif.Photo.DateTimeOriginal", "Exif.Photo.OffsetTimeOriginal" },
    { "Exif.Photo.DateTimeDigitized", "Exif.Photo.OffsetTimeDigitized" },
    { "Exif.Image.DateTime", "Exif.Photo.OffsetTime" },
};

// The Exif form, "yyyy:MM:dd HH:mm:ss", read without a formatter where
// every field is of its length and in its range: the form of most dates a
// list of photos reads, several a photo. Any other text, or a field out of
// range, is left to the patterns, which read it as they always did.
std::optional<FileDate> plainExifDate(const QString &text)
{
    // 19 is four year digits, five two-digit fields and the five separators between them.
    if (text.size() != 19)
        return std::nullopt;
    int fields[6] = {};
    // f counts the fields from year to second, and at walks the text. Reading stops at the first
    // non-digit, so a text with a sign or spaces in a field falls through to the patterns.
    for (int f = 0, at = 0; f < 6; ++f) {
        const int digits = f == 0 ? 4 : 2;
        for (int d = 0; d < digits; ++d, ++at) {
            const QChar c = text[at];
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            fields[f] = fields[f] * 10 + (c.unicode() - '0');
        }
        // The separator after year and month is ':', after the day it is ' ', and after hour and
        // minute it is ':' again. The second has none. For example, "2023:07:04 18:30:05" gives
        // 2023, 7, 4, 18, 30 and 5.
        const char separator = f < 2 ? ':' : f == 2 ? ' ' : ':';
        if (f < 5 && text[at++] != QLatin1Char(separator))
            return std::nullopt;
    }
    const QDate day(fields[0], fields[1], fields[2]);
    // QDate rejects month 13 and Feb 29 of a common year. Year 0 is refused here. Digits can't be
    // negative, so only the upper bounds of the time need checks.
    if (fields[0] < 1 || !day.isValid() || fields[3] > 23 || fields[4] > 59 || fields[5] > 59)
        return std::nullopt;
    // Built in UTC so the wall clock as written is kept and no zone of the machine shifts it. The
    // text records no offset.
    return FileDate { QDateTime(day, QTime(fields[3], fields[4], fields[5]), Qt::UTC), std::nullopt };
}

// XMP's form with seconds and an offset, "yyyy-MM-ddTHH:mm:ss+hh:mm" (or
// "-hh:mm"), read as the formatters read it: the wall clock as written,
// with its offset. Any other text is left to the patterns.
std::optional<FileDate> plainIsoDate(const QString &text)
{
    // 25 is the 19 characters of the date and time plus six for "+hh:mm".
    if (text.size() != 25 || text[10] != QLatin1Char('T'))
        return std::nullopt;
    // Rewriting the date part into the Exif form lets plainExifDate check the fields and ranges.
    // The original text is still checked for its own '-' separators below.
    QString exifForm = text.left(19);
    exifForm[4] = exifForm[7] = QLatin1Char(':');
    exifForm[10] = QLatin1Char(' ');
    if (text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return std::nullopt;
    std::optional<FileDate> wall = plainExifDate(exifForm);
    const QChar sign = text[19];
    if (!wall || (sign != QLatin1Char('+') && sign != QLatin1Char('-')) || text[22] != QLatin1Char(':'))
        return std::nullopt;
    int digits[4] = {};
    for (int i = 0; i < 4; ++i) {
        // Hour digits sit at 20 and 21, and minute digits at 23 and 24, skipping the colon at 22.
        const QChar c = text[i < 2 ? 20 + i : 21 + i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        digits[i] = c.unicode() - '0';
    }
    const int hours = digits[0] * 10 + digits[1];
    const int minutes = digits[2] * 10 + digits[3];
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    // "+05:30" gives 19800 and "-05:30" gives -19800. The wall clock itself stays as written.
    const int offset = (hours * 3600 + minutes * 60) * (sign == QLatin1Char('-') ? -1 : 1);
    wall->offsetSeconds = offset;
    return wall;
}

} // namespace

// The two fixed-width forms are read by hand first, and only texts neither of them takes go
// through the list of patterns.
std::optional<FileDate> readFileDate(const QString &text)
{
    if (std::optional<FileDate> plain = plainExifDate(text))
        return plain;
    if (std::optional<FileDate> iso = plainIsoDate(text))
        return iso;
    return readFileDateByPatterns(text);
}

std::optional<FileDate> readFileDateByPatterns(const QString &text)
{
    for (const QString &pattern : datePatterns()) {
        if (auto reading = DateFormat::read(text, pattern, DateFormat::Kind::File)) {
            // A pattern with no hour letter, such as "MMMM yyyy" or "yyyy-MM-dd", marks the date
            // as having no time of day.
            const bool hasTime = pattern.contains(u'H') || pattern.contains(u'h');
            return FileDate { reading->date, reading->offsetSeconds, hasTime };
        }
    }
    return std::nullopt;
}

// Tries an offset on its own first, then a time of day with an offset, and last a whole date. Only
// the last can come back with a date whose offset is absent, which gives nullopt.
std::optional<int> recordedOffset(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (const auto alone = offsetIn(trimmed, QStringLiteral("xxx")))
        return alone;
    if (const auto ofTime = offsetIn(trimmed, QStringLiteral("HH:mm:ssxxx")))
        return ofTime;
    const std::optional<FileDate> date = readFileDate(trimmed);
    return date ? date->offsetSeconds : std::nullopt;
}

// Formats the epoch in UTC only so the formatter writes the given offset. The instant itself never
// shows in the result.
QString offsetText(int seconds)
{
    // Seconds only where the offset has them.
    return DateFormat::format(
        QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), QStringLiteral("xxxxx"), DateFormat::Kind::File, seconds);
}

// Keeps a copy's UTC spelling. For example, "2024-01-01T00:00:00+00:00" becomes
// "2024-01-01T00:00:00Z" when the former text ended in Z. Every other date comes back unchanged.
QString inUtcFormOf(const QString &date, const QString &former)
{
    const QLatin1String utc("+00:00");
    if (!date.endsWith(utc) || !former.trimmed().endsWith(QLatin1Char('Z')))
        return date;
    return date.chopped(utc.size()) + QLatin1Char('Z');
}

// Moves a copy that carries an offset by as much as a zoneless wall clock moved from wallWas to
// wallNow. It first checks that the copy stood one zone's distance from wallWas. Any unreadable
// text, or a copy without an offset, gives nullopt.
std::optional<QString> movedWithWallClock(
    const QString &copy, const QString &wallWas, const QString &wallNow, std::optional<int> wallZone)
{
    constexpr qint64 widestZone = 14 * 3600;
    constexpr qint64 zoneStep = 15 * 60;
    const std::optional<FileDate> own = readFileDate(copy);
    const std::optional<FileDate> was = readFileDate(wallWas);
    const std::optional<FileDate> now = readFileDate(wallNow);
    if (!own || !own->offsetSeconds || !was || !now)
        return std::nullopt;
    // This is the zone the wall clock implies. With copy "2024-01-01T10:00:00+00:00" and wallWas
    // "2024:01:01 19:00:00", the gap is 32400 seconds plus offset 0, so the zone is +09:00.
    const qint64 zone = own->date.secsTo(was->date) + *own->offsetSeconds;
    // A known zone must match exactly. Without one, the zone must be within 14 hours and a whole
    // number of quarter hours.
    if (wallZone ? zone != *wallZone : (std::abs(zone) > widestZone || zone % zoneStep != 0))
        return std::nullopt;
    // With wallNow "2024:01:01 20:30:00" the wall clock moved 5400 seconds, so the copy becomes
    // 11:30:00 and keeps its own offset.
    const QDateTime moved = own->date.addSecs(was->date.secsTo(now->date));
    return inUtcFormOf(platform::DateFormat::format(
                           moved, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"), platform::DateFormat::Kind::File)
            + offsetText(*own->offsetSeconds),
        copy);
}

namespace {

// Reads digits whole numbers of count digits at at, moving at past them.
std::optional<int> digitsAt(const QString &text, qsizetype &at, int count)
{
    // On a non-digit, at stays past the digits already read, so every caller gives up rather than
    // reading on from at.
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (int i = 0; i < count; ++i, ++at) {
        const QChar c = text[at];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool takes(const QString &text, qsizetype &at, QChar c)
{
    // Consumes c only when it is the next character. Otherwise at is left where it was.
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

// "Z", or "+09:00", "+0900" and "+09": the offset in seconds.
std::optional<int> zoneAt(const QString &text, qsizetype &at, bool &utcAsZ)
{
    // utcAsZ records the spelling so the date can be written back as "Z" rather than "+00:00".
    if (takes(text, at, QLatin1Char('Z'))) {
        utcAsZ = true;
        return 0;
    }
    // With neither sign, sign is 0, which leaves hours empty and fails the read.
    const int sign = takes(text, at, QLatin1Char('+')) ? 1 : takes(text, at, QLatin1Char('-')) ? -1 : 0;
    const std::optional<int> hours = sign != 0 ? digitsAt(text, at, 2) : std::nullopt;
    if (!hours || *hours > 14)
        return std::nullopt;
    int minutes = 0;
    // Minutes are optional only at the very end. Anything after the hours must be two digits, with
    // or without a colon. For example, "-05:30" gives -19800 and "+09" gives 32400.
    if (at < text.size()) {
        takes(text, at, QLatin1Char(':'));
        const std::optional<int> read = digitsAt(text, at, 2);
        if (!read || *read > 59)
            return std::nullopt;
        minutes = *read;
    }
    return sign * (*hours * 3600 + minutes * 60);
}

QString padded(int number, int width)
{
    // Zero-pads to the width, so 7 at width 2 becomes "07".
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

} // namespace

// Reads a date and keeps how it was written: its separators, whether it had seconds, its fraction
// digits and its zone spelling. textInItsForm can then write a changed date back in the same
// shape.
std::optional<DateInItsForm> readInItsForm(const QString &text)
{
    const QString trimmed = text.trimmed();
    DateInItsForm date;
    qsizetype at = 0;
    const std::optional<int> year = digitsAt(trimmed, at, 4);
    // A null QChar when the text ends after the year, which fails the check below.
    const QChar separator = at < trimmed.size() ? trimmed[at] : QChar();
    if (!year || (separator != QLatin1Char(':') && separator != QLatin1Char('-')))
        return std::nullopt;
    date.exifForm = separator == QLatin1Char(':');
    ++at;
    const std::optional<int> month = digitsAt(trimmed, at, 2);
    // The day is read only when the same separator follows the month, so a mixed text such as
    // "2024:01-02" fails.
    const std::optional<int> day
        = month && takes(trimmed, at, separator) ? digitsAt(trimmed, at, 2) : std::nullopt;
    const QDate calendarDay = day ? QDate(*year, *month, *day) : QDate();
    if (!calendarDay.isValid() || *year < 1)
        return std::nullopt;
    date.wallClock = QDateTime(calendarDay, QTime(0, 0), Qt::UTC);
    // A bare date gets midnight and is flagged, so that comparisons treat it by day alone.
    if (at == trimmed.size()) {
        date.dayAlone = true;
        return date;
    }
    // Either 'T' or a space is taken after either kind of date. exifForm follows only the date's
    // separator.
    if (!takes(trimmed, at, QLatin1Char('T')) && !takes(trimmed, at, QLatin1Char(' ')))
        return std::nullopt;
    const std::optional<int> hour = digitsAt(trimmed, at, 2);
    const std::optional<int> minute
        = hour && takes(trimmed, at, QLatin1Char(':')) ? digitsAt(trimmed, at, 2) : std::nullopt;
    if (!minute)
        return std::nullopt;
    int second = 0;
    date.withSeconds = takes(trimmed, at, QLatin1Char(':'));
    if (date.withSeconds) {
        const std::optional<int> read = digitsAt(trimmed, at, 2);
        if (!read)
            return std::nullopt;
        second = *read;
        if (takes(trimmed, at, QLatin1Char('.')) || takes(trimmed, at, QLatin1Char(','))) {
            // isDigit also accepts digits of other scripts, hence the ASCII bound. The fraction is
            // kept as text so that ".050" is written back as "050".
            while (at < trimmed.size() && trimmed[at].isDigit() && trimmed[at].unicode() < 0x80)
                date.subSeconds += trimmed[at++];
            // A '.' or ',' with no digits after it is not a date.
            if (date.subSeconds.isEmpty())
                return std::nullopt;
        }
    }
    // QTime refuses hour 24 and minute or second 60.
    const QTime time(*hour, *minute, second);
    if (!time.isValid())
        return std::nullopt;
    date.wallClock.setTime(time);
    // Whatever follows the time must be one zone that runs to the end of the text.
    if (at < trimmed.size()) {
        date.offsetSeconds = zoneAt(trimmed, at, date.utcAsZ);
        if (!date.offsetSeconds || at != trimmed.size())
            return std::nullopt;
    }
    return date;
}

// For example, "2024-03-05T07:08Z" reads and writes back unchanged: dash form, no seconds, offset
// 0 spelled Z.
QString textInItsForm(const DateInItsForm &date)
{
    const QDate day = date.wallClock.date();
    const QChar separator = date.exifForm ? QLatin1Char(':') : QLatin1Char('-');
    QString text
        = padded(day.year(), 4) + separator + padded(day.month(), 2) + separator + padded(day.day(), 2);
    if (date.dayAlone)
        return text;
    const QTime time = date.wallClock.time();
    text += (date.exifForm ? QLatin1Char(' ') : QLatin1Char('T')) + padded(time.hour(), 2) + QLatin1Char(':')
        + padded(time.minute(), 2);
    // Seconds are written when they were read, or when a move left them non-zero or a fraction
    // needs them, so no part of the time is dropped.
    if (date.withSeconds || time.second() != 0 || !date.subSeconds.isEmpty())
        text += QLatin1Char(':') + padded(time.second(), 2);
    if (!date.subSeconds.isEmpty())
        text += QLatin1Char('.') + date.subSeconds;
    if (date.offsetSeconds)
        text += date.utcAsZ && *date.offsetSeconds == 0 ? QStringLiteral("Z")
                                                        : offsetText(*date.offsetSeconds);
    return text;
}

namespace {

// A photo manager keeps its copy of a camera's date in UTC, or in a zone
// of its own, beside a wall clock that records no zone: the copy names the
// same moment where it stands a zone's distance from that wall clock, a
// whole number of quarter hours no wider than the widest zone on earth.
qint64 zoneDistance(const DateInItsForm &copy, const DateInItsForm &date)
{
    // For example, copy 01:00 and date 10:00 are -32400 seconds apart, which is returned. A gap of
    // 7 minutes, or one wider than 14 hours, gives 0.
    constexpr qint64 widestZone = 14 * 3600;
    constexpr qint64 zoneStep = 15 * 60;
    const qint64 apart = date.wallClock.secsTo(copy.wallClock);
    return std::abs(apart) <= widestZone && apart % zoneStep == 0 ? apart : 0;
}

} // namespace

// Gives the seconds that, added to date's wall clock, reach the copy's when both name the same
// moment. Bare dates need only the same day and give 0.
std::optional<qint64> heldAtTheSameMoment(const DateInItsForm &copy, const DateInItsForm &date)
{
    if (copy.dayAlone || date.dayAlone)
        return copy.wallClock.date() == date.wallClock.date() ? std::optional<qint64>(0) : std::nullopt;
    // With both offsets, the difference is copy's minus date's. Date 10:00+09:00 and copy
    // 01:00+00:00 give -32400. With an offset on the copy only, the distance is inferred.
    // Otherwise it is 0.
    const qint64 difference = copy.offsetSeconds && date.offsetSeconds
        ? qint64(*copy.offsetSeconds) - *date.offsetSeconds
        : copy.offsetSeconds ? zoneDistance(copy, date)
                             : 0;
    const qint64 apart = date.wallClock.addSecs(difference).secsTo(copy.wallClock);
    // When either side lacks seconds, they are compared by whole minute, and fractions are
    // ignored.
    if (!copy.withSeconds || !date.withSeconds) {
        const auto minute = [](const QDateTime &clock) { return clock.toSecsSinceEpoch() / 60; };
        return minute(copy.wallClock) == minute(date.wallClock.addSecs(difference))
            ? std::optional(difference)
            : std::nullopt;
    }
    // Fractions are compared on the shorter's digits, so "5" matches "500" and an empty fraction
    // matches any.
    const qsizetype digits = std::min(copy.subSeconds.size(), date.subSeconds.size());
    if (apart != 0 || copy.subSeconds.left(digits) != date.subSeconds.left(digits))
        return std::nullopt;
    return difference;
}

DateInItsForm broughtInStep(const DateInItsForm &copy, const DateInItsForm &was, const DateInItsForm &now,
    qint64 difference, bool keepsSubSeconds)
{
    // A bare date takes now's day at midnight.
    DateInItsForm moved = copy;
    if (copy.dayAlone) {
        moved.wallClock = QDateTime(now.wallClock.date(), QTime(0, 0), Qt::UTC);
        return moved;
    }
    // After a bare was, only the elapsed time can carry over. Otherwise the copy keeps the same
    // distance from now that it held from was.
    moved.wallClock = was.dayAlone ? copy.wallClock.addSecs(was.wallClock.secsTo(now.wallClock))
                                   : now.wallClock.addSecs(difference);
    if (!keepsSubSeconds)
        moved.subSeconds = now.subSeconds;
    return moved;
}

QLatin1String exifOffsetKey(QLatin1String dateKey)
{
    for (const OffsetTag &tag : offsetTags) {
        if (dateKey == QLatin1String(tag.date))
            return QLatin1String(tag.offset);
    }
    // An empty string when the date key has no offset key.
    return QLatin1String();
}

// The index of a tag is both its place in m_seconds and its bit in m_daysAlone.
std::optional<std::size_t> DateOffsets::slotOf(MetadataTag tag)
{
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i] == tag)
            return i;
    }
    return std::nullopt;
}

std::optional<int> DateOffsets::of(MetadataTag tag) const
{
    const std::optional<std::size_t> slot = slotOf(tag);
    // none marks a slot with no offset.
    if (!slot || m_seconds[*slot] == none)
        return std::nullopt;
    return m_seconds[*slot];
}

void DateOffsets::set(MetadataTag tag, std::optional<int> seconds)
{
    // Tags without a slot are ignored, and nullopt is stored as none.
    if (const std::optional<std::size_t> slot = slotOf(tag))
        m_seconds[*slot] = seconds ? *seconds : none;
}

bool DateOffsets::isDayAlone(MetadataTag tag) const
{
    const std::optional<std::size_t> slot = slotOf(tag);
    return slot && ((m_daysAlone >> *slot) & 1);
}

void DateOffsets::setDayAlone(MetadataTag tag, bool dayAlone)
{
    const std::optional<std::size_t> slot = slotOf(tag);
    if (!slot)
        return;
    const auto bit = std::uint8_t(1u << *slot);
    // Sets or clears only this tag's bit, leaving the bits of other tags as they were.
    m_daysAlone = dayAlone ? std::uint8_t(m_daysAlone | bit) : std::uint8_t(m_daysAlone & ~bit);
}
