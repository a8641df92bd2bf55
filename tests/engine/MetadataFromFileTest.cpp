// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DateTexts.h"
#include "engine/FileDates.h"
#include "engine/Metadata.h"
#include "engine/MetadataOperation.h"
#include "platform/DateFormat.h"

#include "BridgeTestSupport.h"
#include "support/PinnedDates.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Fixture for the reading tests; `read` wraps literal key and value pairs with `entries` and hands
// them to `Metadata::fromReading`, so each test states a reading exactly as the bridge would pass
// it in.
class MetadataFromFile : public PinnedDates
{
protected:
    static Metadata read(std::initializer_list<std::pair<const char *, QVariant>> list)
    {
        return Metadata::fromReading(entries(list));
    }
};

} // namespace

// With no reading at all (`std::nullopt`), every field is absent, every date rule has an empty
// `originalDate`, and the record does not count as edited.
TEST_F(MetadataFromFile, NoReadingGivesABlankRecord)
{
    const Metadata metadata = Metadata::fromReading(std::nullopt);
    for (const MetadataField field : allMetadataFields())
        EXPECT_FALSE(metadata.hasValue(field));
    // `dateTime(DateRule(i))` is dereferenced without a check, so even a blank record must give an
    // entry for each rule index below `dateRuleCount`; only its `originalDate` is empty.
    for (int i = 0; i < dateRuleCount; ++i)
        EXPECT_FALSE(metadata.dateTime(DateRule(i))->originalDate);
    EXPECT_FALSE(metadata.isEdited());
}

// A value is kept only when its variant type fits the field's kind. An empty string is still
// present text, and integers and reals are kept. A real in an integer field is cut to its whole
// part (63.9 gives 63). A number in a text field, or a text in a real field, is dropped rather
// than converted.
TEST_F(MetadataFromFile, ValuesTakeTheirFieldsKinds)
{
    const Metadata metadata = read({
        { "Exif.Image.Artist", QStringLiteral("Ansel") },
        { "Iptc.Application2.City", QString() },
        { "Exif.Photo.ISOSpeedRatings", qint64(80) },
        { "Exif.Photo.FNumber", 4.0 },
        { "Exif.Photo.ExposureTime", 0.004 },
        { "Exif.Photo.CompressedBitsPerPixel", QVariant(float(2.5f)) },
        { "Exif.Photo.FocalLengthIn35mmFilm", 63.9 },
        { "Exif.Image.Make", qint64(3) },
        { "Exif.Image.Model", 1.5 },
        { "Exif.Photo.MaxApertureValue", QStringLiteral("2.8") },
        { "Iptc.Application2.DateCreated", QStringLiteral("2008-05-08") },
    });
    EXPECT_EQ(metadata.artist(), QStringLiteral("Ansel"));
    EXPECT_EQ(metadata.city(), QString()) << "an empty text is present";
    EXPECT_EQ(metadata.iso(), 80);
    EXPECT_EQ(metadata.fNumber(), 4.0);
    // A real field keeps the fraction; 0.004 does not become 0.
    EXPECT_DOUBLE_EQ(*metadata.exposureTime(), 0.004) << "1/250 s is not cut to 0";
    // A `float` variant is widened to a double, so 2.5f reads as exactly 2.5.
    EXPECT_EQ(metadata.compressedBitsPerPixel(), 2.5);
    EXPECT_EQ(metadata.focalLengthIn35mmFormat(), 63);
    EXPECT_FALSE(metadata.make()) << "a number is not made text";
    EXPECT_FALSE(metadata.cameraModelName());
    EXPECT_FALSE(metadata.maxApertureValue()) << "a text is not parsed";
    // An IPTC date key fills none of the three date fields, even though its text would parse.
    for (const MetadataField field :
        { MetadataField::originalDate, MetadataField::creationDate, MetadataField::createDatePhotoshopXMP })
        EXPECT_FALSE(metadata.hasValue(field)) << "the IPTC date is not read into a field";
}

