// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/write/DateCopies.h"

#include "engine/DateTime.h"
#include "engine/FieldPlaces.h"
#include "engine/edits/ValueConversions.h"
#include "engine/records/xmp/XmpPacket.h"
#include "engine/write/EditedImage.h"

#include <QStringList>

#include <algorithm>

namespace engine::write {

using namespace engine::edits;
using namespace engine::records::iptc;
using namespace engine::records::xmp;
using namespace engine::walks;

namespace {

// Where other readers find one Exif date again.
struct Row
{
    const char *exif;
    const char *subSeconds;
    const char *offset;
    // The field, whose places name its copies in other directories.
    MetadataField of;
    const char *xmpForm;
    const char *xmpField;
    // Null where the IPTC keeps no copy.
    const char *iptcDate;
    const char *iptcTime;
    // The date as the result screen names it, and the form's field for it.
    const char *name;
    const char *field;
};

constexpr Row rows[] = {
    { "Exif.Photo.DateTimeOriginal", "Exif.Photo.SubSecTimeOriginal", "Exif.Photo.OffsetTimeOriginal",
        MetadataField::originalDate, "Xmp.exif.DateTimeOriginal", "Xmp.photoshop.DateCreated",
        "Iptc.Application2.DateCreated", "Iptc.Application2.TimeCreated", "date taken", "Date Taken" },
    { "Exif.Photo.DateTimeDigitized", "Exif.Photo.SubSecTimeDigitized", "Exif.Photo.OffsetTimeDigitized",
        MetadataField::creationDate, "Xmp.exif.DateTimeDigitized", "Xmp.xmp.CreateDate",
        "Iptc.Application2.DigitizationDate", "Iptc.Application2.DigitizationTime", "date digitized",
        "Date Digitized" },
    { "Exif.Image.DateTime", "Exif.Photo.SubSecTime", "Exif.Photo.OffsetTime", MetadataField::modifyDate,
        "Xmp.tiff.DateTime", "Xmp.xmp.ModifyDate", nullptr, nullptr, "modify date", "Modify Date (Exif)" },
};

// The IPTC date and time of one moment, which a write gives from the
// digitized date they follow.
struct IptcMoment
{
    const char *date;
    const char *time;
};
constexpr IptcMoment iptcMoments[] = {
    { "Iptc.Application2.DateCreated", "Iptc.Application2.TimeCreated" },
    { "Iptc.Application2.DigitizationDate", "Iptc.Application2.DigitizationTime" },
};
constexpr const char *digitizedKey = "Exif.Photo.DateTimeDigitized";

// The photo's metadata as read, before anything is written.
struct Photo
{
    const Exiv2::ExifData &exif;
    const Exiv2::IptcData &iptc;
    const Exiv2::XmpData &xmp;
    const std::vector<StoredDataset> &stored;
    const Exiv2::Image &image;
};

// A camera's copy in the first directory follows the date wherever it
// stands (MisplacedExif); the thumbnail's directory's where it held its
// moment.
enum class Where { FirstDirectory, OtherDirectory, XmpForm, XmpField, Iptc };

// One place a date stands in beside the Exif date.
struct Place
{
    Where where;
    // The Exif key, the XMP property, or the IPTC date.
    std::string key;
    // The IPTC time.
    std::string timeKey;
    // Whether the values give it a value of its own.
    bool named = false;
    // None where it does not read as a date.
    std::optional<DateInItsForm> date;
    // An IPTC time the format does not say how it stored: the library
    // reads one stored without a zone as UTC.
    bool zoneUncertain = false;
};

QString trimmedText(const std::string &bytes)
{
    return textFromBytes(bytes).trimmed();
}

template <typename Data, typename Key> QString textOfKey(const Data &data, const char *key)
{
    const auto found = data.findKey(Key(key));
    return found != data.end() ? trimmedText(found->toString()) : QString();
}

QString exifText(const Exiv2::ExifData &exif, const char *key)
{
    return textOfKey<Exiv2::ExifData, Exiv2::ExifKey>(exif, key);
}

QString leadingDigits(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && text[n] >= QLatin1Char('0') && text[n] <= QLatin1Char('9'))
        ++n;
    return text.left(n);
}

// The Exif date with its sub-seconds and its zone.
std::optional<DateInItsForm> exifDate(const Exiv2::ExifData &exif, const Row &row)
{
    std::optional<DateInItsForm> date = readInItsForm(exifText(exif, row.exif));
    if (!date || date->dayAlone)
        return std::nullopt;
    date->subSeconds = leadingDigits(exifText(exif, row.subSeconds));
    date->offsetSeconds = recordedOffset(exifText(exif, row.offset));
    return date;
}

bool storedAtAll(const std::vector<StoredDataset> &stored, const Exiv2::IptcKey &key)
{
    return std::any_of(stored.begin(), stored.end(), [&](const StoredDataset &dataset) {
        return dataset.record == key.record() && dataset.number == key.tag();
    });
}

std::optional<Place> iptcPlace(const Row &row, const Photo &photo)
{
    if (!row.iptcDate)
        return std::nullopt;
    const auto date = photo.iptc.findKey(Exiv2::IptcKey(row.iptcDate));
    if (date == photo.iptc.end())
        return std::nullopt;
    Place place { Where::Iptc, row.iptcDate, row.iptcTime, false, std::nullopt, false };
    QString text = trimmedText(date->toString());
    const Exiv2::IptcKey timeKey(row.iptcTime);
    const auto time = photo.iptc.findKey(timeKey);
    bool withoutZone = false;
    if (time != photo.iptc.end()) {
        text += QLatin1Char('T') + trimmedText(time->toString());
        place.zoneUncertain = !storedAtAll(photo.stored, timeKey);
        withoutZone = !place.zoneUncertain && !storedWithZone(photo.stored, timeKey);
    }
    place.date = readInItsForm(text);
    if (place.date && withoutZone)
        place.date->offsetSeconds.reset();
    return place;
}

std::optional<Place> xmpPlace(Where where, const char *key, const Photo &photo)
{
    const auto found = photo.xmp.findKey(Exiv2::XmpKey(key));
    if (found == photo.xmp.end())
        return std::nullopt;
    return Place { where, key, {}, false, readInItsForm(trimmedText(found->toString())), false };
}

// The places of the row's date the photo holds, but the Exif date itself.
std::vector<Place> placesOf(const Row &row, const Photo &photo, const QVariantMap &values)
{
    std::vector<Place> places;
    for (const FieldPlace &copy : engine::placesOf(row.of)) {
        if (copy.container != engine::Container::Exif
            || (copy.holds != Holds::Mirror && copy.holds != Holds::Counterpart))
            continue;
        const std::string key(copy.key);
        const QString text = exifText(photo.exif, key.c_str());
        if (!text.isEmpty())
            places.push_back({ copy.holds == Holds::Mirror ? Where::FirstDirectory : Where::OtherDirectory,
                key, {}, false, readInItsForm(text), false });
    }
    for (auto place : { xmpPlace(Where::XmpForm, row.xmpForm, photo),
             xmpPlace(Where::XmpField, row.xmpField, photo), iptcPlace(row, photo) }) {
        if (!place)
            continue;
        place->named = values.contains(QString::fromStdString(place->key))
            || (!place->timeKey.empty() && values.contains(QString::fromStdString(place->timeKey)));
        places.push_back(*place);
    }
    return places;
}

// The place a date the Exif does not hold is taken from: the first that
// gives a time of day, else the first that gives a day; never the
// thumbnail's, which dates the thumbnail alone where it stands apart.
const Place *sourceOf(const std::vector<Place> &places)
{
    const auto reads
        = [](const Place &place) { return place.date.has_value() && place.where != Where::OtherDirectory; };
    const auto timed = [&](const Place &place) { return reads(place) && !place.date->dayAlone; };
    auto found = std::find_if(places.begin(), places.end(), timed);
    if (found == places.end())
        found = std::find_if(places.begin(), places.end(), reads);
    return found != places.end() ? &*found : nullptr;
}

std::optional<qint64> held(const Place &place, const DateInItsForm &date)
{
    if (!place.date)
        return std::nullopt;
    if (const std::optional<qint64> difference = heldAtTheSameMoment(*place.date, date))
        return difference;
    if (place.zoneUncertain) {
        DateInItsForm withoutZone = *place.date;
        withoutZone.offsetSeconds.reset();
        if (heldAtTheSameMoment(withoutZone, date))
            return 0;
    }
    return std::nullopt;
}

bool isEmptied(const QVariant &given)
{
    return !given.isValid() || (given.typeId() == QMetaType::QString && given.toString().isEmpty());
}

std::optional<DateTime> ruleOf(const QVariantMap &rules, const char *key)
{
    const auto found = rules.constFind(QLatin1String(key));
    if (found == rules.constEnd())
        return std::nullopt;
    return DateTime::fromDictionary(found->toMap());
}

// How the result screen names the places: "Exif", "IPTC", "Exif and IPTC".
QString placeNames(const QStringList &names)
{
    return names.size() == 2 ? names[0] + QStringLiteral(" and ") + names[1]
                             : names.join(QStringLiteral(", "));
}

QString placeName(Where where)
{
    switch (where) {
    case Where::FirstDirectory:
    case Where::OtherDirectory:
        return QStringLiteral("Exif");
    case Where::XmpForm:
    case Where::XmpField:
        return QStringLiteral("XMP");
    case Where::Iptc:
        break;
    }
    return QStringLiteral("IPTC");
}

// The places that do not read as a date, by name.
QStringList unreadable(const std::vector<Place> &places)
{
    QStringList names;
    for (const Place &place : places) {
        if (!place.date && place.where != Where::OtherDirectory && !names.contains(placeName(place.where)))
            names << placeName(place.where);
    }
    return names;
}

void put(DateCopies::Planned &planned, const Place &place, const std::optional<DateInItsForm> &date)
{
    // A place that stays as it reads is left as it stands.
    if (date && place.date && textInItsForm(*date) == textInItsForm(*place.date))
        return;
    const std::optional<QString> text = date ? std::optional(textInItsForm(*date)) : std::nullopt;
    switch (place.where) {
    case Where::FirstDirectory:
    case Where::OtherDirectory:
        planned.exif.push_back({ place.key, text });
        return;
    case Where::XmpForm:
    case Where::XmpField:
        planned.xmp.push_back({ place.key, text });
        planned.xmpCopies.push_back(place.key);
        return;
    case Where::Iptc:
        break;
    }
    const QString dateKey = QString::fromStdString(place.key);
    const QString timeKey = QString::fromStdString(place.timeKey);
    if (!date) {
        planned.iptc.insert(dateKey, QString());
        planned.iptc.insert(timeKey, QString());
        return;
    }
    DateInItsForm day = *date;
    day.dayAlone = true;
    day.exifForm = false;
    planned.iptc.insert(dateKey, textInItsForm(day));
    // The library reads a time without a zone as UTC; a time stored so
    // stays so (keepTimesWithoutZone).
    if (!date->dayAlone)
        planned.iptc.insert(timeKey,
            date->wallClock.time().toString(QStringLiteral("HH:mm:ss"))
                + offsetText(date->offsetSeconds.value_or(0)));
}

// Where the values name an Exif date: its companions, and the places that
// held its moment.
void planWrittenDate(DateCopies::Planned &planned, const Row &row, const Photo &photo,
    const std::vector<Place> &places, const QVariant &given, const std::optional<DateTime> &rule)
{
    const bool emptied = isEmptied(given);
    const std::optional<DateInItsForm> before = exifDate(photo.exif, row);
    std::optional<DateInItsForm> now = emptied ? std::nullopt : readInItsForm(given.toString());
    if (!emptied && (!now || now->dayAlone))
        return;
    if (!before) {
        // Sub-seconds that stood without their date would join the new one
        // for readers, who compose the two.
        if (!exifText(photo.exif, row.subSeconds).isEmpty())
            planned.exif.push_back({ row.subSeconds, std::nullopt });
        // A date the Exif gains: the places that held the photo's moment
        // agree with it as wall clocks, as the Exif records no zone for it.
        const Place *source = sourceOf(places);
        for (const Place &place : places) {
            if (place.named || place.where == Where::FirstDirectory)
                continue;
            if (source && held(place, *source->date))
                put(planned, place,
                    now ? std::optional(broughtInStep(*place.date, *place.date, *now, 0, false))
                        : std::nullopt);
        }
        if (!emptied && !source && !unreadable(places).isEmpty())
            planned.olderCopies.push_back({ row.exif,
                QStringLiteral("its %1 holds a %2 that does not read as a date, and keeps it")
                    .arg(placeNames(unreadable(places)), QLatin1String(row.name)) });
        return;
    }
    const bool keeps
        = !emptied && (rule ? rule->keepsSubSeconds() : given.toString() == exifText(photo.exif, row.exif));
    if (!exifText(photo.exif, row.subSeconds).isEmpty() && !keeps)
        planned.exif.push_back({ row.subSeconds, std::nullopt });
    if (!exifText(photo.exif, row.offset).isEmpty() && emptied)
        planned.exif.push_back({ row.offset, std::nullopt });
    if (now) {
        now->subSeconds = keeps ? before->subSeconds : QString();
        now->offsetSeconds = before->offsetSeconds;
    }
    for (const Place &place : places) {
        // The first directory's copy takes the written value as the library
        // writes it (MisplacedExif).
        if (place.named || place.where == Where::FirstDirectory)
            continue;
        if (const std::optional<qint64> difference = held(place, *before))
            put(planned, place,
                now ? std::optional(broughtInStep(*place.date, *before, *now, *difference, keeps))
                    : std::nullopt);
    }
}

// Where a rule names an Exif date the photo does not hold: the date as its
// places hold it, moved there by the rule.
void planDateInPlaces(DateCopies::Planned &planned, const Row &row, const Photo &photo,
    const std::vector<Place> &places, const DateTime &rule)
{
    if (exifDate(photo.exif, row) || !exifText(photo.exif, row.exif).isEmpty())
        return;
    const Place *source = sourceOf(places);
    if (!source) {
        if (!unreadable(places).isEmpty())
            planned.refusals.push_back({ row.exif,
                QStringLiteral("its %1 holds the %2 in a form that does not read as a date")
                    .arg(placeNames(unreadable(places)), QLatin1String(row.name)) });
        else if (hasUnreadableXmp(photo.image))
            planned.refusals.push_back({ row.exif,
                QStringLiteral("its Exif holds no %1, and its XMP, which may, cannot be read")
                    .arg(QLatin1String(row.name)) });
        return;
    }
    const std::optional<QDateTime> moved = rule.dateFor(source->date->wallClock);
    if (!moved)
        return;
    DateInItsForm now = *source->date;
    now.wallClock = QDateTime(
        moved->date(), QTime(moved->time().hour(), moved->time().minute(), moved->time().second()), Qt::UTC);
    now.dayAlone = false;
    now.withSeconds = true;
    const bool keeps = rule.keepsSubSeconds();
    if (!keeps)
        now.subSeconds.clear();
    if (now.wallClock == source->date->wallClock && keeps)
        return;
    for (const Place &place : places) {
        if (place.named)
            continue;
        if (const std::optional<qint64> difference = held(place, *source->date))
            put(planned, place, broughtInStep(*place.date, *source->date, now, *difference, keeps));
    }
    DateInItsForm asked = now;
    asked.exifForm = true;
    asked.subSeconds.clear();
    asked.offsetSeconds.reset();
    planned.asked.insert(QLatin1String(row.exif), textInItsForm(asked));
}

// An XMP date of its own the values name without its Exif date: where
// the Exif or the IPTC held its moment, they keep it, and say so.
void nameFieldMovedAlone(DateCopies::Planned &planned, const Row &row, const Photo &photo,
    const std::vector<Place> &places, const QVariant &given)
{
    const auto field = std::find_if(
        places.begin(), places.end(), [](const Place &place) { return place.where == Where::XmpField; });
    if (field == places.end() || !field->date)
        return;
    const std::optional<DateInItsForm> now
        = isEmptied(given) ? std::nullopt : readInItsForm(xmpDateText(given.toString()));
    if (now && heldAtTheSameMoment(*now, *field->date))
        return;
    QStringList keeping;
    const std::optional<DateInItsForm> exif = exifDate(photo.exif, row);
    const bool inExif = exif ? heldAtTheSameMoment(*exif, *field->date).has_value()
                             : std::any_of(places.begin(), places.end(), [&](const Place &place) {
                                   return place.where == Where::XmpForm && place.date
                                       && heldAtTheSameMoment(*place.date, *field->date);
                               });
    if (inExif)
        keeping << QStringLiteral("Exif");
    const bool inIptc = std::any_of(places.begin(), places.end(), [&](const Place &place) {
        return place.where == Where::Iptc && !place.named && held(place, *field->date);
    });
    if (inIptc)
        keeping << QStringLiteral("IPTC");
    if (!keeping.isEmpty())
        planned.olderCopies.push_back({ row.xmpField,
            QStringLiteral("its %1 %2 the old %3; change %4 too to move it")
                .arg(placeNames(keeping),
                    keeping.size() > 1 ? QStringLiteral("keep") : QStringLiteral("keeps"),
                    QLatin1String(row.name), QLatin1String(row.field)) });
}

// A named XMP date whose rule kept its time of day keeps its form: a day
// alone stays a day alone, and its sub-seconds stay.
void keepNamedXmpForm(DateCopies::Planned &planned, const Row &row, const std::vector<Place> &places,
    const QVariant &given, const std::optional<DateTime> &rule)
{
    const auto field = std::find_if(
        places.begin(), places.end(), [](const Place &place) { return place.where == Where::XmpField; });
    if (!rule || !rule->keepsSubSeconds() || isEmptied(given) || field == places.end() || !field->date)
        return;
    std::optional<DateInItsForm> now = readInItsForm(xmpDateText(given.toString()));
    if (!now || (!field->date->dayAlone && field->date->subSeconds.isEmpty()))
        return;
    now->exifForm = false;
    now->dayAlone = field->date->dayAlone;
    if (now->subSeconds.isEmpty())
        now->subSeconds = field->date->subSeconds;
    if (field->date->utcAsZ)
        now->utcAsZ = true;
    planned.xmp.push_back({ row.xmpField, textInItsForm(*now) });
}

// The IPTC date and time of creation are the date taken to readers. The
// values give them from the digitized date; where they held the date
// taken's moment, or another moment than the digitized date's, they are
// the date taken's and stay with it (moved with it where it is named);
// where the photo kept none, they are made only where no date taken of
// another moment stands beside them. A write of the digitized date never
// makes the date taken other readers show read otherwise.
std::vector<QString> createdLeftToTheDateTaken(const Photo &photo, const QVariantMap &values)
{
    const Row &taken = rows[0];
    const Row &digitized = rows[1];
    const QString date = QLatin1String(taken.iptcDate);
    const QString time = QLatin1String(taken.iptcTime);
    const auto given = values.constFind(QLatin1String(digitized.exif));
    if (given == values.constEnd() || (!values.contains(date) && !values.contains(time)))
        return {};
    const std::optional<DateInItsForm> now
        = given->typeId() == QMetaType::QString ? readInItsForm(given->toString()) : std::nullopt;
    // Only where they are the digitized date's: a caller may name them with
    // a moment of their own.
    const QString createdText
        = values.value(date).toString() + QLatin1Char('T') + values.value(time).toString();
    const std::optional<DateInItsForm> created = readInItsForm(createdText);
    if (now ? !created || !heldAtTheSameMoment(*created, *now) : !createdText.endsWith(QLatin1Char('T')))
        return {};

    std::vector<DateInItsForm> takenDates;
    if (const std::optional<DateInItsForm> exif = exifDate(photo.exif, taken))
        takenDates.push_back(*exif);
    for (const auto &place : { xmpPlace(Where::XmpForm, taken.xmpForm, photo),
             xmpPlace(Where::XmpField, taken.xmpField, photo) }) {
        if (place && place->date)
            takenDates.push_back(*place->date);
    }
    const std::vector<QString> left { date, time };
    std::optional<Place> stood = iptcPlace(taken, photo);
    if (stood && !stood->date) {
        // A time of no zone that reads: the day alone tells whose it is.
        const auto day = photo.iptc.findKey(Exiv2::IptcKey(taken.iptcDate));
        stood->date = readInItsForm(trimmedText(day->toString()));
    }
    if (stood && stood->date) {
        const std::optional<DateInItsForm> was = exifDate(photo.exif, digitized);
        const bool ofTheTaken = std::any_of(takenDates.begin(), takenDates.end(),
            [&](const DateInItsForm &takenDate) { return held(*stood, takenDate).has_value(); });
        return !was || !held(*stood, *was) || ofTheTaken ? left : std::vector<QString> {};
    }
    const auto givenTaken = values.constFind(QLatin1String(taken.exif));
    if (givenTaken != values.constEnd()) {
        takenDates.clear();
        if (givenTaken->typeId() == QMetaType::QString) {
            if (const std::optional<DateInItsForm> newTaken = readInItsForm(givenTaken->toString()))
                takenDates.push_back(*newTaken);
        }
    }
    const bool anotherMoment = std::any_of(takenDates.begin(), takenDates.end(),
        [&](const DateInItsForm &takenDate) { return !now || !heldAtTheSameMoment(takenDate, *now); });
    return anotherMoment ? left : std::vector<QString> {};
}

QVariantMap without(QVariantMap values, const std::vector<QString> &keys)
{
    for (const QString &key : keys)
        values.remove(key);
    return values;
}

// The values with each IPTC moment the values give from the digitized date
// where the file kept it in a zone of its own (UTC beside the camera's
// local time) moved as far as the digitized date moved, in that zone: the
// date's new wall clock with the IPTC time's offset, as given, would name
// another moment.
void keepIptcMomentsInTheirZone(DateCopies::Planned &planned, const Photo &photo, const QVariantMap &values)
{
    // A text given for the key; empty for none, or for a removal.
    const auto given = [&](const QString &key) {
        const QVariant value = values.value(key);
        return value.typeId() == QMetaType::QString ? value.toString() : QString();
    };
    const QString digitizedNow = given(QLatin1String(digitizedKey));
    if (digitizedNow.isEmpty())
        return;
    const QString digitizedWas = exifText(photo.exif, digitizedKey);
    const std::optional<int> digitizedZone
        = recordedOffset(exifText(photo.exif, exifOffsetKey(QLatin1String(digitizedKey)).latin1()));
    for (const IptcMoment &moment : iptcMoments) {
        const QString dateKey = QLatin1String(moment.date);
        const QString timeKey = QLatin1String(moment.time);
        const auto date = photo.iptc.findKey(Exiv2::IptcKey(moment.date));
        const auto time = photo.iptc.findKey(Exiv2::IptcKey(moment.time));
        if (given(dateKey).isEmpty() || given(timeKey).isEmpty() || date == photo.iptc.end()
            || time == photo.iptc.end() || !storedWithZone(photo.stored, Exiv2::IptcKey(moment.time)))
            continue;
        const QString stood
            = trimmedText(date->toString()) + QLatin1Char('T') + trimmedText(time->toString());
        const std::optional<QString> now
            = movedWithWallClock(stood, digitizedWas, digitizedNow, digitizedZone);
        if (!now)
            continue;
        const qsizetype t = now->indexOf(QLatin1Char('T'));
        planned.iptc.insert(dateKey, now->left(t));
        planned.iptc.insert(timeKey, now->mid(t + 1));
    }
}

} // namespace

