// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ExportMetadata.h"

#include "engine/FileInfo.h"
#include "engine/Metadata.h"
#include "platform/Console.h"
#include "platform/DateFormat.h"
#include "platform/GlobalQueue.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The exact first line of every export: "File Path", then one title per metadata field. The tests
// expect header() to return it followed by two line feeds, so a file opens with this line and an
// empty one. The column titles counted from zero start at "Artist", so title n sits in field n + 1
// of a record.
const QString HeaderLiteral = QStringLiteral(
    "File Path,Artist,Image Description,Copyright,Software,User Comment,DateTime Original,"
    "DateTime Digitized,DateTime,Make,Model,Camera Owner Name,Body Serial Number,ISO Speed Ratings,F "
    "Number,Focal Length,Focal Length In 35mm Film,Flash,Orientation,Exposure Mode,Exposure Program,"
    "Exposure Time,Metering Mode,Scene Capture Type,White Balance,Saturation,Sensing Method,Sharpness,"
    "Subject Distance Range,Lens Make,Lens Model,Lens Serial Number,Latitude,LatitudeRef,Longitude,"
    "LongitudeRef,Altitude,AltitudeRef,Byline,Byline Title,Copyright Notice,Headline,Caption,Writer,"
    "Object Name,Category,Supplemental Category,Keywords,Sub Location,City,Province State,Country Name,"
    "Country Code,Transmission Reference,Special Instructions,Credit,Source,Serial Number,Lens,Create "
    "Date XMP,Modify Date XMP,Photoshop Date Created,Compression,Document Name,XResolution,YResolution,"
    "Host Computer,Primary Chromaticities,Spectral Sensitivity,Sensitivity Type,Standard Output "
    "Sensitivity,Compressed Bits Per Pixel,Max Aperture Value,Color Space,Light Source,Digital Zoom Ratio");

// Captures the standard output lines while it lives.
struct ConsoleCapture
{
    QStringList lines;
    // The sink that was in place before this capture. The destructor puts it back, so a capture
    // does not leave its collector active for later tests.
    platform::Console::Sink previous;
    ConsoleCapture()
    {
        previous = platform::Console::setSink([this](platform::Console::Stream stream, const QString &line) {
            // Only lines sent to standard output are kept, so the counts below ignore anything
            // written to the other stream.
            if (stream == platform::Console::Stream::Out)
                lines << line;
        });
    }
    ~ConsoleCapture() { platform::Console::setSink(previous); }
};

// Splits one CSV record as RFC 4180 reads it: quoted fields may hold
// commas, doubled quotes and line breaks.
QStringList parseRecord(const QString &text, qsizetype &pos)
{
    // pos is read and advanced by the call. On return it points just past the line feed that ended
    // the record, or at the end of the text, so a caller can loop record by record.
    QStringList fields;
    QString field;
    bool quoted = false;
    // A quote opens a quoted field only as its first character; a quote in the middle of an
    // unquoted field is kept as a letter.
    bool startOfField = true;
    for (; pos < text.size(); ++pos) {
        const QChar c = text.at(pos);
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote and the second is skipped, so
            // "a""b" reads as a"b.
            if (c == QLatin1Char('"') && pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char('"')) {
                field += c;
                ++pos;
            } else if (c == QLatin1Char('"')) {
                // The closing quote only ends quoting. Any characters after it and before the next
                // comma are still appended to the same field.
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
            startOfField = true;
            // continue skips the reset below, so the next character is still seen as the start of
            // a field.
            continue;
        } else if (c == QLatin1Char('\n')) {
            // A line feed outside quotes ends the record; one inside quotes was kept by the branch
            // above. pos is moved past it here because the break skips the loop's own increment.
            ++pos;
            break;
        } else if (c == QLatin1Char('"') && startOfField) {
            quoted = true;
        } else {
            field += c;
        }
        startOfField = false;
    }
    // The last field is added even when it is empty, so "a," yields two fields and an empty text
    // yields one empty field.
    fields << field;
    return fields;
}

QString readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty string, so the comparisons fail instead of
    // the test stopping.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList csvFiles(const QString &folder)
{
    // Only file names, sorted by name, not full paths.
    return QDir(folder).entryList({ QStringLiteral("*.csv") }, QDir::Files, QDir::Name);
}

// Date columns are formatted for a locale and time zone. This pins both for the test's lifetime
// and clears them in the destructor, so other tests do not inherit the settings.
struct PinnedLocale
{
    PinnedLocale()
    {
        platform::DateFormat::setUserLocale(QStringLiteral("en_US"));
        platform::DateFormat::setTimeZone(QStringLiteral("UTC"));
    }
    ~PinnedLocale()
    {
        platform::DateFormat::setUserLocale(QString());
        platform::DateFormat::setTimeZone(QString());
    }
};

} // namespace

