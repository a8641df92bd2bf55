// SPDX-License-Identifier: GPL-3.0-or-later
// A date the user names reads as asked in every copy other readers find.
// Each date rule alone (the date taken an hour later, set, emptied; the
// modify date an hour later, set; the XMP's Photoshop date created an hour
// later, without the date taken) goes through the batch's values and a
// write into photos whose dates stand where cameras, phones and editors put
// them: with sub-seconds, as a day alone, only in the IPTC and the XMP, in
// the thumbnail's directory too, with an IPTC time stored without a zone,
// in other zones than the Exif's, in every format the program writes. exiftool reads them back: every place
// that held the date's moment holds the new one, in its own zone and form
// (sub-seconds kept by a shift and gone with a set), or went with the
// emptied date, or the result screen names the date; every other place and
// value stays as it was, and no new warning appears.

#include "BatchTestSupport.h"

#include "batch/FileValues.h"
#include "engine/Metadata.h"
#include "engine/MetadataOperation.h"
#include "engine/check/WholeFileCheck.h"
#include "support/SecondReader.h"
#include "support/TestEnvironment.h"
#include "support/ZonedPhotos.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using secondreader::Reading;

// Where exiftool shows a date: a tag, with the IPTC time beside its date,
// and the Exif sub-seconds and zone beside the Exif date.
struct Place
{
    const char *key;
    const char *time = nullptr;
    const char *subSeconds = nullptr;
    const char *offset = nullptr;
};

// Every place readers take the date taken and the modify date from, as the
// Metadata Working Group's guidelines and exiftool's documentation map them.
const std::vector<Place> dateTaken {
    { "EXIF:ExifIFD:DateTimeOriginal", nullptr, "EXIF:ExifIFD:SubSecTimeOriginal",
        "EXIF:ExifIFD:OffsetTimeOriginal" },
    { "EXIF:IFD0:DateTimeOriginal" },
    { "XMP:XMP-exif:DateTimeOriginal" },
    { "XMP:XMP-photoshop:DateCreated" },
    { "IPTC:DateCreated", "IPTC:TimeCreated" },
    { "IPTC:IPTC2:DateCreated", "IPTC:IPTC2:TimeCreated" },
};
const std::vector<Place> dateDigitized {
    { "EXIF:ExifIFD:CreateDate", nullptr, "EXIF:ExifIFD:SubSecTimeDigitized",
        "EXIF:ExifIFD:OffsetTimeDigitized" },
    { "XMP:XMP-exif:DateTimeDigitized" },
    { "XMP:XMP-xmp:CreateDate" },
    { "IPTC:DigitalCreationDate", "IPTC:DigitalCreationTime" },
    { "IPTC:IPTC2:DigitalCreationDate", "IPTC:IPTC2:DigitalCreationTime" },
};
const std::vector<Place> modifyDate {
    { "EXIF:IFD0:ModifyDate", nullptr, "EXIF:ExifIFD:SubSecTime", "EXIF:ExifIFD:OffsetTime" },
    { "XMP:XMP-tiff:DateTime" },
    { "XMP:XMP-xmp:ModifyDate" },
    { "EXIF:IFD1:ModifyDate" },
};

enum class Change { HourLater, Set, Emptied };

struct RuleCase
{
    const char *name;
    MetadataField field;
    Change change;
    const std::vector<Place> *places;
    // The place the rule names among them.
    std::size_t named;
};
const RuleCase ruleCases[] = {
    { "date taken an hour later", MetadataField::originalDate, Change::HourLater, &dateTaken, 0 },
    { "date taken set", MetadataField::originalDate, Change::Set, &dateTaken, 0 },
    { "date taken emptied", MetadataField::originalDate, Change::Emptied, &dateTaken, 0 },
    { "date digitized an hour later", MetadataField::creationDate, Change::HourLater, &dateDigitized, 0 },
    { "modify date an hour later", MetadataField::modifyDate, Change::HourLater, &modifyDate, 0 },
    { "modify date set", MetadataField::modifyDate, Change::Set, &modifyDate, 0 },
    { "Photoshop date created an hour later", MetadataField::createDatePhotoshopXMP, Change::HourLater,
        &dateTaken, 3 },
};

const QDateTime setTo(QDate(2020, 7, 1), QTime(12, 0), Qt::UTC);

// The photos, made by exiftool from the samples.
struct DatedPhoto
{
    const char *name;
    const char *sample;
    QStringList dates;
};

