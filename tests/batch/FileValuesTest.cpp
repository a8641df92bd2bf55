// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchTestSupport.h"

#include "batch/FileValues.h"
#include "engine/Metadata.h"
#include "engine/MetadataOperation.h"
#include "engine/check/WholeFileCheck.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>

namespace {

// The Exif date taken's key: the key its value is written under, and also the key its rule is
// looked up under inside the dictionary's map of rules.
const QString originalKey = QStringLiteral("Exif.Photo.DateTimeOriginal");
// The Exif digitized date's key, whose rule also fills the four IPTC datasets below.
const QString digitizedKey = QStringLiteral("Exif.Photo.DateTimeDigitized");
// The IPTC datasets the digitized date's rule fills, in the order the tests index them: 0 and 1
// are the digitization date and time, 2 and 3 the creation date and time. Dates are written as
// "yyyy-MM-dd", and times carry an offset.
const QString iptcDateKeys[] = { QStringLiteral("Iptc.Application2.DigitizationDate"),
    QStringLiteral("Iptc.Application2.DigitizationTime"), QStringLiteral("Iptc.Application2.DateCreated"),
    QStringLiteral("Iptc.Application2.TimeCreated") };

// A fixture that only adds fieldValues to BatchTest.
class FileValues : public BatchTest
{
protected:
    // The values of the photo's fields, without the rules its dates came
    // from.
    static QVariantMap fieldValues(QVariantMap values)
    {
        // metadataDictionary puts the date rules under dateRulesKey beside the field entries.
        // Dropping that entry lets a test expect an empty map when no field would be written, or
        // compare the fields alone.
        values.remove(dateRulesKey);
        return values;
    }
};

TEST_F(FileValues, NothingEditedWritesNothing)
{
    // The values are set but no field is marked edited, so the raw dictionary must be wholly
    // empty, without even a rules entry, since isEmpty is checked without fieldValues.
    Metadata edited;
    edited.setArtist(QStringLiteral("Ada"));
    edited.setOriginalDate(at(2020, 1, 1));
    EXPECT_TRUE(metadataDictionary(edited, nullptr).isEmpty());
}

// Texts, whole and real numbers go in as they are, each only when edited;
// an edited field the user emptied gives a null entry, which removes it.
TEST_F(FileValues, EditedValuesOfEveryKindGoInUnchanged)
{
    Metadata edited;
    QVariantMap expected;
    // Field numbers spread the cases: n % 3 == 0 leaves a field unedited, and n % 5 == 0 leaves it
    // without a value. For example, field 7 is edited with a value, field 10 is edited without
    // one, field 3 has a value but is not edited, and field 15 is neither.
    for (const MetadataField field : allMetadataFields()) {
        const int n = int(field);
        const bool isEdited = n % 3 != 0;
        const bool hasValue = n % 5 != 0;
        edited.setEdited(field, isEdited);
        if (!hasValue) {
            // An edited field without a value is expected as a null QVariant, which removes it.
            // Date fields are left to their own tests.
            if (isEdited && fieldKind(field) != FieldKind::Date)
                expected.insert(fieldKey(field), QVariant());
            continue;
        }
        QVariant entry;
        switch (fieldKind(field)) {
        case FieldKind::Text:
            // Field 4, if it is a text field, gets a set but empty string, which must still appear
            // as an entry, unlike the null of a field with no value. "Zürich" checks that
            // non-ASCII text passes unchanged.
            entry
                = n == 4 ? QString() : QStringLiteral("text %1 Zürich").arg(n); // a set empty text is written
            edited.set<FieldKind::Text>(field, entry.toString());
            break;
        case FieldKind::Integer:
            // The value is expected as a qint64, and the type check below fails if it comes out as
            // any other type, such as a plain int.
            entry = QVariant::fromValue<qint64>(-n * 1000);
            edited.set<FieldKind::Integer>(field, -n * 1000);
            break;
        case FieldKind::Real:
            entry = n + 0.25;
            edited.set<FieldKind::Real>(field, n + 0.25);
            break;
        case FieldKind::Date:
            // The date field is unmarked again, so it stays out of both the expected and the
            // actual entries.
            edited.setEdited(field, false); // dates are their own cases
            continue;
        }
        // Only edited fields are expected. A value on an unedited field must not leak into the
        // dictionary.
        if (isEdited)
            expected.insert(fieldKey(field), entry);
    }
    const QVariantMap values = fieldValues(metadataDictionary(edited, nullptr));
    EXPECT_EQ(values, expected);
    // QVariant equality can hold across numeric types, so each entry's typeId is compared as well.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        EXPECT_EQ(it->typeId(), expected.value(it.key()).typeId()) << it.key().toStdString();
    // UserComment must come out as an empty text entry, not be left out.
    EXPECT_TRUE(values.contains(QStringLiteral("Exif.Photo.UserComment")));
    EXPECT_EQ(values.value(QStringLiteral("Exif.Photo.UserComment")), QString());
}

// One date rule: a name for failure messages, a setup applied to a DateTime through rule(), and
// the expected text with and without the file's date.
struct RuleCase
{
    const char *name;
    std::function<void(DateTime &)> setup;
    // Expected text for a file dated 2021-03-04 05:06:07, and for a file
    // without that date; "-" means no entry.
    const char *withDate;
    // "-" means fieldValues is empty. An empty string means an entry holding "", which empties the
    // date.
    const char *withoutDate;
};

TEST_F(FileValues, EveryDateRuleAppliesToTheFilesOwnDate)
{
    const std::vector<RuleCase> cases = {
        { "no mode", [](DateTime &) {}, "2021:03:04 05:06:07", "-" },
        { "keep", [](DateTime &r) { r.isKeepOriginal = true; }, "2021:03:04 05:06:07", "-" },
        { "empty", [](DateTime &r) { r.isEmptyValue = true; }, "", "" },
        { "empty wins over keep",
            [](DateTime &r) {
                // With both flags set, emptying wins, whether or not the file has the date.
                r.isKeepOriginal = true;
                r.isEmptyValue = true;
            },
            "", "" },
        { "select",
            [](DateTime &r) {
                // Only select and empty write an entry for a file without the date: the other
                // rules have nothing to start from.
                r.isSelectDate = true;
                r.selectDate = at(1999, 12, 31, 23, 59, 58);
            },
            "1999:12:31 23:59:58", "1999:12:31 23:59:58" },
        { "select without a date", [](DateTime &r) { r.isSelectDate = true; }, "2021:03:04 05:06:07", "-" },
        { "update day and time",
            [](DateTime &r) {
                // The day becomes 20, the month and year are kept, and only the clock of
                // timeUpdateDate is used, so 2021-03-04 05:06:07 becomes 2021-03-20 18:30:00.
                r.isUpdateDate = true;
                r.dayUpdateDate = 20;
                r.isKeepOriginalMonthUpdateDate = true;
                r.isKeepOriginalYearUpdateDate = true;
                r.timeUpdateDate = at(2000, 1, 1, 18, 30, 0);
            },
            "2021:03:20 18:30:00", "-" },
        { "increment date",
            [](DateTime &r) {
                // Each of day, month and year moves by one: 2021-03-04 becomes 2022-04-05, and the
                // time is untouched.
                r.isIDOriginalDate = true;
                r.dayIDOriginalDate = 1;
                r.monthIDOriginalDate = 1;
                r.yearIDOriginalDate = 1;
            },
            "2022:04:05 05:06:07", "-" },
        { "decrement date",
            [](DateTime &r) {
                r.isIDOriginalDate = true;
                // Five days back crosses into February of a non-leap year: 4 March minus 5 days is
                // 27 February.
                r.dayIDOriginalDate = -5;
            },
            "2021:02:27 05:06:07", "-" },
        { "increment time",
            [](DateTime &r) {
                r.isIDOriginalTime = true;
                // 05:06:07 plus 2 hours, 10 minutes and 30 seconds is 07:16:37.
                r.hourIDOriginalTime = 2;
                r.minuteIDOriginalTime = 10;
                r.secondIDOriginalTime = 30;
            },
            "2021:03:04 07:16:37", "-" },
        { "decrement time",
            [](DateTime &r) {
                r.isIDOriginalTime = true;
                // Negative steps subtract: 05:06:07 minus 2 hours and 7 seconds is 03:06:00.
                r.hourIDOriginalTime = -2;
                r.secondIDOriginalTime = -7;
            },
            "2021:03:04 03:06:00", "-" },
    };
    Metadata withDate;
    withDate.setOriginalDate(at(2021, 3, 4, 5, 6, 7));
    // An empty record stands for a file read without a date taken.
    const Metadata withoutDate;
    for (const RuleCase &c : cases) {
        Metadata edited;
        edited.setOriginalDateEdited(true);
        edited.setDateTimeOriginalDate(rule(c.setup));
        // Each case is checked against a file with the date, a file without it, and no record at
        // all. The rules entry must equal the rule's own dictionary in all three.
        const auto check = [&](const Metadata *file, const char *expected, const char *which) {
            const QVariantMap all = metadataDictionary(edited, file);
            // The rule goes with the date, for the write to apply where the
            // photo keeps the date only in its copies.
            EXPECT_EQ(all.value(dateRulesKey).toMap().value(originalKey),
                edited.dateTimeOriginalDate()->dictionary())
                << c.name << ", " << which;
            const QVariantMap values = fieldValues(all);
            // "-" requires no field entry at all. Otherwise the date taken must be the only entry.
            if (QLatin1String(expected) == QLatin1String("-")) {
                EXPECT_TRUE(values.isEmpty()) << c.name << ", " << which;
            } else {
                EXPECT_EQ(values.size(), 1) << c.name << ", " << which;
                EXPECT_EQ(values.value(originalKey), QString::fromLatin1(expected))
                    << c.name << ", " << which;
            }
        };
        check(&withDate, c.withDate, "file with the date");
        check(&withoutDate, c.withoutDate, "file without the date");
        // No record must act like a file without the date.
        check(nullptr, c.withoutDate, "file whose record is not read yet");
    }
}

TEST_F(FileValues, DigitizedDateAlsoFillsTheIptcDateAndTime)
{
    Metadata file;
    file.setCreationDate(at(2021, 3, 4, 5, 6, 7));
    file.setOriginalDate(at(1990, 1, 1)); // the IPTC datasets do not follow this one
    Metadata edited;
    // The date taken is edited with no rule set, so, as in "no mode", the file's own value is
    // written.
    edited.setCreationDateEdited(true);
    edited.setOriginalDateEdited(true);
    edited.setDateTimeCreateDate(rule([](DateTime &r) { r.isKeepOriginal = true; }));

    QVariantMap values = fieldValues(metadataDictionary(edited, &file));
    EXPECT_EQ(values.value(digitizedKey), QStringLiteral("2021:03:04 05:06:07"));
    // With no offset recorded anywhere, both IPTC times take the user's offset, +01:00 for this
    // March date.
    EXPECT_EQ(values.value(iptcDateKeys[0]), QStringLiteral("2021-03-04"));
    EXPECT_EQ(values.value(iptcDateKeys[1]), QStringLiteral("05:06:07+01:00"));
    EXPECT_EQ(values.value(iptcDateKeys[2]), QStringLiteral("2021-03-04"));
    EXPECT_EQ(values.value(iptcDateKeys[3]), QStringLiteral("05:06:07+01:00"));
    EXPECT_EQ(values.value(originalKey), QStringLiteral("1990:01:01 00:00:00"));
    // Six entries: the Exif digitized date, the four IPTC datasets and the date taken.
    EXPECT_EQ(values.size(), 6);

    // A time keeps its own offset, else takes the one the Exif records for
    // the digitized date; only then the user's.
    file.setDateOffset(metadataTag(MetadataField::creationDate), -6 * 3600);
    // The creation time keeps its own -07:00. The digitization time has none of its own, so it
    // takes the -06:00 recorded for the Exif digitized date.
    file.setDateOffset(MetadataTag::timeCreated, -7 * 3600);
    values = metadataDictionary(edited, &file);
    EXPECT_EQ(values.value(iptcDateKeys[1]), QStringLiteral("05:06:07-06:00"));
    EXPECT_EQ(values.value(iptcDateKeys[3]), QStringLiteral("05:06:07-07:00"));
    EXPECT_EQ(values.value(digitizedKey), QStringLiteral("2021:03:04 05:06:07")) << "Exif has no offset";

    // Keep is turned off as well, so emptying is the only mode. Each key must be present and
    // empty: the "absent" default tells a missing entry from an emptied one.
    edited.dateTimeCreateDate()->isEmptyValue = true;
    edited.dateTimeCreateDate()->isKeepOriginal = false;
    values = metadataDictionary(edited, &file);
    for (const QString &key : iptcDateKeys)
        EXPECT_EQ(values.value(key, QStringLiteral("absent")), QString()) << key.toStdString();
    EXPECT_EQ(values.value(digitizedKey, QStringLiteral("absent")), QString());

    // Kept on a file without the date: neither the Exif date nor the IPTC ones.
    edited.dateTimeCreateDate()->isEmptyValue = false;
    edited.dateTimeCreateDate()->isKeepOriginal = true;
    // With no record there is nothing to keep, so not even the IPTC datasets are written.
    values = fieldValues(metadataDictionary(edited, nullptr));
    EXPECT_TRUE(values.isEmpty());
}

// Dates in files are their wall clocks, Gregorian with ASCII digits,
// whatever the user's locale and calendar; an XMP date keeps its offset,
// or has none, and only one the file did not have takes the user's.
TEST_F(FileValues, DatesAreWrittenInThePosixFormWhateverTheLocale)
{
    Metadata file;
    file.setModifyDate(at(2021, 3, 4, 5, 6, 7));
    file.setCreateDateXMP(at(2021, 3, 4, 5, 6, 7));
    // The file's XMP create date has a -04:00 offset to keep. The XMP modify date has none, so
    // none is written. The Photoshop date created is not in the file, so the selected date takes
    // the user's zone.
    file.setDateOffset(metadataTag(MetadataField::createDateXMP), -4 * 3600);
    file.setModifyDateXMP(at(2021, 3, 4, 5, 6, 7));
    Metadata edited;
    edited.setModifyDateEdited(true);
    edited.setCreateDateXMPEdited(true);
    edited.setModifyDateXMPEdited(true);
    edited.setCreateDatePhotoshopXMPEdited(true);
    edited.setDateTimeCreateDatePhotoshopXMP(rule([](DateTime &r) {
        r.isSelectDate = true;
        r.selectDate = at(2021, 7, 4, 5, 6, 7);
    }));
    // A Buddhist calendar, Arabic-Indic and Persian digits, and a German locale: every output must
    // be the same.
    for (const char *locale : { "th_TH@calendar=buddhist", "ar_EG", "fa_IR", "de_DE" }) {
        platform::DateFormat::setUserLocale(QString::fromLatin1(locale));
        const QVariantMap values = metadataDictionary(edited, &file);
        EXPECT_EQ(values.value(QStringLiteral("Exif.Image.DateTime")), QStringLiteral("2021:03:04 05:06:07"))
            << locale;
        EXPECT_EQ(
            values.value(QStringLiteral("Xmp.xmp.CreateDate")), QStringLiteral("2021-03-04T05:06:07-04:00"))
            << locale;
        EXPECT_EQ(values.value(QStringLiteral("Xmp.xmp.ModifyDate")), QStringLiteral("2021-03-04T05:06:07"))
            << locale;
        EXPECT_EQ(values.value(QStringLiteral("Xmp.photoshop.DateCreated")),
            QStringLiteral("2021-07-04T05:06:07+02:00"))
            << locale << ": Berlin's summer offset";
    }
    // No Julian days before 1582, and year 1 keeps its four digits.
    file.setModifyDate(at(1, 1, 1));
    // A date before 1582 must be written as Qt's proleptic Gregorian date, not as a Julian one.
    // Only the date and time are checked, because the offset is not pinned for that year.
    file.setCreateDateXMP(at(1500, 6, 1, 12));
    const QVariantMap old = metadataDictionary(edited, &file);
    // Year 1 is zero-padded to four digits.
    EXPECT_EQ(old.value(QStringLiteral("Exif.Image.DateTime")), QStringLiteral("0001:01:01 00:00:00"));
    EXPECT_TRUE(old.value(QStringLiteral("Xmp.xmp.CreateDate"))
                    .toString()
                    .startsWith(QStringLiteral("1500-06-01T12:00:00")));
}

TEST_F(FileValues, ModificationDateFollowsOnlyTheEditedModifyDateRule)
{
    Metadata file;
    // Stepping back six hours from 15:06:07 gives 09:06:07 on the same day.
    file.setModifyDate(at(2021, 3, 4, 15, 6, 7));
    file.setCreationDate(at(2010, 1, 1));
    Metadata edited;
    edited.setDateTimeModifyDate(rule([](DateTime &r) {
        r.isIDOriginalTime = true;
        r.hourIDOriginalTime = -6;
    }));
    // A rule alone is not enough: without the modify date marked edited, there is no result.
    EXPECT_EQ(newModificationDate(edited, &file, false, false), std::nullopt) << "not edited";
    EXPECT_EQ(newModificationDate(edited, &file, true, false), std::nullopt) << "not edited, others emptied";

    edited.setModifyDateEdited(true);
    EXPECT_EQ(newModificationDate(edited, &file, false, false), at(2021, 3, 4, 9, 6, 7));
    EXPECT_EQ(newModificationDate(edited, &file, true, false), at(2021, 3, 4, 9, 6, 7));
    // The fourth argument set gives no modification date, even with an edited rule and a file
    // date.
    EXPECT_EQ(newModificationDate(edited, &file, false, true), std::nullopt) << "cleared";
    // A shift needs a date to start from, and a missing record gives none.
    EXPECT_EQ(newModificationDate(edited, nullptr, false, false), std::nullopt) << "no date to step";

    edited.dateTimeModifyDate()->isEmptyValue = true;
    // An emptied modify date gives no modification date to set.
    EXPECT_EQ(newModificationDate(edited, &file, false, false), std::nullopt) << "emptied";

    // The creation date's rule has no say in the modification date.
    Metadata creationOnly;
    creationOnly.setCreationDateEdited(true);
    creationOnly.setDateTimeCreateDate(rule([](DateTime &r) {
        r.isSelectDate = true;
        r.selectDate = at(2000, 1, 1);
    }));
    // An edited creation date with a selected value still leaves the modification date alone.
    EXPECT_EQ(newModificationDate(creationOnly, &file, false, false), std::nullopt);
}

// The values of one file, written through the bridge into copies of real
// images and read back.
TEST_F(FileValues, WrittenThroughTheBridgeAndReadBack)
{
    REQUIRE_TEST_DATA();
    Metadata edited;
    edited.setArtist(QStringLiteral("Ada Lovelace"));
    edited.setArtistEdited(true);
    edited.setCity(QStringLiteral("Zürich"));
    edited.setCityEdited(true);
    edited.setISO(800);
    edited.setISOEdited(true);
    edited.setOrientation(6);
    edited.setOrientationEdited(true);
    edited.setFNumber(5.6);
    edited.setFNumberEdited(true);
    edited.setCopyright(QStringLiteral("not edited"));
    edited.setOriginalDateEdited(true);
    edited.setDateTimeOriginalDate(rule([](DateTime &r) {
        r.isIDOriginalDate = true;
        r.yearIDOriginalDate = -1;
    }));
    edited.setCreationDateEdited(true);
    edited.setDateTimeCreateDate(rule([](DateTime &r) {
        r.isSelectDate = true;
        r.selectDate = at(2021, 3, 4, 5, 6, 7);
    }));
    edited.setCreateDateXMPEdited(true);
    edited.setDateTimeCreateDateXMP(rule([](DateTime &r) {
        r.isSelectDate = true;
        r.selectDate = at(2022, 11, 12, 13, 14, 15);
    }));

    // Each time keeps the offset its file had (UTC as it was written, "Z"
    // or "+00:00"); without one, the user's (Berlin): the XMP create date
    // and the time digitized. The IPTC date and time of creation, which
    // readers take for the date taken, follow the digitized date only in a
    // photo without a date taken: elsewhere they are the date taken's,
    // moved with it where they held its moment (the TIFF's), kept where
    // they held another, and not made where there were none.
    struct Offsets
    {
        const char *name;
        const char *createDate;
        const char *digitizationTime;
        const char *dateCreated;
        const char *timeCreated;
    };
    // Expected offsets per image. Where the file held no offset, +01:00 is the user's. A null date
    // or time created means the dataset must stay absent, as in Stonehenge.exv.
    const Offsets offsets[] = {
        { "Reagan.jp2", "+01:00", "-04:00", "2004-06-21", "00:00:00+00:00" },
        { "Reagan.tiff", "-04:00", "-04:00", "2003-06-21", "23:37:53+00:00" },
        { "ReaganSmallPng.png", "Z", "-04:00", "2016-09-15", "06:29:23-06:29" },
        { "exiv2-empty.jpg", "+01:00", "+01:00", "2021-03-04", "05:06:07+01:00" },
        { "Stonehenge.exv", "+01:00", "+01:00", nullptr, nullptr },
    };
    const MetadataOperation bridge(engine::check::refusal);
    for (const Offsets &offset : offsets) {
        const char *name = offset.name;
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString path = testsupport::copyTestFile(QStringLiteral("images/") + QLatin1String(name), dir);
        ASSERT_FALSE(path.isEmpty());
        // The record read before the write is passed as the file's own, so rules like the year
        // shift start from this file's dates.
        const Metadata before = Metadata::fromFile(path);

        ASSERT_TRUE(bridge.setMetadata(path, metadataDictionary(edited, &before), false));
        const Metadata after = Metadata::fromFile(path);
        EXPECT_EQ(after.artist(), QStringLiteral("Ada Lovelace"));
        EXPECT_EQ(after.city(), QStringLiteral("Zürich"));
        EXPECT_EQ(after.iso(), 800);
        EXPECT_EQ(after.orientation(), 6);
        ASSERT_TRUE(after.fNumber());
        EXPECT_NEAR(*after.fNumber(), 5.6, 1e-6);
        EXPECT_EQ(after.copyright(), before.copyright());
        // The date taken moves back a year only where the file had one. A shift never adds a date.
        if (before.originalDate())
            EXPECT_EQ(after.originalDate(), before.originalDate()->addYears(-1));
        else
            EXPECT_EQ(after.originalDate(), std::nullopt);
        EXPECT_EQ(after.creationDate(), at(2021, 3, 4, 5, 6, 7));
        EXPECT_EQ(after.createDateXMP(), at(2022, 11, 12, 13, 14, 15));

        // getMetadata gives the raw strings, so offsets can be checked. A failed read yields an
        // empty map, which fails the checks below instead of crashing.
        const QVariantMap raw = bridge.getMetadata(path).value_or(QVariantMap());
        EXPECT_EQ(raw.value(QStringLiteral("Xmp.xmp.CreateDate")),
            QStringLiteral("2022-11-12T13:14:15") + QLatin1String(offset.createDate));
        const auto expected
            = [](const char *text) { return text ? QVariant(QString::fromLatin1(text)) : QVariant(); };
        EXPECT_EQ(raw.value(QStringLiteral("Iptc.Application2.DateCreated")), expected(offset.dateCreated));
        EXPECT_EQ(raw.value(QStringLiteral("Iptc.Application2.TimeCreated")), expected(offset.timeCreated));
        EXPECT_EQ(raw.value(QStringLiteral("Iptc.Application2.DigitizationTime")),
            QStringLiteral("05:06:07") + QLatin1String(offset.digitizationTime));
    }
}

} // namespace