DateCopies::DateCopies(const QVariantMap &givenValues, const Exiv2::Image &image,
    const std::vector<StoredDataset> &stored, bool empty)
{
    const Photo photo { image.exifData(), image.iptcData(), image.xmpData(), stored, image };
    // A write that empties the rest leaves no date taken for them to contradict.
    if (!empty)
        m_planned.leftToTheDateTaken = createdLeftToTheDateTaken(photo, givenValues);
    const QVariantMap values = without(givenValues, m_planned.leftToTheDateTaken);
    keepIptcMomentsInTheirZone(m_planned, photo, values);
    // Emptying the rest takes every place the values do not name.
    if (empty)
        return;
    const QVariantMap rules = values.value(dateRulesKey).toMap();
    for (const Row &row : rows) {
        const std::vector<Place> places = placesOf(row, photo, values);
        const auto given = values.constFind(QLatin1String(row.exif));
        const std::optional<DateTime> rule = ruleOf(rules, row.exif);
        if (given != values.constEnd())
            planWrittenDate(m_planned, row, photo, places, *given, rule);
        else if (rule)
            planDateInPlaces(m_planned, row, photo, places, *rule);
        const auto field = values.constFind(QLatin1String(row.xmpField));
        if (field == values.constEnd())
            continue;
        keepNamedXmpForm(m_planned, row, places, *field, ruleOf(rules, row.xmpField));
        if (given == values.constEnd() && !rule)
            nameFieldMovedAlone(m_planned, row, photo, places, *field);
    }
}