QStringList inAnotherZone(bool iptc)
{
    QStringList dates { QStringLiteral("-ExifIFD:DateTimeOriginal=2008:05:08 09:54:28"),
        QStringLiteral("-ExifIFD:SubSecTimeOriginal="), QStringLiteral("-ExifIFD:OffsetTimeOriginal=+02:00"),
        QStringLiteral("-IFD0:DateTimeOriginal="),
        QStringLiteral("-XMP-exif:DateTimeOriginal=2008:05:08 07:54:28Z"),
        QStringLiteral("-XMP-photoshop:DateCreated=2008:05:08 16:54:28+09:00"),
        QStringLiteral("-IFD0:ModifyDate=2008:05:08 09:54:28"), QStringLiteral("-ExifIFD:SubSecTime="),
        QStringLiteral("-ExifIFD:OffsetTime=+02:00"), QStringLiteral("-XMP-tiff:DateTime="),
        QStringLiteral("-XMP-xmp:ModifyDate=2008:05:08 07:54:28Z") };
    if (iptc)
        dates << QStringLiteral("-IPTC:DateCreated=2008:05:08")
              << QStringLiteral("-IPTC:TimeCreated=07:54:28+00:00");
    return dates;
}

const std::vector<DatedPhoto> datedPhotos {
    { "sub-seconds.jpg", "images/FurnaceCreekInn.jpg",
        { QStringLiteral("-ExifIFD:DateTimeOriginal=2013:06:05 09:18:38"),
            QStringLiteral("-ExifIFD:SubSecTimeOriginal=52"),
            QStringLiteral("-IFD0:DateTimeOriginal=2013:06:05 09:18:38"),
            QStringLiteral("-XMP-exif:DateTimeOriginal=2013:06:05 09:18:38.52"),
            QStringLiteral("-XMP-photoshop:DateCreated=2013:06:05 09:18:38.5"),
            QStringLiteral("-IPTC:DateCreated=2013:06:05"),
            QStringLiteral("-IPTC:TimeCreated=09:18:38+00:00"),
            QStringLiteral("-IFD0:ModifyDate=2013:06:05 09:18:38"), QStringLiteral("-ExifIFD:SubSecTime=52"),
            QStringLiteral("-XMP-xmp:ModifyDate=2013:06:05 09:18:38.52+00:00") } },
    { "day alone.jpg", "images/FurnaceCreekInn.jpg",
        { QStringLiteral("-ExifIFD:DateTimeOriginal=2008:03:15 23:52:01"),
            QStringLiteral("-XMP-photoshop:DateCreated=2008:03:15"),
            QStringLiteral("-IPTC:DateCreated=2008:03:15"), QStringLiteral("-IPTC:TimeCreated="),
            QStringLiteral("-XMP-exif:DateTimeOriginal=2001:02:03 04:05:06"),
            QStringLiteral("-IFD0:ModifyDate=2008:03:15 23:30:00"),
            QStringLiteral("-XMP-xmp:ModifyDate=2008:03:15") } },
    { "only in the IPTC and the XMP.jpg", "images/FurnaceCreekInn.jpg",
        { QStringLiteral("-ExifIFD:DateTimeOriginal="),
            QStringLiteral("-XMP-photoshop:DateCreated=2008:05:08 09:54:28.52+02:00"),
            QStringLiteral("-IPTC:DateCreated=2008:05:08"),
            QStringLiteral("-IPTC:TimeCreated=07:54:28+00:00"), QStringLiteral("-IFD0:ModifyDate="),
            QStringLiteral("-XMP-xmp:ModifyDate=2008:05:08 09:54:28") } },
    // Sub-seconds an editor left behind when it took the date away.
    { "sub-seconds without their date.jpg", "images/FurnaceCreekInn.jpg",
        { QStringLiteral("-ExifIFD:DateTimeOriginal="), QStringLiteral("-ExifIFD:SubSecTimeOriginal=52"),
            QStringLiteral("-XMP-photoshop:DateCreated=2008:05:08 09:54:28"),
            QStringLiteral("-IPTC:DateCreated=2008:05:08"), QStringLiteral("-IPTC:TimeCreated=09:54:28") } },
    { "IPTC time without a zone.jpg", "images/FurnaceCreekInn2.jpg",
        { QStringLiteral("-ExifIFD:OffsetTimeOriginal=+02:00"),
            QStringLiteral("-ExifIFD:OffsetTime=+02:00") } },
    { "another zone.jpg", "images/FurnaceCreekInn.jpg", inAnotherZone(true) },
    { "another zone.tif", "images/Reagan.tiff", inAnotherZone(true) },
    { "another zone.png", "images/1343_exif.png", inAnotherZone(true) },
    { "another zone.webp", "images/Pentax.webp", inAnotherZone(false) },
    { "another zone.jp2", "images/Reagan.jp2", inAnotherZone(true) },
    { "another zone.psd", "images/exiv2-photoshop.psd", inAnotherZone(true) },
    // A camera's thumbnail dated with the modify date, at seconds.
    { "thumbnail dated.jpg", "images/exiv2-sony-dsc-w7.jpg", { QStringLiteral("-ExifIFD:SubSecTime=25") } },
    // Its dates as a converter wrote them: exiftool writes no PGF.
    { "imagemagick.pgf", "images/imagemagick.pgf", {} },
};