TEST(ExportMetadata, HeaderAndTitles)
{
    EXPECT_EQ(ExportMetadata::header(), HeaderLiteral + QStringLiteral("\n\n"));
    // The index counts metadata columns only; "File Path" has no title index.
    EXPECT_EQ(ExportMetadata::columnTitle(0), QStringLiteral("Artist"));
    EXPECT_EQ(ExportMetadata::columnTitle(11), QStringLiteral("Body Serial Number"));
    EXPECT_EQ(ExportMetadata::columnTitle(56), QStringLiteral("Serial Number"));
    EXPECT_EQ(ExportMetadata::columnTitle(74), QStringLiteral("Digital Zoom Ratio"));
    // One past the last column gives an empty title rather than failing.
    EXPECT_TRUE(ExportMetadata::columnTitle(75).isEmpty());
    // Every metadata field is part of the export, which is why a record always has
    // metadataFieldCount + 1 fields.
    for (int n = 0; n < metadataFieldCount; ++n)
        EXPECT_TRUE(ExportMetadata::shared().isExport(metadataField(n)));
}

TEST(ExportMetadata, FileWithoutValuesIsItsPathAndEmptyFields)
{
    QTemporaryDir dir;
    ConsoleCapture console;
    // A blank Metadata still gives a full record: the path plus one empty field per column.
    const ExportMetadata::Row row
        = ExportMetadata::shared().row(Metadata(), QUrl::fromLocalFile(QStringLiteral("/p/a.jpg")));
    EXPECT_EQ(row.size(), 76);
    const auto written = ExportMetadata::writeCSV({ row }, dir.path());
    ASSERT_TRUE(written.has_value());
    const QString text = readAll(*written);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Splitting on line feeds gives four parts here, because the header and the record each end in
    // one, after the header's blank line.
    ASSERT_EQ(lines.size(), 4); // header, empty, row, and the end after the last line feed
    EXPECT_EQ(lines[0], HeaderLiteral);
    EXPECT_TRUE(lines[1].isEmpty());
    // Seventy-five commas separate the path from the 75 empty fields.
    EXPECT_EQ(lines[2], QStringLiteral("/p/a.jpg") + QStringLiteral(",").repeated(75));
    EXPECT_TRUE(lines[3].isEmpty());
    // The text is checked not to begin with a byte-order mark, so it starts with the header
    // itself.
    EXPECT_FALSE(text.startsWith(QChar(0xfeff)));
    // Each successful export prints exactly one line, naming the file as a file URL.
    ASSERT_EQ(console.lines.size(), 1);
    EXPECT_EQ(
        console.lines[0], QStringLiteral("Metadata Exported: ") + QUrl::fromLocalFile(*written).toString());
}

