// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/write/DateTakenCopies.h"

#include "engine/FileDates.h"
#include "engine/write/EditedImage.h"

#include <algorithm>

namespace engine::bridge {

namespace {

// The Exif date taken, and the first-directory copy takenBefore falls back to; the IPTC date and
// time of creation are the copies withIptcCopiesOfTheDateTaken may move, and the Photoshop key is
// the XMP copy reportDateTakenCopiesLeft looks at.
constexpr const char *takenKey = "Exif.Photo.DateTimeOriginal";
constexpr const char *firstDirectoryTakenKey = "Exif.Image.DateTimeOriginal";
constexpr const char *createdDateKey = "Iptc.Application2.DateCreated";
constexpr const char *createdTimeKey = "Iptc.Application2.TimeCreated";
constexpr const char *photoshopCreatedKey = "Xmp.photoshop.DateCreated";

// The date taken the file held before the write: where a camera kept it in
// the first directory alone, that one.
QString takenBefore(const ExifDateTexts &datesBefore)
{
    const QString taken = exifDateBefore(datesBefore, takenKey);
    // An empty Exif.Photo date, whether absent or emptied, sends the lookup to the first
    // directory's copy, so a camera that kept only that one still gives a date taken to compare
    // with.
    return taken.isEmpty() ? exifDateBefore(datesBefore, firstDirectoryTakenKey) : taken;
}

// Whether a copy's text named the moment the date taken's text named, in
// takenZone where the Exif records one: the same wall clock for a copy
// without a zone of its own.
bool namesTheSameMoment(const QString &copy, const QString &taken, std::optional<int> takenZone)
{
    const std::optional<FileDate> own = readFileDate(copy);
    // A copy that carries its own zone, or that readFileDate does not read, goes to
    // movedWithWallClock with the date taken moved onto itself; any result at all counts as the
    // same moment.
    if (!own || own->offsetSeconds)
        return movedWithWallClock(copy, taken, taken, takenZone).has_value();
    // Without a zone of its own, the copy and the date taken must read the same date and time, and
    // a date taken that does not read names no moment.
    const std::optional<FileDate> was = readFileDate(taken);
    return was && own->date == was->date;
}

// The IPTC's day alone, where it held the date taken's day: the new day,
// or the empty text where the date taken goes.
std::optional<QString> movedDay(const QString &day, const QString &takenWas, const QString &takenNow)
{
    const std::optional<FileDate> was = readFileDate(takenWas);
    // A day that is not ISO text gives an invalid QDate and never matches, so it stays; for
    // example, "2020-05-01" matches only a date taken of 1 May 2020.
    if (!was || QDate::fromString(day, Qt::ISODate) != was->date.date())
        return std::nullopt;
    if (takenNow.isEmpty())
        return QString();
    const std::optional<FileDate> now = readFileDate(takenNow);
    // A date taken moved to 2 June 2021 turns a matched day into "2021-06-02"; a new date taken
    // that does not read leaves the day as it was.
    return now ? std::optional(now->date.date().toString(Qt::ISODate)) : std::nullopt;
}

} // namespace

bool storedWithZone(const std::vector<StoredDataset> &stored, const Exiv2::IptcKey &time)
{
    // A time with its zone takes 11 bytes, six digits plus "+HHMM"; any dataset of that key with
    // at least that many bytes counts as zoned.
    constexpr std::size_t withZone = 11;
    return std::any_of(stored.begin(), stored.end(), [&](const StoredDataset &dataset) {
        return dataset.record == time.record() && dataset.number == time.tag()
            && dataset.bytes.size() >= withZone;
    });
}

QVariantMap withIptcCopiesOfTheDateTaken(const QVariantMap &values, const Exiv2::IptcData &iptc,
    const std::vector<StoredDataset> &stored, const ExifDateTexts &datesBefore, std::optional<int> takenZone)
{
    const auto given = values.constFind(QLatin1String(takenKey));
    const QString takenWas = takenBefore(datesBefore);
    const auto date = iptc.findKey(Exiv2::IptcKey(createdDateKey));
    // The values pass through unchanged when any of these holds: no string date taken is given,
    // the file held no date taken, it has no IPTC date, or the values already name either IPTC key
    // (as a write of the digitized date does).
    if (given == values.constEnd() || given->typeId() != QMetaType::QString || takenWas.isEmpty()
        || date == iptc.end() || values.contains(QLatin1String(createdDateKey))
        || values.contains(QLatin1String(createdTimeKey)))
        return values;
    const QString takenNow = given->toString();
    const QString day = textFromBytes(date->toString());
    const auto time = iptc.findKey(Exiv2::IptcKey(createdTimeKey));
    QVariantMap moved = values;
    // With no IPTC time, only the day can follow the date taken.
    if (time == iptc.end()) {
        const std::optional<QString> now = movedDay(day, takenWas, takenNow);
        if (!now)
            return values;
        moved.insert(QLatin1String(createdDateKey), *now);
        return moved;
    }

    // A time stored without its zone the library reads as UTC: it held the
    // date taken's moment where it reads the same wall clock.
    const QString stood = day + QLatin1Char('T') + textFromBytes(time->toString());
    // An unzoned time is read as UTC, so zone 0 compares its digits as the wall clock; a zoned one
    // is compared in the Exif's own zone.
    const std::optional<int> zone
        = storedWithZone(stored, Exiv2::IptcKey(createdTimeKey)) ? takenZone : std::optional<int>(0);
    if (!namesTheSameMoment(stood, takenWas, zone))
        return values;
    // Emptying the date taken empties both IPTC values together, so neither outlives it.
    if (takenNow.isEmpty()) {
        moved.insert(QLatin1String(createdDateKey), QString());
        moved.insert(QLatin1String(createdTimeKey), QString());
        return moved;
    }
    const std::optional<QString> now = movedWithWallClock(stood, takenWas, takenNow, zone);
    if (!now)
        return values;
    // The moved text is split at its 'T': what comes before it becomes the IPTC date, and what
    // comes after becomes the time.
    const qsizetype t = now->indexOf(QLatin1Char('T'));
    moved.insert(QLatin1String(createdDateKey), now->left(t));
    moved.insert(QLatin1String(createdTimeKey), now->mid(t + 1));
    return moved;
}

void keepTimesWithoutZone(
    Exiv2::IptcData &iptc, const std::vector<StoredDataset> &stored, const std::vector<std::string> &named)
{
    // Six bytes is "HHMMSS" alone.
    constexpr std::size_t withoutZone = 6;
    for (Exiv2::Iptcdatum &datum : iptc) {
        if (datum.typeId() != Exiv2::time
            || std::find(named.begin(), named.end(), datum.key()) == named.end())
            continue;
        const bool storedWithout
            = std::any_of(stored.begin(), stored.end(), [&](const StoredDataset &dataset) {
                  return dataset.record == datum.record() && dataset.number == datum.tag()
                      && dataset.bytes.size() == withoutZone;
              });
        std::string written(std::size_t(datum.size()), '\0');
        // These are the bytes the library would write for the time, in big-endian order.
        datum.copy(reinterpret_cast<Exiv2::byte *>(written.data()), Exiv2::bigEndian);
        // Only a time the file stored as six bytes, which the library would now write as those six
        // digits followed by "+0000", is put back.
        if (!storedWithout || written.size() != withoutZone + 5 || written.substr(withoutZone) != "+0000")
            continue;
        // Giving the six digits back as a string value writes the time without a zone, just as it
        // was read.
        const Exiv2::StringValue local(written.substr(0, withoutZone));
        datum.setValue(&local);
    }
}

void reportDateTakenCopiesLeft(const QVariantMap &values, const Exiv2::XmpData &written,
    const ExifDateTexts &datesBefore, std::optional<int> takenZone, WriteReport &report)
{
    const auto given = values.constFind(QLatin1String(takenKey));
    const QString takenWas = takenBefore(datesBefore);
    // Nothing is listed when no string date taken is given, when the file held none, when the date
    // is unchanged, or when the values name the Photoshop date themselves.
    if (given == values.constEnd() || given->typeId() != QMetaType::QString || takenWas.isEmpty()
        || given->toString() == takenWas || values.contains(QLatin1String(photoshopCreatedKey)))
        return;
    const auto copy = written.findKey(Exiv2::XmpKey(photoshopCreatedKey));
    // The written XMP is checked, so only a Photoshop date that still holds the old moment there
    // gets listed.
    if (copy == written.end() || !namesTheSameMoment(textFromBytes(copy->toString()), takenWas, takenZone))
        return;
    report.olderCopyStays(takenKey,
        QStringLiteral("the Photoshop date created of its XMP keeps the old date; change it too to move it"));
}

} // namespace engine::bridge