// A date as exiftool shows it: "2013:06:05 09:18:38.52+00:00", a day
// alone, a time without seconds, sub-seconds or a zone.
struct Moment
{
    QDateTime wallClock;
    QString subSeconds;
    std::optional<int> offset;
    QString zone;
    bool dayAlone = false;
    bool seconds = true;
};

std::optional<Moment> momentOf(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4}):(\d\d):(\d\d)(?: (\d\d):(\d\d)(?::(\d\d))?(?:\.(\d+))?)?(Z|[+-]\d\d:\d\d)?$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    Moment moment;
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    moment.dayAlone = !match.hasCaptured(4);
    moment.seconds = match.hasCaptured(6);
    moment.wallClock = QDateTime(
        day, QTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt()), Qt::UTC);
    moment.subSeconds = match.captured(7);
    moment.zone = match.captured(8);
    if (moment.zone == QLatin1String("Z"))
        moment.offset = 0;
    else if (!moment.zone.isEmpty())
        moment.offset = (moment.zone.mid(1, 2).toInt() * 3600 + moment.zone.mid(4, 2).toInt() * 60)
            * (moment.zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    return moment;
}

// Whether two dates name one moment, each at its precision: a day alone
// its day; zones as moments where both have one, as wall clocks where
// either has none; seconds and sub-seconds as far as both give them.
bool sameMoment(const Moment &a, const Moment &b)
{
    if (a.dayAlone || b.dayAlone)
        return a.wallClock.date() == b.wallClock.date();
    const qint64 shift = a.offset && b.offset ? qint64(*b.offset) - *a.offset : 0;
    const qint64 apart = b.wallClock.secsTo(a.wallClock) + shift;
    if (!a.seconds || !b.seconds)
        return a.wallClock.addSecs(shift).toSecsSinceEpoch() / 60 == b.wallClock.toSecsSinceEpoch() / 60;
    const qsizetype digits = std::min(a.subSeconds.size(), b.subSeconds.size());
    return apart == 0 && a.subSeconds.left(digits) == b.subSeconds.left(digits);
}

QString textOf(const Reading &reading, const char *key)
{
    if (!key)
        return QString();
    const QJsonValue value = reading.value(QLatin1String(key));
    return value.isDouble() ? QString::number(value.toInteger()) : value.toString();
}

// The date a place shows, composed as exiftool composes the date taken
// with its sub-seconds and zone, and the IPTC date with its time.
QString placeText(const Reading &reading, const Place &place)
{
    QString text = textOf(reading, place.key);
    if (text.isEmpty())
        return text;
    if (const QString time = textOf(reading, place.time); !time.isEmpty())
        text += QLatin1Char(' ') + time;
    if (const QString subSeconds = textOf(reading, place.subSeconds); !subSeconds.isEmpty())
        text += QLatin1Char('.') + subSeconds;
    return text + textOf(reading, place.offset);
}

// The IPTC dates and times, of digitizing and of creation, which the form's
// date digitized fills whatever they held.
bool isFilledByTheDateDigitized(const QString &key, const RuleCase &rule)
{
    static const QStringList filled { QStringLiteral("DateCreated"), QStringLiteral("TimeCreated"),
        QStringLiteral("DigitalCreationDate"), QStringLiteral("DigitalCreationTime") };
    return rule.field == MetadataField::creationDate && secondreader::family0(key) == QLatin1String("IPTC")
        && filled.contains(secondreader::tagName(key));
}