TEST(ExportMetadata, ValuesKeepTheirColumnsEvenWithCommasQuotesAndLineBreaks)
{
    // The two date columns checked below depend on the pinned en_US locale and UTC zone. With
    // them, 15:04:05 UTC prints as 03:04:05 PM.
    PinnedLocale pinned;
    QTemporaryDir dir;
    Metadata m;
    // The embedded quotes make this field quoted, with each inner quote doubled.
    m.setArtist(QStringLiteral("Ana \"Nana\" Ferreira"));
    m.setCaptionAbstract(QStringLiteral("Sunset, beach, friends"));
    m.setKeywords(QStringLiteral("line one\nline two"));
    m.setCity(QStringLiteral("Zürich"));
    m.setFNumber(2.8);
    m.setFocalLength(50.0);
    m.setISO(3200);
    m.setGPSLatitude(-33.8568);
    m.setGPSLatitudeRef(QStringLiteral("S"));
    m.setGPSAltitudeRef(1);
    // A very small number is expected in exponent form, "1e-05".
    m.setFxResolution(1e-5);
    m.setOriginalDate(QDateTime(QDate(2023, 6, 5), QTime(15, 4, 5), QTimeZone::utc()));
    // A camera's single-precision value, a third, a whole number.
    m.setMaxApertureValue(double(3.4f));
    // A third is expected to fifteen significant digits; 2^24 below is expected as a whole number
    // with no exponent.
    m.setCompressedBitsPerPixel(1.0 / 3);
    m.setDigitalZoomRatio(16777216.0);
    // A date the file gives as a day alone.
    m.setCreateDatePhotoshopXMP(QDateTime(QDate(2023, 6, 5), QTime(0, 0), QTimeZone::utc()));
    // Marking the Photoshop date as a day alone makes its column show the date without a time.
    DateOffsets offsets;
    offsets.setDayAlone(metadataTag(MetadataField::createDatePhotoshopXMP), true);
    m.setDateOffsets(offsets);
    // The comma in the folder name forces the path field to be quoted; the accents and spaces
    // alone would not.
    const QString photo = QStringLiteral("/photos/Été 2023, Nice/IMG 1.jpg");
    const auto written = ExportMetadata::writeCSV(
        { ExportMetadata::shared().row(m, QUrl::fromLocalFile(photo)) }, dir.path());
    ASSERT_TRUE(written.has_value());
    const QString text = readAll(*written);
    // Parsing starts after the header and its blank line.
    qsizetype pos = ExportMetadata::header().size();
    const QStringList fields = parseRecord(text, pos);
    // Reaching the end in one call shows the line break in Keywords stayed inside its quoted
    // field.
    EXPECT_EQ(pos, text.size()) << "one record only";
    ASSERT_EQ(fields.size(), 76);
    // Finds a column by its title and shifts by one for the path field. An unknown title yields a
    // marker text that no expectation matches.
    const auto column = [&](const char *title) {
        for (int n = 0; n < metadataFieldCount; ++n)
            if (ExportMetadata::columnTitle(n) == QLatin1String(title))
                return fields.at(n + 1);
        return QStringLiteral("<no such column>");
    };
    EXPECT_EQ(fields[0], photo);
    EXPECT_EQ(column("Artist"), QStringLiteral("Ana \"Nana\" Ferreira"));
    EXPECT_EQ(column("Caption"), QStringLiteral("Sunset, beach, friends"));
    EXPECT_EQ(column("Keywords"), QStringLiteral("line one\nline two"));
    EXPECT_EQ(column("City"), QStringLiteral("Zürich"));
    EXPECT_EQ(column("F Number"), QStringLiteral("2.8"));
    EXPECT_EQ(column("Focal Length"), QStringLiteral("50"));
    EXPECT_EQ(column("ISO Speed Ratings"), QStringLiteral("3200"));
    EXPECT_EQ(column("Latitude"), QStringLiteral("-33.8568"));
    EXPECT_EQ(column("LatitudeRef"), QStringLiteral("S"));
    EXPECT_EQ(column("AltitudeRef"), QStringLiteral("1"));
    EXPECT_EQ(column("XResolution"), QStringLiteral("1e-05"));
    EXPECT_EQ(column("DateTime Original"), QString::fromUtf8("Monday \u060C 5 June 2023 03:04:05 PM"));
    EXPECT_EQ(column("Photoshop Date Created"), QString::fromUtf8("Monday \u060C 5 June 2023"));
    EXPECT_EQ(column("Max Aperture Value"), QStringLiteral("3.4"));
    EXPECT_EQ(column("Compressed Bits Per Pixel"), QStringLiteral("0.333333333333333"));
    EXPECT_EQ(column("Digital Zoom Ratio"), QStringLiteral("16777216"));
    EXPECT_TRUE(column("Model").isEmpty());

    // Only the fields that need it are quoted; the rest stand as they are.
    EXPECT_TRUE(text.contains(QStringLiteral("IMG 1.jpg\",\"Ana \"\"Nana\"\" Ferreira\",")));
    EXPECT_TRUE(text.contains(QStringLiteral(",\"Sunset, beach, friends\",")));
    // Non-ASCII letters alone do not make a field quoted.
    EXPECT_TRUE(text.contains(QStringLiteral(",Zürich,")));
    // Numbers are written bare and in adjacent columns.
    EXPECT_TRUE(text.contains(QStringLiteral(",2.8,50,")));
    // The console names the file as an encoded URL; the column holds the path.
    EXPECT_FALSE(QUrl::fromLocalFile(*written).toString(QUrl::FullyEncoded).contains(QLatin1Char(' ')));
}

TEST(ExportMetadata, TwoExportsInTheSameTenthOfASecondKeepBothFiles)
{
    QTemporaryDir dir;
    ConsoleCapture console;
    // Names for the next few seconds are taken already, as by an export
    // that has just written.
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // Occupies the names for every tenth of a second from 0.2 s before now to 4.9 s after. Each
    // name uses seconds with one decimal, as exportFileName does, so the export's first choice is
    // already taken.
    for (int tenth = -2; tenth < 50; ++tenth) {
        QFile taken(dir.filePath(QStringLiteral("MetadataEditor_%1.csv").arg(now + tenth / 10.0, 0, 'f', 1)));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.write("earlier export");
    }
    // The count before exporting, so the check below proves each export added its own file.
    const int before = int(csvFiles(dir.path()).size());
    const auto first = ExportMetadata::writeCSV(
        { ExportMetadata::shared().row(Metadata(), QUrl::fromLocalFile(QStringLiteral("/a.jpg"))) },
        dir.path());
    const auto second = ExportMetadata::writeCSV(
        { ExportMetadata::shared().row(Metadata(), QUrl::fromLocalFile(QStringLiteral("/b.jpg"))) },
        dir.path());
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // The first export finds its plain name taken and gets the " (2)" suffix.
    EXPECT_TRUE(first->endsWith(QStringLiteral(" (2).csv")));
    EXPECT_EQ(int(csvFiles(dir.path()).size()), before + 2);
    EXPECT_TRUE(readAll(*first).contains(QStringLiteral("/a.jpg,")));
    EXPECT_TRUE(readAll(*second).contains(QStringLiteral("/b.jpg,")));
    // Files without a parenthesis are the ones made above. Each must still hold its own text, so
    // neither export wrote over an existing file.
    for (const QString &name : csvFiles(dir.path())) {
        if (!name.contains(QLatin1Char('('))) {
            EXPECT_EQ(readAll(dir.filePath(name)), QStringLiteral("earlier export"));
        }
    }
    // The plain name is seconds since the epoch with one decimal for the tenth.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^MetadataEditor_\\d+\\.\\d\\.csv$"))
                    .match(exportFileName(QStringLiteral("csv")))
                    .hasMatch());
}