// Date texts are parsed into their fields, and each date rule's `originalDate` takes the parsed
// value. An empty text, or one that does not parse, leaves both the field and the rule empty.
TEST_F(MetadataFromFile, DatesAreParsedAndGetFreshRules)
{
    const Metadata metadata = read({
        { "Exif.Photo.DateTimeOriginal", QStringLiteral("2019:07:14 09:30:05") },
        { "Exif.Image.DateTime", QString() },
        { "Exif.Photo.DateTimeDigitized", QStringLiteral("Blursday 14 Smarch") },
        { "Xmp.xmp.CreateDate", QStringLiteral("2004-06-21T23:37:53+01:00") },
        { "Xmp.xmp.ModifyDate", QStringLiteral("2004-06-21T23:37:53") },
        { "Xmp.photoshop.DateCreated", QStringLiteral("2004-06-21T23:37:53+25:00") },
        { "Exif.Photo.OffsetTimeOriginal", QStringLiteral("-04:00") },
        { "Exif.Photo.OffsetTime", QStringLiteral("+1:00") },
        { "Iptc.Application2.TimeCreated", QStringLiteral("17:20:59-07:00") },
        { "Iptc.Application2.DigitizationTime", QStringLiteral("17:20:59") },
    });
    EXPECT_EQ(metadata.originalDate(), at(2019, 7, 14, 9, 30, 5));
    EXPECT_EQ(metadata.dateTimeOriginalDate()->originalDate, at(2019, 7, 14, 9, 30, 5));
    // `Exif.Image.DateTime` was an empty string and `DateTimeDigitized` was unreadable, so neither
    // date is set.
    EXPECT_FALSE(metadata.modifyDate());
    EXPECT_FALSE(metadata.creationDate());
    EXPECT_FALSE(metadata.dateTimeModifyDate()->originalDate);
    EXPECT_FALSE(metadata.dateTimeCreateDate()->originalDate);
    // A date keeps the wall clock it was recorded on, and its offset beside
    // it; one without an offset, or with one that does not read, has none.
    EXPECT_EQ(metadata.createDateXMP(), at(2004, 6, 21, 23, 37, 53)) << "the photo's own clock";
    // The offset is kept apart from the date, in seconds: +01:00 gives 3600.
    EXPECT_EQ(metadata.dateOffset(metadataTag(MetadataField::createDateXMP)), 3600);
    EXPECT_EQ(metadata.modifyDateXMP(), at(2004, 6, 21, 23, 37, 53));
    EXPECT_EQ(metadata.dateOffset(metadataTag(MetadataField::modifyDateXMP)), std::nullopt);
    // A whole offset of +25:00 is out of range, and the date fails with it rather than losing only
    // the offset.
    EXPECT_FALSE(metadata.createDatePhotoshopXMP()) << "an offset beyond a day reads as no date";
    // The Exif original date takes its offset from `OffsetTimeOriginal`; -04:00 gives -4 × 3600 =
    // -14400.
    EXPECT_EQ(metadata.dateOffset(metadataTag(MetadataField::originalDate)), -4 * 3600) << "its offset tag";
    // `OffsetTime` reads "+1:00" with a one-digit hour, which does not parse, so the modify date
    // has no offset.
    EXPECT_EQ(metadata.dateOffset(metadataTag(MetadataField::modifyDate)), std::nullopt) << "+1:00";
    // An IPTC time carries its own offset: "-07:00" gives -25200, while a time with no suffix
    // gives none.
    EXPECT_EQ(metadata.dateOffset(MetadataTag::timeCreated), -7 * 3600);
    EXPECT_EQ(metadata.dateOffset(MetadataTag::digitizationTime), std::nullopt);
    // Round-tripping through `dictionary()` and `fromDictionary` keeps the dates but drops every
    // offset.
    EXPECT_EQ(
        Metadata::fromDictionary(metadata.dictionary()).dateOffset(MetadataTag::timeCreated), std::nullopt)
        << "the stored form keeps no offsets";
}