void DateCopies::writeExif(Exiv2::ExifData &exif) const
{
    for (const Edit &edit : m_planned.exif) {
        const Exiv2::ExifKey key(edit.key);
        if (edit.text) {
            exif[edit.key] = edit.text->toStdString();
            continue;
        }
        for (auto datum = exif.findKey(key); datum != exif.end(); datum = exif.findKey(key))
            exif.erase(datum);
    }
}

QVariantMap DateCopies::withIptc(const QVariantMap &values) const
{
    QVariantMap moved = without(values, m_planned.leftToTheDateTaken);
    for (auto entry = m_planned.iptc.constBegin(); entry != m_planned.iptc.constEnd(); ++entry)
        moved.insert(entry.key(), *entry);
    return moved;
}

void DateCopies::writeXmp(Exiv2::XmpData &xmp) const
{
    for (const Edit &edit : m_planned.xmp) {
        const Exiv2::XmpKey key(edit.key);
        if (edit.text) {
            xmp[edit.key] = edit.text->toUtf8().toStdString();
            continue;
        }
        for (auto datum = xmp.findKey(key); datum != xmp.end(); datum = xmp.findKey(key))
            xmp.erase(datum);
    }
}

std::vector<std::string> DateCopies::keysWritten() const
{
    std::vector<std::string> keys = m_planned.xmpCopies;
    for (auto asked = m_planned.asked.constBegin(); asked != m_planned.asked.constEnd(); ++asked)
        keys.push_back(asked.key().toStdString());
    return keys;
}