bool isPartOf(const QString &key, const std::vector<Place> &places)
{
    return std::any_of(places.begin(), places.end(), [&](const Place &place) {
        for (const char *part : { place.key, place.time, place.subSeconds, place.offset }) {
            if (part && key == QLatin1String(part))
                return true;
        }
        return false;
    });
}

bool isVolatile(const QString &key, const QString &photo)
{
    const QString group = secondreader::family0(key);
    // exiftool reads a PGF's Exif thumbnail at its offset from the file's
    // start rather than from the Exif's, so it reads other bytes wherever
    // the Exif moves.
    return group == QLatin1String("File") || group == QLatin1String("Composite")
        || group == QLatin1String("ExifTool") || key == QLatin1String("XMP:XMP-x:XMPToolkit")
        || key == QLatin1String("Photoshop:IPTCDigest")
        || secondreader::tagName(key).endsWith(QLatin1String("Offset"))
        || (photo.endsWith(QLatin1String(".pgf")) && key == QLatin1String("EXIF:IFD1:ThumbnailImage"));
}

struct Written
{
    const DatedPhoto *photo;
    const RuleCase *rule;
    QString path;
    bool done = false;
    Shortfalls listed;
};

class DateCopies : public BatchTest
{
protected:
    static void setUp(Metadata &edited, const RuleCase &rule)
    {
        edited.setEdited(rule.field, true);
        const auto found = std::find_if(dateRules.begin(), dateRules.end(),
            [&](const DateRuleInfo &info) { return info.field == rule.field; });
        edited.setDateTime(DateRule(found - dateRules.begin()), BatchTest::rule([&](DateTime &r) {
            switch (rule.change) {
            case Change::HourLater:
                r.isIDOriginalTime = true;
                r.hourIDOriginalTime = 1;
                break;
            case Change::Set:
                r.isSelectDate = true;
                r.selectDate = setTo;
                break;
            case Change::Emptied:
                r.isEmptyValue = true;
                break;
            }
        }));
    }

    // Every place of the date read again after the write.
    static void compare(const Written &written, const Reading &before, const Reading &after)
    {
        const RuleCase &rule = *written.rule;
        const std::vector<Place> &places = *rule.places;
        SCOPED_TRACE(std::string(written.photo->name) + ", " + rule.name);
        QStringList listed;
        for (const Shortfall &shortfall : written.listed)
            listed << shortfall.key + QStringLiteral(": ") + shortfall.reason;
        const bool named = !listed.filter(QLatin1String(fieldInfo(rule.field).key.data())).isEmpty();
        ASSERT_TRUE(written.done) << listed.join(u'\n').toStdString();
        // What was written is not said to be left out (an IPTC time kept
        // without its zone reads back with one).
        EXPECT_EQ(listed.filter(QStringLiteral("keep their own value")), QStringList());

        QStringList newWarnings;
        for (const QString &warning : after.warnings) {
            if (!before.warnings.contains(warning))
                newWarnings << warning;
        }
        EXPECT_EQ(newWarnings, QStringList());

        // The date as it stood: the named place's, else, where the rule
        // names an Exif date the photo keeps only in its copies, the first
        // copy that gives a time.
        const Place &namedPlace = places[rule.named];
        std::optional<Moment> was = momentOf(placeText(before, namedPlace));
        for (const Place &place : places) {
            const std::optional<Moment> copy = momentOf(placeText(before, place));
            if (!was && rule.named == 0 && copy && !copy->dayAlone)
                was = copy;
        }
        if (!was) {
            // Nothing to apply the rule to: the photo stays as it was.
            for (const QString &key : before.tags.keys() + after.tags.keys()) {
                if (!isVolatile(key, QLatin1String(written.photo->name))) {
                    EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString();
                }
            }
            return;
        }
        std::optional<Moment> now;
        const std::optional<Moment> namedNow = momentOf(placeText(after, namedPlace));
        switch (rule.change) {
        case Change::HourLater:
            now = *was;
            now->wallClock = was->wallClock.addSecs(3600);
            if (!placeText(before, namedPlace).isEmpty()) {
                EXPECT_TRUE(
                    namedNow && sameMoment(*namedNow, *now) && namedNow->subSeconds == was->subSeconds)
                    << placeText(after, namedPlace).toStdString();
            } else {
                EXPECT_FALSE(namedNow) << "a shift adds no date";
            }
            break;
        case Change::Set:
            // The chosen date has no sub-seconds: the old ones go.
            EXPECT_TRUE(namedNow && namedNow->wallClock == setTo && namedNow->subSeconds.isEmpty())
                << placeText(after, namedPlace).toStdString();
            now = namedNow;
            break;
        case Change::Emptied:
            for (const char *part : { namedPlace.key, namedPlace.subSeconds, namedPlace.offset }) {
                if (part) {
                    EXPECT_FALSE(after.has(QLatin1String(part))) << part << " goes with the date";
                }
            }
            break;
        }

        for (std::size_t i = 0; i < places.size(); ++i) {
            if (i == rule.named)
                continue;
            const QString stood = placeText(before, places[i]);
            const QString stands = placeText(after, places[i]);
            const std::optional<Moment> held = momentOf(stood);
            const std::optional<Moment> holds = momentOf(stands);
            if (!held || !sameMoment(*held, *was) || named) {
                if (!named && !isFilledByTheDateDigitized(QLatin1String(places[i].key), rule)) {
                    EXPECT_EQ(stands, stood) << places[i].key << ", of another moment, stays";
                }
                continue;
            }
            if (!now) {
                EXPECT_EQ(stands, QString()) << places[i].key << " goes with the emptied date";
                continue;
            }
            ASSERT_TRUE(holds) << places[i].key << " was " << stood.toStdString() << ", now "
                               << stands.toStdString() << "; listed: " << listed.join(u'\n').toStdString();
            EXPECT_TRUE(sameMoment(*holds, *now))
                << places[i].key << " was " << stood.toStdString() << ", now " << stands.toStdString();
            // In its own zone and form.
            EXPECT_EQ(holds->dayAlone, held->dayAlone) << places[i].key << ": " << stands.toStdString();
            EXPECT_EQ(holds->zone, held->zone) << places[i].key << ": " << stands.toStdString();
            EXPECT_EQ(holds->subSeconds, rule.change == Change::HourLater ? held->subSeconds : QString())
                << places[i].key << ": " << stands.toStdString();
        }

        // Nothing else.
        QStringList keys = before.tags.keys() + after.tags.keys();
        keys.removeDuplicates();
        for (const QString &key : keys) {
            if (!isPartOf(key, places) && !isVolatile(key, QLatin1String(written.photo->name))
                && !isFilledByTheDateDigitized(key, rule)) {
                EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString();
            }
        }
    }
};

} // namespace