// The reference sets the sign only when it is exactly one letter, in either case. "S" and "s"
// negate the latitude, while "South" and " S" do not match and leave it positive.
TEST_F(MetadataFromFile, GpsSignsFollowTheReferences)
{
    const auto latitude = [](const char *ref) {
        return read({ { "Exif.GPSInfo.GPSLatitude", 48.8566 },
                        { "Exif.GPSInfo.GPSLatitudeRef", QString::fromLatin1(ref) } })
            .gpsLatitude();
    };
    EXPECT_EQ(latitude("S"), -48.8566);
    EXPECT_EQ(latitude("s"), -48.8566);
    EXPECT_EQ(latitude("N"), 48.8566);
    EXPECT_EQ(latitude("South"), 48.8566);
    EXPECT_EQ(latitude(" S"), 48.8566);

    const Metadata west = read(
        { { "Exif.GPSInfo.GPSLongitude", 2.3522 }, { "Exif.GPSInfo.GPSLongitudeRef", QStringLiteral("W") } });
    // A "W" reference negates the longitude and is kept as text in `gpsLongitudeRef`.
    EXPECT_EQ(west.gpsLongitude(), -2.3522);
    EXPECT_EQ(west.gpsLongitudeRef(), QStringLiteral("W"));
    EXPECT_EQ(read({ { "Exif.GPSInfo.GPSLongitude", 2.3522 },
                       { "Exif.GPSInfo.GPSLongitudeRef", QStringLiteral("E") } })
                  .gpsLongitude(),
        2.3522);

    // The bridge hands the altitude reference over as a real.
    const Metadata below
        = read({ { "Exif.GPSInfo.GPSAltitude", 35.5 }, { "Exif.GPSInfo.GPSAltitudeRef", 1.0 } });
    // An altitude reference of 1.0 negates the altitude and is stored as the integer 1. A
    // reference of 0.0, or none at all, leaves the altitude positive.
    EXPECT_EQ(below.gpsAltitude(), -35.5);
    EXPECT_EQ(below.gpsAltitudeRef(), 1);
    EXPECT_EQ(
        read({ { "Exif.GPSInfo.GPSAltitude", 35.5 }, { "Exif.GPSInfo.GPSAltitudeRef", 0.0 } }).gpsAltitude(),
        35.5);
    EXPECT_EQ(read({ { "Exif.GPSInfo.GPSAltitude", 35.5 } }).gpsAltitude(), 35.5);
    // A reference alone gives no altitude; the sign rule needs both keys.
    const Metadata refOnly = read({ { "Exif.GPSInfo.GPSAltitudeRef", 1.0 } });
    EXPECT_EQ(refOnly.gpsAltitudeRef(), 1);
    EXPECT_FALSE(refOnly.gpsAltitude());
}

// `Metadata::dateFrom` accepts many shapes. Any offset or Z is dropped and the wall clock shown is
// kept. Missing time parts become zero, and a month without a day becomes the first.
TEST_F(MetadataFromFile, DateFormsOfFiles)
{
    const auto date = [](const char *text) { return Metadata::dateFrom(QString::fromUtf8(text)); };
    EXPECT_EQ(date("2019:07:14 09:30:05"), at(2019, 7, 14, 9, 30, 5));
    EXPECT_EQ(date("2019-07-14 09:30:05"), at(2019, 7, 14, 9, 30, 5));
    EXPECT_EQ(date("2019-07-14T09:30:05"), at(2019, 7, 14, 9, 30, 5));
    // A text with an offset reads as the wall clock it shows, on any machine.
    EXPECT_EQ(date("2019-07-14T09:30:05+0000"), at(2019, 7, 14, 9, 30, 5));
    EXPECT_EQ(date("2019-07-14T09:30:05-04:00"), at(2019, 7, 14, 9, 30, 5));
    // Z is UTC, with or without a fraction of a second.
    EXPECT_EQ(date("2019-07-14T09:30:05Z"), at(2019, 7, 14, 9, 30, 5));
    EXPECT_EQ(date("2019-07-14T09:30:05.250Z"), at(2019, 7, 14, 9, 30, 5, 250));
    EXPECT_EQ(date("Sun, 14 Jul 2019 09:30:05 +0200"), at(2019, 7, 14, 9, 30, 5));
    // A slash form reads month first, while a dotted form reads day first with a two-digit year;
    // "14.07.19" gives 2019-07-14.
    EXPECT_EQ(date("07/14/2019"), at(2019, 7, 14));
    EXPECT_EQ(date("14.07.19"), at(2019, 7, 14));
    // A month and year give the first of that month.
    EXPECT_EQ(date("July 2019"), at(2019, 7, 1));
    EXPECT_EQ(date("09:30:05 AM on July 14, 2019"), at(2019, 7, 14, 9, 30, 5));
    EXPECT_EQ(date("Sunday, July 14, 2019"), at(2019, 7, 14));
    // XMP's other forms.
    EXPECT_EQ(date("2004-06-21"), at(2004, 6, 21));
    EXPECT_EQ(date("2004-06-21T23:37+01:00"), at(2004, 6, 21, 23, 37));
    EXPECT_EQ(date("2004-06-21T23:37:53.5+01:00"), at(2004, 6, 21, 23, 37, 53, 500));
    // A fraction is read as a decimal fraction of a second, so two digits ".18" give 180 ms, like
    // ".5" giving 500.
    EXPECT_EQ(date("2018-11-07T22:13:12.18"), at(2018, 11, 7, 22, 13, 12, 180));
    // Wall clocks as they are: the spring-forward night in Berlin, and the
    // proleptic Gregorian calendar before 1582.
    EXPECT_EQ(date("2023:03:26 02:30:00"), at(2023, 3, 26, 2, 30));
    // Years before 1582 and the year 1 still parse, with no calendar switch.
    EXPECT_EQ(date("1500:06:01 12:00:00"), at(1500, 6, 1, 12));
    EXPECT_EQ(date("0001-01-01"), at(1, 1, 1));

    // Empty or blank text, trailing words after a valid date, and unknown words all give no date;
    // the whole text must be consumed.
    EXPECT_FALSE(date(""));
    EXPECT_FALSE(date("    "));
    EXPECT_FALSE(date("2019:07:14 09:30:05 extra"));
    EXPECT_FALSE(date("Blursday"));
}