QVariantMap DateCopies::asAsked(const QVariantMap &values) const
{
    QVariantMap asked = without(values, m_planned.leftToTheDateTaken);
    asked.remove(dateRulesKey);
    for (auto entry = m_planned.asked.constBegin(); entry != m_planned.asked.constEnd(); ++entry)
        asked.insert(entry.key(), *entry);
    return asked;
}

void DateCopies::report(WriteReport &report) const
{
    for (const auto &[key, reason] : m_planned.refusals)
        report.refuse(key, reason);
    for (const auto &[key, where] : m_planned.olderCopies)
        report.olderCopyStays(key, where);
}

bool storedWithZone(const std::vector<StoredDataset> &stored, const Exiv2::IptcKey &time)
{
    constexpr std::size_t withZone = 11;
    return std::any_of(stored.begin(), stored.end(), [&](const StoredDataset &dataset) {
        return dataset.record == time.record() && dataset.number == time.tag()
            && dataset.bytes.size() >= withZone;
    });
}

void keepTimesWithoutZone(
    Exiv2::IptcData &iptc, const std::vector<StoredDataset> &stored, const std::vector<std::string> &named)
{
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
        datum.copy(reinterpret_cast<Exiv2::byte *>(written.data()), Exiv2::bigEndian);
        if (!storedWithout || written.size() != withoutZone + 5 || written.substr(withoutZone) != "+0000")
            continue;
        const Exiv2::StringValue local(written.substr(0, withoutZone));
        datum.setValue(&local);
    }
}

} // namespace engine::write