TEST_F(DateCopies, ANamedDateReadsAsAskedInEveryCopyOrTheCopyIsNamed)
{
    REQUIRE_TEST_DATA();
    ASSERT_TRUE(secondreader::hasExiftool()) << "exiftool is installed by scripts/install-deps";
    QTemporaryDir made;
    QStringList originals;
    for (const DatedPhoto &photo : datedPhotos) {
        originals << (photo.dates.isEmpty()
                ? testsupport::copyTestFile(QLatin1String(photo.sample), made, QLatin1String(photo.name))
                : zonedphotos::makeDated(
                    made, QLatin1String(photo.name), photo.dates, QLatin1String(photo.sample)));
        ASSERT_FALSE(originals.last().isEmpty()) << photo.name;
    }

    QTemporaryDir written;
    std::vector<Written> writes;
    const MetadataOperation bridge(engine::check::refusal);
    for (const RuleCase &rule : ruleCases) {
        Metadata edited;
        setUp(edited, rule);
        const QString folder = written.filePath(QLatin1String(rule.name));
        QDir().mkpath(folder);
        for (std::size_t i = 0; i < datedPhotos.size(); ++i) {
            Written write { &datedPhotos[i], &rule,
                folder + QLatin1Char('/') + QLatin1String(datedPhotos[i].name), false, {} };
            ASSERT_TRUE(QFile::copy(originals[qsizetype(i)], write.path));
            // The batch's record of the photo, as the grid read it.
            const Metadata own = Metadata::fromFile(write.path);
            write.done
                = bridge.setMetadata(write.path, metadataDictionary(edited, &own), false, {}, &write.listed);
            writes.push_back(write);
        }
    }

    QStringList paths = originals;
    for (const Written &write : writes)
        paths << write.path;
    const QHash<QString, Reading> readings = secondreader::readAll(paths);
    for (const Written &write : writes) {
        const auto photo = std::size_t(write.photo - datedPhotos.data());
        compare(write, readings.value(originals[qsizetype(photo)]), readings.value(write.path));
    }
}