TEST_F(MetadataFromFile, DisplayedDatesReadBack)
{
    // 21:30:05.400 is used so the round trip shows both the 12-hour form and the loss of
    // milliseconds.
    const QDateTime when = at(2019, 7, 14, 21, 30, 5, 400);
    const QString text = displayText(when);
    EXPECT_EQ(text, QStringLiteral(u"Sunday \u060C 14 July 2019 09:30:05 PM"));
    // The display shows whole seconds only, so the 400 ms cannot come back and the comparison is
    // to the second.
    EXPECT_EQ(Metadata::dateFrom(text), at(2019, 7, 14, 21, 30, 5)) << "to the second";
}

TEST_F(MetadataFromFile, FileDatesIgnoreTheUsersCalendarAndDigits)
{
    // Each user locale, including ones with other calendars and digits, must leave the Exif text
    // reading as the same Gregorian moment.
    for (const char *locale : { "th_TH", "ar_EG", "ja_JP@calendar=japanese", "fa_IR" }) {
        platform::DateFormat::setUserLocale(QString::fromLatin1(locale));
        EXPECT_EQ(Metadata::dateFrom(QStringLiteral("2019:07:14 09:30:05")), at(2019, 7, 14, 9, 30, 5))
            << locale;
    }
    // The user still sees their own calendar.
    platform::DateFormat::setUserLocale(QStringLiteral("th_TH"));
    // With th_TH the display uses the Buddhist era, where 2019 is shown as 2562.
    EXPECT_TRUE(displayText(at(2019, 7, 14)).contains(QStringLiteral("2562")));
}

// Real files, read through the bridge.

namespace {

using Expected = std::vector<std::pair<MetadataField, Metadata::Value>>;

// Every field is either expected with its value or absent.
void expectFields(const Metadata &metadata, const Expected &expected,
    std::initializer_list<MetadataField> checkedApart = {})
{
    // For every field in `allMetadataFields()`: a field in `checkedApart` need only be present, a
    // field missing from `expected` must be absent, reals match within 1e-9, and all other values
    // must match exactly.
    for (const MetadataField field : allMetadataFields()) {
        const char *name = fieldInfo(field).name.data();
        // These fields hold long texts that the caller checks by prefix or substring instead.
        if (std::find(checkedApart.begin(), checkedApart.end(), field) != checkedApart.end()) {
            EXPECT_TRUE(metadata.hasValue(field)) << name;
            continue;
        }
        const auto found
            = std::find_if(expected.begin(), expected.end(), [&](const auto &e) { return e.first == field; });
        if (found == expected.end()) {
            EXPECT_FALSE(metadata.hasValue(field)) << name;
            continue;
        }
        // Reals such as 1.0/125, or degrees summed from minutes and seconds, are compared with a
        // tolerance because their binary forms need not be equal.
        if (const double *real = std::get_if<double>(&found->second)) {
            // `ASSERT` stops before `*metadata.real(field)` is dereferenced when the value is
            // missing.
            ASSERT_TRUE(metadata.real(field)) << name;
            EXPECT_NEAR(*metadata.real(field), *real, 1e-9) << name;
        } else {
            EXPECT_EQ(metadata.value(field), found->second) << name;
        }
    }
}

QString text(const char *utf8)
{
    // Turns UTF-8 literals into `QString` so their non-ASCII characters are kept.
    return QString::fromUtf8(utf8);
}

} // namespace