TEST(ExportMetadata, FailureIsReportedInWordsNamingTheFolder)
{
    QTemporaryDir dir;
    ConsoleCapture console;
    QString error;
    // Exporting into a folder that does not exist yields no path and fills the error text.
    EXPECT_FALSE(ExportMetadata::writeCSV({}, dir.filePath(QStringLiteral("missing")), &error).has_value());
    // The console gets only a short line; the worded message goes to the caller.
    EXPECT_EQ(console.lines, QStringList { QStringLiteral("error creating file") });
    EXPECT_EQ(error, QStringLiteral("The folder “missing” is not there any more.")) << qPrintable(error);
    // The failed export leaves no file, hidden or not, in the parent folder.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(ExportMetadata, ExportTakesLoadedFilesInOrderAndWritesNothingWithoutThem)
{
    REQUIRE_TEST_DATA();
    QTemporaryDir dir;
    QTemporaryDir out;
    ConsoleCapture console;
    const auto reagan = FileInfo::create(
        QUrl::fromLocalFile(testsupport::copyTestFile(QStringLiteral("images/Reagan.jpg"), dir)));
    const auto furnace = FileInfo::create(
        QUrl::fromLocalFile(testsupport::copyTestFile(QStringLiteral("images/FurnaceCreekInn.jpg"), dir)));
    const auto pending = FileInfo::create(
        QUrl::fromLocalFile(testsupport::copyTestFile(QStringLiteral("images/GPS.jpg"), dir)));
    // A blank record with no URL; it never contributes a row in either export.
    const auto noFile = std::make_shared<FileInfo>();

    // Nothing loaded yet: no file, no line.
    std::optional<std::optional<QString>> result;
    // Called right after the records were made, before their details arrived. The records have no
    // metadata yet, so the outcome carries no path even though the details land afterwards.
    ExportMetadata::exportFiles({ reagan, furnace, noFile }, out.path(),
        [&](const ExportMetadata::Outcome &outcome) { result = outcome.path; });
    // First let the details jobs finish, then the export's queued work, then deliver the queued
    // results, so the callback has run.
    FileInfo::waitForDetails();
    platform::GlobalQueue::waitForDone();
    QCoreApplication::processEvents();
    // The outer optional shows the callback ran; the empty inner one shows no file was written.
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
    EXPECT_TRUE(csvFiles(out.path()).isEmpty());
    EXPECT_TRUE(console.lines.isEmpty());

    // Once two have their metadata (the third is still loading as far as
    // the export can tell), those two are written in the order given.
    QCoreApplication::processEvents();
    // Dropping pending's metadata makes it look still loading, so the export leaves it out.
    pending->metadata.reset();
    result.reset();
    ExportMetadata::exportFiles({ furnace, pending, reagan, noFile }, out.path(),
        [&](const ExportMetadata::Outcome &outcome) { result = outcome.path; });
    // Edits made after the export started do not reach it.
    furnace->metadata->setMake(QStringLiteral("changed later"));
    FileInfo::waitForDetails();
    platform::GlobalQueue::waitForDone();
    QCoreApplication::processEvents();
    ASSERT_TRUE(result.has_value() && result->has_value());
    const QString text = readAll(**result);
    qsizetype pos = ExportMetadata::header().size();
    QList<QStringList> records;
    // Reads records one after another until the text ends.
    while (pos < text.size())
        records << parseRecord(text, pos);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].size(), 76);
    EXPECT_EQ(records[1].size(), 76);
    EXPECT_EQ(records[0][0], furnace->path());
    EXPECT_EQ(records[1][0], reagan->path());
    // Field 9 is Make: File Path, then eight columns, then Make.
    EXPECT_EQ(records[0][9], QStringLiteral("Canon"));
    EXPECT_FALSE(text.contains(QStringLiteral("changed later")));
    // Only this second export printed, since the first wrote nothing.
    EXPECT_EQ(console.lines.size(), 1);
}