TEST_F(MetadataFromFile, EveryFieldOfARichPhoto)
{
    // Each file test reads a copy in a temporary directory, so the shared sample is never touched.
    REQUIRE_TEST_DATA();
    QTemporaryDir dir;
    // The capture holds the log lines the bridge writes while reading.
    bridgetest::ConsoleCapture console; // the types the bridge skips are logged
    const Metadata metadata
        = Metadata::fromFile(testsupport::copyTestFile(QStringLiteral("images/Reagan.jpg"), dir));
    using F = MetadataField;
    const Expected expected {
        { F::artist, text("Photographer\u00eds Mate 3rd Class (A") },
        { F::software, text("Adobe Photoshop Elements 12.0 Macintosh") },
        { F::originalDate, at(2004, 6, 21, 23, 37, 53) },
        { F::creationDate, at(2004, 6, 21, 23, 37, 53) },
        { F::modifyDate, at(2016, 9, 13, 11, 58, 16) },
        { F::make, text("NIKON CORPORATION") },
        { F::cameraModelName, text("NIKON D1X") },
        { F::fNumber, 5.0 },
        { F::focalLength, 42.0 },
        { F::focalLengthIn35mmFormat, qint64(63) },
        { F::flash, qint64(0) },
        { F::orientation, qint64(1) },
        { F::exposureMode, qint64(1) },
        { F::exposureProgram, qint64(1) },
        { F::exposureTime, 1.0 / 125 },
        { F::meteringMode, qint64(2) },
        { F::sceneCaptureType, qint64(0) },
        { F::whiteBalance, qint64(1) },
        { F::saturation, qint64(0) },
        { F::sensingMethod, qint64(2) },
        { F::sharpness, qint64(0) },
        { F::subjectDistanceRange, qint64(0) },
        { F::byLine, text("Photographer\u00eds Mate 3rd Class (") },
        { F::byLineTitle, text("U.S Navy Photographer") },
        { F::writerEditor, text("Dir. NVNS") },
        { F::objectName, text("040621-N-6536T-062") },
        { F::category, text("N") },
        { F::supplementalCategories, text("703-614-9154, navyvisualnews@navy.mil, UNCLASSFIED") },
        { F::keywords,
            text("ronald reagan, reagan, cvn 76, cvn-76, straights magellan, magellan, carrier, "
                 "nimitz-class, ship, underway") },
        { F::city, text("Straits of Magellan") },
        { F::countryPrimaryLocationName, text("South America") },
        { F::specialInstructions, text("Credit as U.S. Navy photo by Elizabeth Thompson. ") },
        { F::credit, text("U.S Navy") },
        { F::source, text("Navy Visual News Service") },
        { F::createDateXMP, at(2004, 6, 21, 23, 37, 53) },
        { F::modifyDateXMP, at(2016, 9, 13, 11, 58, 16) },
        { F::createDatePhotoshopXMP, at(2004, 6, 21) },
        { F::compression, qint64(1) },
        { F::fxResolution, 300.0 },
        { F::fyResolution, 300.0 },
        { F::compressedBitsPerPixel, 4.0 },
        { F::maxApertureValue, 3.0 },
        { F::colorSpace, qint64(65535) },
        { F::lightSource, qint64(10) },
        { F::digitalZoomRatio, 1.0 },
    };
    // Every field not listed here must be absent, which also catches a field read by mistake.
    expectFields(metadata, expected, { F::imageDescription, F::captionAbstract });
    EXPECT_TRUE(metadata.imageDescription()->startsWith(QStringLiteral("040621-N-6536T-062")));
    EXPECT_TRUE(
        metadata.captionAbstract()->contains(QStringLiteral("sails through the Straits of Magellan")));

    // A record fresh from a file is not edited.
    EXPECT_FALSE(metadata.isEdited());
    // A rule's index is its position in `dateRules`, found by pointer difference. Each rule's
    // `originalDate` must equal what its field holds after reading.
    for (const auto &rule : dateRules)
        EXPECT_EQ(
            metadata.dateTime(DateRule(&rule - dateRules.data()))->originalDate, metadata.date(rule.field));
}

TEST_F(MetadataFromFile, GpsOfAPhotoBelowSeaLevelInTheWest)
{
    REQUIRE_TEST_DATA();
    QTemporaryDir dir;
    bridgetest::ConsoleCapture console;
    const Metadata metadata
        = Metadata::fromFile(testsupport::copyTestFile(QStringLiteral("images/FurnaceCreekInn.jpg"), dir));
    using F = MetadataField;
    // The latitude is 36°26'54" as decimal degrees, about 36.4483. The longitude is negated by
    // "W", and the altitude by reference 1.
    const Expected expected {
        { F::originalDate, at(2008, 5, 8, 9, 54, 28) },
        { F::creationDate, at(2008, 5, 8, 9, 54, 28) },
        { F::modifyDate, at(2008, 5, 8, 9, 54, 28) },
        { F::make, text("Canon") },
        { F::cameraModelName, text("Canon PowerShot S5 IS") },
        { F::iso, qint64(80) },
        { F::fNumber, 4.0 },
        { F::focalLength, 6.0 },
        { F::flash, qint64(16) },
        { F::orientation, qint64(1) },
        { F::exposureMode, qint64(0) },
        { F::exposureTime, 0.001 },
        { F::meteringMode, qint64(5) },
        { F::sceneCaptureType, qint64(0) },
        { F::whiteBalance, qint64(0) },
        { F::sensingMethod, qint64(2) },
        { F::gpsLatitude, 36.0 + 26.0 / 60 + 54.0 / 3600 },
        { F::gpsLatitudeRef, text("N") },
        { F::gpsLongitude, -(116.0 + 51.0 / 60 + 18.0 / 3600) },
        { F::gpsLongitudeRef, text("W") },
        { F::gpsAltitude, -14.28 },
        { F::gpsAltitudeRef, qint64(1) },
        { F::lensXMP, text(" 6.0-72.0mm") },
        { F::createDateXMP, at(2008, 5, 8, 9, 54, 28) },
        { F::modifyDateXMP, at(2008, 5, 8, 9, 54, 28) },
        { F::createDatePhotoshopXMP, at(2008, 5, 8, 9, 54, 28) },
        { F::fxResolution, 180.0 },
        { F::fyResolution, 180.0 },
        { F::compressedBitsPerPixel, 3.0 },
        { F::maxApertureValue, 23.0 / 8 },
        { F::colorSpace, qint64(1) },
        { F::digitalZoomRatio, 1.0 },
    };
    expectFields(metadata, expected);
}

// A path that does not exist gives a blank record with no fields and no rule dates; exactly one
// failure is logged.
TEST_F(MetadataFromFile, AFileThatCannotBeReadGivesABlankRecord)
{
    QTemporaryDir dir;
    bridgetest::ConsoleCapture console;
    const Metadata metadata = Metadata::fromFile(dir.filePath(QStringLiteral("missing.jpg")));
    for (const MetadataField field : allMetadataFields())
        EXPECT_FALSE(metadata.hasValue(field));
    for (int i = 0; i < dateRuleCount; ++i)
        EXPECT_FALSE(metadata.dateTime(DateRule(i))->originalDate);
    EXPECT_EQ(console.failures().size(), 1);
}

TEST_F(MetadataFromFile, EverySharedImageReads)
{
    REQUIRE_TEST_DATA();
    QTemporaryDir dir;
    bridgetest::ConsoleCapture console;
    const auto fields = allMetadataFields();
    const QStringList names
        = QDir(testsupport::testDataDir() + QStringLiteral("/images")).entryList(QDir::Files);
    int withValues = 0;
    for (const QString &name : names) {
        const Metadata metadata
            = Metadata::fromFile(testsupport::copyTestFile(QStringLiteral("images/") + name, dir));
        // `std::any_of` yields a bool, which adds 1 for a file with at least one field and 0
        // otherwise.
        withValues += std::any_of(
            fields.begin(), fields.end(), [&](MetadataField f) { return metadata.hasValue(f); });
    }
    // At least 60 samples must exist and at least 55 must carry some field, so an empty folder or
    // a reader that finds nothing fails.
    EXPECT_GE(names.size(), 60);
    EXPECT_GE(withValues, 55) << "nearly every sample carries some of the fields";
}

// A list of photos reads each photo's record from the values it shows: a
// JPEG's segments ahead of its picture read once, the Exif dates read
// without a formatter, the XMP's few simple properties read from the
// packet's text where that reads them as surely as the library's toolkit.
// Every record reads as the whole reading through the library gives it:
// for every sample, and for packets in each form the text's reading takes
// or leaves to the toolkit.

namespace {

// Builds a JPEG whose XMP packet sits in an APP1 segment placed right after the first two bytes
// (the start-of-image marker), ahead of every original segment.
QByteArray jpegWithPacket(const QByteArray &jpeg, const QByteArray &body)
{
    const QByteArray packet = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                              "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                              "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        + body + "</rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    // The namespace identifier is taken with its terminating zero, 29 bytes in all, and the packet
    // follows directly.
    const QByteArray payload = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + packet;
    // The segment length counts the payload plus its own two bytes; for a 300-byte payload it is
    // 302.
    const int length = int(payload.size()) + 2;
    // The length is written big-endian, high byte first: 302 becomes 0x01 then 0x2E.
    return jpeg.left(2) + "\xff\xe1" + char(length >> 8) + char(length & 0xff) + payload + jpeg.mid(2);
}

// The keys whose values differ, each with both values.
QStringList differences(const QVariantMap &record, const QVariantMap &whole)
{
    // Keys from both maps are joined and duplicates removed, so a key on only one side is compared
    // against an invalid `QVariant` and listed.
    QStringList keys = record.keys() + whole.keys();
    keys.removeDuplicates();
    QStringList differ;
    for (const QString &key : keys) {
        // Each differing key appears as "key: record / whole", so a failure shows both readings.
        if (record.value(key) != whole.value(key))
            differ << key + QStringLiteral(": ") + record.value(key).toString() + QStringLiteral(" / ")
                    + whole.value(key).toString();
    }
    return differ;
}

} // namespace

TEST_F(MetadataFromFile, EveryRecordReadsAsTheLibrarysWholeReadingGivesIt)
{
    REQUIRE_TEST_DATA();
    QTemporaryDir dir;
    QStringList paths;
    // Samples from three folders are copied under names prefixed with their folder, so files of
    // the same name in different folders do not collide.
    for (const char *folder : { "images", "cameras", "malformed" }) {
        const QDir samples(testsupport::testDataDir() + QLatin1Char('/') + QLatin1String(folder));
        for (const QString &name : samples.entryList(QDir::Files, QDir::Name)) {
            const QString path = dir.filePath(QLatin1String(folder) + QLatin1Char('-') + name);
            ASSERT_TRUE(QFile::copy(samples.filePath(name), path));
            paths << path;
        }
    }
    // The copied smiley2 JPEG is the base into which each packet is inserted.
    const QByteArray jpeg = bridgetest::fileBytes(dir.filePath(QStringLiteral("images-smiley2.jpg")));
    ASSERT_FALSE(jpeg.isEmpty());
    const QByteArray aux = "xmlns:aux='http://ns.adobe.com/exif/1.0/aux/'";
    const QByteArray xap = "xmlns:xap='http://ns.adobe.com/xap/1.0/'";
    // Each packet with the lens it shows, where the record shows one.
    const std::pair<QByteArray, QString> packets[] = {
        // Attributes, and elements of text, with references; another prefix.
        { "<rdf:Description rdf:about='' " + aux + " " + xap
                + " aux:Lens='50 mm &amp; more &#x263A;' xap:CreateDate='2020-02-29T10:11:12+01:00'/>",
            QString::fromUtf8("50 mm & more \u263A") },
        { "<rdf:Description rdf:about=''><aux:Lens " + aux + ">Zoom &lt;24-70&gt;</aux:Lens>"
                + "<xap:ModifyDate " + xap + ">2021-01-02T03:04:05Z</xap:ModifyDate></rdf:Description>",
            QStringLiteral("Zoom <24-70>") },
        // Two descriptions about the same photo.
        { "<rdf:Description rdf:about='' " + aux + " aux:Lens='A'/><rdf:Description rdf:about='' " + xap
                + " xap:CreateDate='2019-01-01'/>",
            QStringLiteral("A") },
        // What the toolkit reads its own way: a CDATA section, a value in a
        // structure, a qualified value, blanks around a value, a value
        // given twice, descriptions about different things, a declaration.
        { "<rdf:Description rdf:about='' " + aux
                + "><aux:Lens><![CDATA[C & D]]></aux:Lens></rdf:Description>",
            QStringLiteral("C & D") },
        { "<rdf:Description rdf:about='' " + aux
                + "><aux:Lens rdf:parseType='Resource'><rdf:value>R</rdf:value></aux:Lens></rdf:Description>",
            QString() },
        { "<rdf:Description rdf:about='' " + aux + "><aux:Lens xml:lang='en'>L</aux:Lens></rdf:Description>",
            QString() },
        { "<rdf:Description rdf:about='' " + aux + "><aux:Lens>  Spaced\n</aux:Lens></rdf:Description>",
            QString() },
        { "<rdf:Description rdf:about='' " + aux
                + " aux:Lens='One'><aux:Lens>Two</aux:Lens></rdf:Description>",
            QString() },
        { "<rdf:Description rdf:about='a' " + aux + " aux:Lens='One'/><rdf:Description rdf:about='b' " + xap
                + " xap:CreateDate='2019-01-01'/>",
            QString() },
        { "<rdf:Description rdf:about='' " + aux + " aux:Lens='Tab\there'/>", QString() },
        // Not XML the toolkit reads at all.
        { "<rdf:Description rdf:about='' " + aux + " aux:Lens='Broken'><aux:Other></rdf:Description>",
            QString() },
    };
    int i = 0;
    // Each packet becomes its own file and is added to the comparison list. Where a lens is given,
    // the quick reading must show it; an empty lens means the packet is only compared against the
    // whole reading below.
    for (const auto &[body, lens] : packets) {
        const QString path = dir.filePath(QStringLiteral("packet-%1.jpg").arg(i++));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpegWithPacket(jpeg, body));
        file.close();
        paths << path;
        if (!lens.isEmpty()) {
            EXPECT_EQ(Metadata::fromFile(path).lensXMP(), lens) << qPrintable(path);
        }
    }
    // The whole reading goes through `MetadataOperation::getMetadata`. Each file's record must
    // equal it key by key, and reading must leave the file's bytes as they were.
    const MetadataOperation whole;
    for (const QString &path : paths) {
        const QByteArray before = bridgetest::fileBytes(path);
        EXPECT_EQ(differences(Metadata::fromFile(path).dictionary(),
                      Metadata::fromReading(whole.getMetadata(path)).dictionary()),
            QStringList())
            << qPrintable(path);
        EXPECT_EQ(bridgetest::fileBytes(path), before);
    }
}

// The dates read without a formatter (Exif's form, and XMP's with seconds
// and an offset) read as the formatters read them, a day, a time or an
// offset out of its range and a text of another shape included.
TEST_F(MetadataFromFile, DatesReadWithoutAFormatterReadAsTheFormattersReadThem)
{
    QStringList texts;
    // The list holds valid dates, and also out-of-range days, months, hours, minutes and seconds,
    // year zero, single-digit hours, trailing blanks, other separators and non-digits.
    for (const char *text : { "2019:07:14 09:30:05", "2000:02:29 00:00:00", "1900:02:29 12:00:00",
             "2019:02:29 12:00:00", "2019:04:31 12:00:00", "2019:13:01 12:00:00", "2019:00:10 12:00:00",
             "2019:01:00 12:00:00", "2019:12:31 23:59:59", "2019:12:31 24:00:00", "2019:12:31 23:60:00",
             "2019:12:31 23:59:60", "0001:01:01 00:00:00", "0000:01:01 00:00:00", "9999:12:31 23:59:59",
             "1582:10:10 10:10:10", "2019:07:14 9:30:05", "2019:07:14 09:30:05 ", "2019-07-14 09:30:05",
             "2019:07:14T09:30:05", "20a9:07:14 09:30:05", "    :  :     :  :  " }) {
        texts << QString::fromLatin1(text);
        // The same moment in XMP's form, with offsets in and out of range.
        QString iso = QString::fromLatin1(text).left(19);
        if (iso.size() == 19) {
            iso[4] = iso[7] = QLatin1Char('-');
            iso[10] = QLatin1Char('T');
        }
        // Every base text is tried with each of the 13 offsets, including out-of-range ones
        // (+24:00, -09:60) and forms without a colon or with a one-digit hour.
        for (const char *offset : { "+00:00", "-00:00", "+01:00", "-08:00", "+05:45", "-12:30", "+14:00",
                 "+23:59", "+24:00", "-09:60", "Z", "+0100", "+1:00" })
            texts << iso + QLatin1String(offset);
    }
    for (const QString &text : texts) {
        const std::optional<FileDate> quick = readFileDate(text);
        const std::optional<FileDate> formatted = readFileDateByPatterns(text);
        // Both readers must agree on whether the text is a date at all. `ASSERT` stops before
        // either optional is dereferenced when they disagree.
        ASSERT_EQ(quick.has_value(), formatted.has_value()) << qPrintable(text);
        if (quick) {
            EXPECT_EQ(quick->date, formatted->date) << qPrintable(text);
            EXPECT_EQ(quick->offsetSeconds, formatted->offsetSeconds) << qPrintable(text);
        }
    }
}
