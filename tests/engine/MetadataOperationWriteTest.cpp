// SPDX-License-Identifier: GPL-3.0-or-later
#include "BridgeTestSupport.h"

#include "engine/MetadataOperation.h"
#include "engine/check/WholeFileCheck.h"
#include "support/CostlyShapes.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>

#include <exiv2/image.hpp>

#include <gtest/gtest.h>

using bridgetest::ConsoleCapture;
using bridgetest::PeerValue;

namespace {

// Which metadata groups a file's format can hold. The tests use it to decide which read-back
// checks apply, because a format that cannot hold a group drops that group's values.
struct Groups
{
    bool exif = false, iptc = false, xmp = false, comment = false;
};

// Goes by the format Exiv2 detects for the file, not by its suffix. The path is passed through
// QFile::encodeName so that non-ASCII names reach Exiv2 in the local 8-bit encoding.
Groups groupsOf(const QString &path)
{
    const int type = Exiv2::ImageFactory::getType(QFile::encodeName(path).toStdString());
    // A group counts as held when Exiv2's access mode for it is anything but amNone, whether
    // read-only, write-only or read-write.
    const auto has
        = [type](Exiv2::MetadataId id) { return Exiv2::ImageFactory::checkMode(type, id) != Exiv2::amNone; };
    // The brace order must match the field order exif, iptc, xmp, comment.
    return { has(Exiv2::mdExif), has(Exiv2::mdIptc), has(Exiv2::mdXmp), has(Exiv2::mdComment) };
}

// The values cover plain and non-ASCII text, dates in the forms each standard takes, integers as
// qint64, fractions as doubles, and a signed southern latitude. The keywords are spaced unevenly
// on purpose, so the read-back checks can show how they are normalised.
QVariantMap sampleValues()
{
    return {
        { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada Lovelace") },
        { QStringLiteral("Exif.Photo.UserComment"), QStringLiteral("Grüße aus Zürich") },
        { QStringLiteral("Exif.Photo.DateTimeOriginal"), QStringLiteral("2019:07:14 09:30:05") },
        { QStringLiteral("Exif.Photo.ISOSpeedRatings"), QVariant::fromValue<qint64>(400) },
        { QStringLiteral("Exif.Photo.FNumber"), 2.8 },
        { QStringLiteral("Exif.Photo.ExposureTime"), 0.004 },
        { QStringLiteral("Exif.Image.Orientation"), QVariant::fromValue<qint64>(6) },
        { QStringLiteral("Exif.Photo.StandardOutputSensitivity"), QVariant::fromValue<qint64>(100000) },
        { QStringLiteral("Exif.GPSInfo.GPSLatitude"), -33.8568 },
        { QStringLiteral("Exif.GPSInfo.GPSLatitudeRef"), QStringLiteral("S") },
        { QStringLiteral("Exif.GPSInfo.GPSLongitude"), 151.2153 },
        { QStringLiteral("Exif.GPSInfo.GPSLongitudeRef"), QStringLiteral("E") },
        { QStringLiteral("Exif.GPSInfo.GPSAltitude"), 123.456 },
        { QStringLiteral("Exif.GPSInfo.GPSAltitudeRef"), QVariant::fromValue<qint64>(1) },
        { QStringLiteral("Iptc.Application2.City"), QStringLiteral("Zürich") },
        { QStringLiteral("Iptc.Application2.Keywords"), QStringLiteral("alpha, beta,gamma") },
        { QStringLiteral("Iptc.Application2.DateCreated"), QStringLiteral("2019-07-14") },
        { QStringLiteral("Iptc.Application2.TimeCreated"), QStringLiteral("09:30:05") },
        { QStringLiteral("Xmp.xmp.CreateDate"), QStringLiteral("2019:07:14 09:30:05") },
        { QStringLiteral("Xmp.aux.Lens"), QStringLiteral("50mm f/1.8") },
    };
}

// Without what the library itself changes whenever it rewrites a file: file
// offsets, the maker note's raw bytes (its decoded values stay) and the
// TIFF image tags it leaves out of the Exif of other formats.
QVariantMap withoutOffsets(QVariantMap entries)
{
    // An iterator loop is used instead of a range-for because erasing while ranging over the map
    // would invalidate the iterator.
    for (auto it = entries.begin(); it != entries.end();) {
        const QString &key = it.key();
        // A key ending in "Tag" or containing "Offset" or "JPEGInterchangeFormat" names a pointer
        // or a position in the file. Such keys move whenever the file is rewritten, so they cannot
        // be compared before and after.
        const bool offset = key.endsWith(QLatin1String("Tag")) || key.contains(QLatin1String("Offset"))
            || key.contains(QLatin1String("JPEGInterchangeFormat"))
            || key == QLatin1String("Exif.Photo.MakerNote") || key == QLatin1String("Exif.Image.SubIFDs")
            || key == QLatin1String("Exif.Image.PhotometricInterpretation");
        // erase already returns the following entry, so the iterator is advanced by hand only when
        // nothing was erased; advancing both ways would skip an entry.
        it = offset ? entries.erase(it) : std::next(it);
    }
    return entries;
}

// Compares the second reader's "type value" text for one key. The key is streamed into the failure
// message so a mismatch names it.
void expectPeer(const QString &path, const QString &key, const QString &typeAndValue)
{
    EXPECT_EQ(bridgetest::PeerReport(path).typeAndValue(key), typeAndValue) << key.toStdString();
}

// Each test gets a fresh QTemporaryDir, removed with the fixture. Copies are made into it, so the
// test data itself is never written.
class MetadataOperationWrite : public ::testing::Test
{
protected:
    // Runs before every test, so no test touches images when the test data is absent.
    void SetUp() override { REQUIRE_TEST_DATA(); }
    // Copies images/name into the test's folder and returns the copy's path. An empty newName
    // keeps the original file name.
    QString copy(const QString &name, const QString &newName = QString())
    {
        return testsupport::copyTestFile(QStringLiteral("images/") + name, m_dir, newName);
    }
    QTemporaryDir m_dir;
    // A single operation serves the whole test and is built with the whole-file check's refusal.
    const MetadataOperation m_operation { engine::check::refusal };
};

} // namespace

TEST_F(MetadataOperationWrite, ValuesReadBackHereAndInThePeerForEveryWritableFormat)
{
    // Besides every writable sample, Reagan.jpg is written again as Reagan.jpeg. Entries take the
    // form "source=target".
    QStringList files = bridgetest::writableImages();
    files << QStringLiteral("Reagan.jpg=Reagan.jpeg");
    for (const QString &entry : files) {
        // For an entry without '=', section 1 is empty, so copy() keeps the source name.
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        SCOPED_TRACE(entry.toStdString());
        const QString path = copy(name, entry.section(QLatin1Char('='), 1, 1));
        // The decoded pixels are taken before the write; comparing them afterwards shows that only
        // metadata changed.
        const QImage before = bridgetest::pixels(path);
        // The groups are taken from the copy, so the renamed .jpeg is judged by its own detected
        // format.
        const Groups groups = groupsOf(path);

        ConsoleCapture console;
        ASSERT_TRUE(m_operation.setMetadata(path, sampleValues(), false))
            << console.failures().join(u'\n').toStdString();
        EXPECT_TRUE(console.failures().isEmpty());
        // No file whose name holds ".calvorn-" may be left beside the photo after a successful
        // write.
        EXPECT_EQ(bridgetest::folderEntries(m_dir.path()).filter(QStringLiteral(".calvorn-")).size(), 0);

        const std::optional<QVariantMap> read = m_operation.getMetadata(path);
        ASSERT_TRUE(read.has_value());
        const QVariantMap &e = *read;
        if (groups.exif) {
            EXPECT_EQ(e.value(QStringLiteral("Exif.Image.Artist")), QVariant(QStringLiteral("Ada Lovelace")));
            EXPECT_EQ(e.value(QStringLiteral("Exif.Photo.UserComment")),
                QVariant(QStringLiteral("Grüße aus Zürich")));
            EXPECT_EQ(e.value(QStringLiteral("Exif.Photo.DateTimeOriginal")),
                QVariant(QStringLiteral("2019:07:14 09:30:05")));
            EXPECT_EQ(
                e.value(QStringLiteral("Exif.Photo.ISOSpeedRatings")), QVariant::fromValue<qint64>(400));
            EXPECT_EQ(e.value(QStringLiteral("Exif.Photo.FNumber")), QVariant(2.8));
            EXPECT_EQ(e.value(QStringLiteral("Exif.Photo.ExposureTime")), QVariant(0.004));
            EXPECT_EQ(e.value(QStringLiteral("Exif.Image.Orientation")), QVariant::fromValue<qint64>(6));
            EXPECT_EQ(e.value(QStringLiteral("Exif.Photo.StandardOutputSensitivity")),
                QVariant::fromValue<qint64>(100000));
            // The signed value -33.8568 is stored without its sign as 33° 51' 24.48": 0.8568 × 60
            // = 51.408 minutes, and 0.408 × 60 = 24.48 seconds. It reads back as positive 33.8568,
            // while GPSLatitudeRef "S" carries the hemisphere.
            EXPECT_DOUBLE_EQ(e.value(QStringLiteral("Exif.GPSInfo.GPSLatitude")).toDouble(),
                33 + 51 / 60.0 + 24.48 / 3600.0);
            EXPECT_EQ(e.value(QStringLiteral("Exif.GPSInfo.GPSLatitudeRef")), QVariant(QStringLiteral("S")));
            EXPECT_DOUBLE_EQ(e.value(QStringLiteral("Exif.GPSInfo.GPSLongitude")).toDouble(),
                151 + 12 / 60.0 + 55.08 / 3600.0);
            // The altitude is kept in hundredths: 123.456 × 100 = 12345.6 is stored as 12345/100.
            // It reads back as 123.45, not rounded up to 123.46.
            EXPECT_EQ(e.value(QStringLiteral("Exif.GPSInfo.GPSAltitude")), QVariant(123.45));
            // The reference was given as the integer 1 but reads back as the double 1.0; the
            // second reader sees it as Byte 1.
            EXPECT_EQ(e.value(QStringLiteral("Exif.GPSInfo.GPSAltitudeRef")), QVariant(1.0));
        }
        if (groups.iptc) {
            EXPECT_EQ(e.value(QStringLiteral("Iptc.Application2.City")), QVariant(QStringLiteral("Zürich")));
            // The text "alpha, beta,gamma" is split at commas, each item is trimmed, and the items
            // are joined again with ", ". The peer check below shows three separate datasets.
            EXPECT_EQ(e.value(QStringLiteral("Iptc.Application2.Keywords")),
                QVariant(QStringLiteral("alpha, beta, gamma")));
        }
        if (groups.xmp) {
            // The XMP date was given with colons and a space, and reads back in ISO form with
            // dashes and a T.
            EXPECT_EQ(e.value(QStringLiteral("Xmp.xmp.CreateDate")),
                QVariant(QStringLiteral("2019-07-14T09:30:05")));
            EXPECT_EQ(e.value(QStringLiteral("Xmp.aux.Lens")), QVariant(QStringLiteral("50mm f/1.8")));
        }
        EXPECT_EQ(bridgetest::pixels(path), before);

        // Without the exiv2 command only the checks through m_operation run, and the loop moves on
        // to the next file.
        if (!bridgetest::hasPeer())
            continue;
        // The file is read once by the second reader and that report is reused for every key
        // below.
        const bridgetest::PeerReport peer(path);
        const auto expectType = [&peer](const char *key, const char *typeAndValue) {
            EXPECT_EQ(peer.typeAndValue(QString::fromLatin1(key)), QString::fromUtf8(typeAndValue)) << key;
        };
        if (groups.exif) {
            expectType("Exif.Image.Artist", "Ascii Ada Lovelace");
            // The charset is Unicode because the text holds non-ASCII characters. Plain ASCII text
            // is stored with charset Ascii, as another test shows.
            expectType("Exif.Photo.UserComment", "Undefined charset=Unicode Grüße aus Zürich");
            expectType("Exif.Photo.ISOSpeedRatings", "Short 400");
            // Doubles become reduced rationals: 2.8 becomes 14/5 and 0.004 becomes 1/250.
            expectType("Exif.Photo.FNumber", "Rational 14/5");
            expectType("Exif.Photo.ExposureTime", "Rational 1/250");
            expectType("Exif.Image.Orientation", "Short 6");
            // 100000 exceeds a Short's range of 0 to 65535, so this tag is stored as a Long, while
            // ISO 400 fits in a Short.
            expectType("Exif.Photo.StandardOutputSensitivity", "Long 100000");
            expectType("Exif.GPSInfo.GPSLatitude", "Rational 33/1 51/1 2448/100");
            expectType("Exif.GPSInfo.GPSLatitudeRef", "Ascii S");
            expectType("Exif.GPSInfo.GPSAltitude", "Rational 12345/100");
            expectType("Exif.GPSInfo.GPSAltitudeRef", "Byte 1");
        }
        if (groups.iptc) {
            expectType("Iptc.Application2.City", "String Zürich");
            expectType("Iptc.Application2.DateCreated", "Date 2019-07-14");
            const std::vector<PeerValue> keywords = peer.values(QStringLiteral("Iptc.Application2.Keywords"));
            ASSERT_EQ(keywords.size(), 3u);
            EXPECT_EQ(keywords[0].value, QStringLiteral("alpha"));
            EXPECT_EQ(keywords[1].value, QStringLiteral("beta"));
            EXPECT_EQ(keywords[2].value, QStringLiteral("gamma"));
        }
        if (groups.xmp)
            expectType("Xmp.xmp.CreateDate", "XmpText 2019-07-14T09:30:05");
        // The test checks the source name, so the entry copied as Reagan.jpeg still counts as
        // ".jpg" here. For these files the JPEG comment must carry the user comment's text.
        if (groups.exif && (name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".exv")))) {
            const std::optional<QString> comment = bridgetest::runPeer({ QStringLiteral("-pc") }, path);
            ASSERT_TRUE(comment.has_value());
            EXPECT_EQ(comment->trimmed(), QStringLiteral("Grüße aus Zürich"));
        }
    }
    // What a write of these would lose, the check of the written file
    // finds: each stays as it was, and the failure says why.
    for (const auto &[name, reason] : bridgetest::leftAsTheyWere()) {
        SCOPED_TRACE(name.toStdString());
        const QString path = copy(name);
        const QByteArray original = bridgetest::fileBytes(path);
        ConsoleCapture console;
        // The refusal reason is read from the static lastFailure, so it must be read before the
        // next operation replaces it.
        EXPECT_FALSE(m_operation.setMetadata(path, sampleValues(), false));
        EXPECT_TRUE(MetadataOperation::lastFailure().startsWith(reason))
            << MetadataOperation::lastFailure().toStdString();
        // The file must be byte for byte as it was, and no staging file may remain in the folder.
        EXPECT_TRUE(bridgetest::fileBytes(path) == original);
        EXPECT_EQ(bridgetest::folderEntries(m_dir.path()).filter(QStringLiteral(".calvorn-")).size(), 0);
    }
}

// A photo that holds no XMP gains a long XMP value (a lens of 10,000
// characters, a serial number of 3,000) in every format that holds XMP:
// the packet the library makes anew is measured against the values it
// holds, not against the packet the file held, which is none.
TEST_F(MetadataOperationWrite, APhotoWithoutXmpGainsALongXmpValue)
{
    const QString lens = QStringLiteral("Zoom ").repeated(2000);
    const QString serial = QStringLiteral("S").repeated(3000);
    const QVariantMap values { { QStringLiteral("Xmp.aux.Lens"), lens },
        { QStringLiteral("Xmp.aux.SerialNumber"), serial } };
    // The PSD is built in memory and written into the test folder.
    const QString psd = m_dir.filePath(QStringLiteral("keywords.psd"));
    {
        // The inner scope closes the QFile before the loop reads the PSD again.
        QFile file(psd);
        const QByteArray bytes = costlyshapes::manyKeywords(costlyshapes::KeywordsIn::Psd, 3);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    // The list is built, and every copy made, before the first iteration runs.
    for (const QString &path : { copy(QStringLiteral("Pentax.jpg")), copy(QStringLiteral("1343_exif.png")),
             copy(QStringLiteral("ExifTool.tif")), copy(QStringLiteral("Pentax.webp")), psd,
             copy(QStringLiteral("Pentax.jp2")) }) {
        SCOPED_TRACE(path.toStdString());
        // This is a precondition: each file must start without the lens value the write adds.
        ASSERT_FALSE(m_operation.getMetadata(path)->contains(QStringLiteral("Xmp.aux.Lens")));
        const ConsoleCapture console;
        ASSERT_TRUE(m_operation.setMetadata(path, values, false))
            << qPrintable(MetadataOperation::lastFailure());
        const std::optional<QVariantMap> read = m_operation.getMetadata(path);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->value(QStringLiteral("Xmp.aux.Lens")).toString(), lens);
        EXPECT_EQ(read->value(QStringLiteral("Xmp.aux.SerialNumber")).toString(), serial);
        if (bridgetest::hasPeer())
            expectPeer(path, QStringLiteral("Xmp.aux.Lens"), QStringLiteral("XmpText ") + lens);
    }
}

// Writes no values without emptying, so every value read before must read the same afterwards.
TEST_F(MetadataOperationWrite, UnchangedWriteKeepsEveryValueAndThePixels)
{
    for (const QString &name : bridgetest::writableImages()) {
        SCOPED_TRACE(name.toStdString());
        const QString path = copy(name);
        const std::optional<QVariantMap> before = m_operation.getMetadata(path);
        ASSERT_TRUE(before.has_value());
        const QImage pixelsBefore = bridgetest::pixels(path);

        ConsoleCapture console;
        // An empty map with emptying off still goes through a full rewrite of the file.
        ASSERT_TRUE(m_operation.setMetadata(path, {}, false));
        EXPECT_TRUE(console.failures().isEmpty());
        const std::optional<QVariantMap> after = m_operation.getMetadata(path);
        ASSERT_TRUE(after.has_value());
        // Offsets are removed from both sides because the rewrite moves them. differences returns
        // an empty string when nothing else differs.
        EXPECT_EQ(bridgetest::differences(withoutOffsets(*after), withoutOffsets(*before)), QString());
        EXPECT_EQ(bridgetest::pixels(path), pixelsBefore);
    }
}

TEST_F(MetadataOperationWrite, EmptyingKeepsOnlyTheGivenValuesAndTheJpegComment)
{
    const QString path = copy(QStringLiteral("table.jpg"));
    // The JPEG comment is taken before any write. It is compared only when the second reader
    // exists.
    const std::optional<QString> commentBefore = bridgetest::runPeer({ QStringLiteral("-pc") }, path);

    // No values with emptying on: every Exif, IPTC and XMP value should go, and the read-back map
    // must be empty.
    ASSERT_TRUE(m_operation.setMetadata(path, {}, true));
    const std::optional<QVariantMap> cleared = m_operation.getMetadata(path);
    ASSERT_TRUE(cleared.has_value());
    EXPECT_TRUE(cleared->isEmpty()) << QStringList(cleared->keys()).join(u' ').toStdString();
    if (bridgetest::hasPeer()) {
        // The sample must have a comment to begin with, or keeping it would prove nothing.
        EXPECT_FALSE(commentBefore->trimmed().isEmpty());
        EXPECT_EQ(bridgetest::runPeer({ QStringLiteral("-pc") }, path), commentBefore);
    }

    const QString rich = copy(QStringLiteral("Reagan.jpg"));
    // The expected map starts as the given values themselves, the empty Artist included, and adds
    // what emptying keeps.
    const QVariantMap values { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("") },
        { QStringLiteral("Iptc.Application2.Headline"), QStringLiteral("Only this") },
        { QStringLiteral("Xmp.aux.Lens"), QStringLiteral("Lens") } };
    // The resolution values are read from the untouched copy, because emptying keeps them as they
    // were.
    const QVariantMap before = *m_operation.getMetadata(rich);
    ASSERT_TRUE(m_operation.setMetadata(rich, values, true));
    const std::optional<QVariantMap> kept = m_operation.getMetadata(rich);
    ASSERT_TRUE(kept.has_value());
    // The resolution of the picture stays with the Exif that remains.
    QVariantMap expected = values;
    for (const char *key :
        { "Exif.Image.XResolution", "Exif.Image.YResolution", "Exif.Image.ResolutionUnit" })
        expected.insert(QString::fromLatin1(key), before.value(QString::fromLatin1(key)));
    EXPECT_EQ(bridgetest::differences(withoutOffsets(*kept), expected), QString());
}

TEST_F(MetadataOperationWrite, RepeatedDatasetsAreReplacedAsAWholeList)
{
    const QString path = copy(QStringLiteral("exiv2-empty.jpg"));
    // The second write replaces the whole keyword list rather than appending to it. The input "
    // four ,, five " is trimmed item by item and the empty item is dropped, giving "four, five";
    // "x,y" becomes "x, y".
    ASSERT_TRUE(m_operation.setMetadata(path,
        { { QStringLiteral("Iptc.Application2.Keywords"), QStringLiteral("one, two, three") } }, false));
    ASSERT_TRUE(m_operation.setMetadata(path,
        { { QStringLiteral("Iptc.Application2.Keywords"), QStringLiteral(" four ,, five ") },
            { QStringLiteral("Iptc.Application2.SuppCategory"), QStringLiteral("x,y") } },
        false));
    EXPECT_EQ(m_operation.getMetadata(path)->value(QStringLiteral("Iptc.Application2.Keywords")),
        QVariant(QStringLiteral("four, five")));
    EXPECT_EQ(m_operation.getMetadata(path)->value(QStringLiteral("Iptc.Application2.SuppCategory")),
        QVariant(QStringLiteral("x, y")));

    // An empty string removes the repeated dataset entirely. The second reader confirms that no
    // keyword dataset is left.
    ASSERT_TRUE(m_operation.setMetadata(
        path, { { QStringLiteral("Iptc.Application2.Keywords"), QStringLiteral("") } }, false));
    EXPECT_FALSE(m_operation.getMetadata(path)->contains(QStringLiteral("Iptc.Application2.Keywords")));
    if (bridgetest::hasPeer()) {
        EXPECT_TRUE(bridgetest::peerValues(path, QStringLiteral("Iptc.Application2.Keywords")).empty());
    }
}

TEST_F(MetadataOperationWrite, EmptiedIptcDateErasesItAndANonDateLeavesItAlone)
{
    // The checks below read only through the second reader, so the test cannot run without it.
    if (!bridgetest::hasPeer())
        GTEST_SKIP() << "exiv2 command not installed";
    const QString path = copy(QStringLiteral("exiv2-empty.jpg"));
    ASSERT_TRUE(m_operation.setMetadata(path,
        { { QStringLiteral("Iptc.Application2.DateCreated"), QStringLiteral("2021-03-04") },
            { QStringLiteral("Iptc.Application2.TimeCreated"), QStringLiteral("05:06:07") },
            { QStringLiteral("Iptc.Application2.DigitizationDate"), QStringLiteral("2021-03-04") } },
        false));
    expectPeer(path, QStringLiteral("Iptc.Application2.DateCreated"), QStringLiteral("Date 2021-03-04"));

    // Empty strings erase the IPTC date and time. "soon" is not a date, so the earlier
    // DigitizationDate stays. "later" writes nothing, and the DigitizationTime stays absent.
    ASSERT_TRUE(m_operation.setMetadata(path,
        { { QStringLiteral("Iptc.Application2.DateCreated"), QStringLiteral("") },
            { QStringLiteral("Iptc.Application2.TimeCreated"), QStringLiteral("") },
            { QStringLiteral("Iptc.Application2.DigitizationDate"), QStringLiteral("soon") },
            { QStringLiteral("Iptc.Application2.DigitizationTime"), QStringLiteral("later") } },
        false));
    const bridgetest::PeerReport peer(path);
    EXPECT_TRUE(peer.values(QStringLiteral("Iptc.Application2.DateCreated")).empty());
    EXPECT_TRUE(peer.values(QStringLiteral("Iptc.Application2.TimeCreated")).empty());
    EXPECT_TRUE(peer.values(QStringLiteral("Iptc.Application2.DigitizationTime")).empty());
    EXPECT_EQ(peer.typeAndValue(QStringLiteral("Iptc.Application2.DigitizationDate")),
        QStringLiteral("Date 2021-03-04"));
}

TEST_F(MetadataOperationWrite, NumbersGivenAsTextAreReadAndNumbersTheTagCannotHoldAreRefused)
{
    const QString path = copy(QStringLiteral("exiv2-empty.jpg"));
    ConsoleCapture console;
    // Text is read as a number from its leading digits: " 35mm" gives 35 and "16 (off)" gives 16,
    // while "spot" reads back as 0. Values the tag's type cannot hold are refused one by one, and
    // the call still returns true.
    ASSERT_TRUE(m_operation.setMetadata(path,
        { { QStringLiteral("Exif.Photo.FNumber"), QStringLiteral("2.8") },
            { QStringLiteral("Exif.Photo.FocalLength"), QStringLiteral(" 35mm") },
            { QStringLiteral("Exif.Photo.Flash"), QStringLiteral("16 (off)") },
            { QStringLiteral("Exif.Photo.MeteringMode"), QStringLiteral("spot") },
            { QStringLiteral("Exif.Photo.ISOSpeedRatings"), QVariant::fromValue<qint64>(102400) },
            { QStringLiteral("Exif.Photo.DigitalZoomRatio"), 2147.6 },
            { QStringLiteral("Exif.GPSInfo.GPSAltitude"), std::nan("") },
            { QStringLiteral("Exif.GPSInfo.GPSLatitude"), 1e300 },
            { QStringLiteral("Exif.Image.XResolution"), -72.0 } },
        false));
    // Refusals go to the error lines, not to failures, so the write as a whole counts as clean.
    EXPECT_TRUE(console.failures().isEmpty());
    // Each refusal reads "<path>: <key> not written (<reason>)".
    const QString line = path + QStringLiteral(": %1 not written (%2)");
    const QStringList refused {
        line.arg(QStringLiteral("Exif.GPSInfo.GPSLatitude"),
            QStringLiteral("1e+300 is not a number its tag can hold")),
        line.arg(QStringLiteral("Exif.GPSInfo.GPSAltitude"),
            QStringLiteral("nan is not a number its tag can hold")),
        line.arg(QStringLiteral("Exif.Photo.ISOSpeedRatings"),
            QStringLiteral("102400 is outside what its tag holds, 0 to 65535")),
        line.arg(QStringLiteral("Exif.Image.XResolution"),
            QStringLiteral("-72 is negative and its tag holds no negative number")),
    };
    for (const QString &expected : refused)
        EXPECT_TRUE(console.errors().contains(expected)) << console.errors().join(u'\n').toStdString();
    const QVariantMap e = *m_operation.getMetadata(path);
    EXPECT_EQ(e.value(QStringLiteral("Exif.Photo.FNumber")), QVariant(2.8));
    EXPECT_EQ(e.value(QStringLiteral("Exif.Photo.FocalLength")), QVariant(35.0));
    EXPECT_EQ(e.value(QStringLiteral("Exif.Photo.Flash")), QVariant::fromValue<qint64>(16));
    // The text "spot" is stored as 0.
    EXPECT_EQ(e.value(QStringLiteral("Exif.Photo.MeteringMode")), QVariant::fromValue<qint64>(0));
    EXPECT_FALSE(e.contains(QStringLiteral("Exif.Photo.ISOSpeedRatings")));
    // 2147.6 is kept as a rational, so only closeness to a thousandth is required.
    EXPECT_NEAR(e.value(QStringLiteral("Exif.Photo.DigitalZoomRatio")).toDouble(), 2147.6, 1e-3);
    // The new first directory's resolution, as the standard asks.
    EXPECT_DOUBLE_EQ(e.value(QStringLiteral("Exif.Image.XResolution")).toDouble(), 72.0);
    EXPECT_FALSE(e.contains(QStringLiteral("Exif.GPSInfo.GPSAltitude")));
    EXPECT_FALSE(e.contains(QStringLiteral("Exif.GPSInfo.GPSLatitude")));
}

// Each map gives one key a value of the wrong kind: an integer for text, a double for an IPTC
// text, a string list for an integer.
TEST_F(MetadataOperationWrite, AValueOfTheWrongKindFailsWithoutTouchingTheFile)
{
    const QString path = copy(QStringLiteral("FurnaceCreekInn.jpg"));
    const QByteArray original = bridgetest::fileBytes(path);
    const QList<QVariantMap> wrong {
        { { QStringLiteral("Exif.Image.Artist"), QVariant::fromValue<qint64>(5) } },
        { { QStringLiteral("Iptc.Application2.City"), 1.5 } },
        { { QStringLiteral("Exif.Image.Orientation"), QVariant(QStringList { QStringLiteral("6") }) } },
    };
    for (const QVariantMap &values : wrong) {
        ConsoleCapture console;
        // Each bad map makes the whole call fail with a single generic error line, and the file
        // keeps every byte.
        EXPECT_FALSE(m_operation.setMetadata(path, values, false));
        EXPECT_EQ(console.errors(), QStringList { QStringLiteral("*** error exception ***") });
        EXPECT_EQ(bridgetest::fileBytes(path), original);
    }
    // Keys outside the written set are ignored, whatever their value.
    EXPECT_TRUE(
        m_operation.setMetadata(path, { { QStringLiteral("Exif.Image.Rating"), QVariant() } }, false));
}

TEST_F(MetadataOperationWrite, UserCommentKeepsItsTextInEitherByteOrder)
{
    // Runs on two TIFF samples. Each one is written twice, so the charset follows the text:
    // Unicode for non-ASCII and Ascii for "plain".
    for (const QString &name : { QStringLiteral("Reagan.tiff"), QStringLiteral("mini9.tif") }) {
        const QString path = copy(name);
        ASSERT_TRUE(m_operation.setMetadata(
            path, { { QStringLiteral("Exif.Photo.UserComment"), QStringLiteral("Ünïcode ✓") } }, false));
        EXPECT_EQ(m_operation.getMetadata(path)->value(QStringLiteral("Exif.Photo.UserComment")),
            QVariant(QStringLiteral("Ünïcode ✓")));
        if (bridgetest::hasPeer())
            expectPeer(path, QStringLiteral("Exif.Photo.UserComment"),
                QStringLiteral("Undefined charset=Unicode Ünïcode ✓"));
        ASSERT_TRUE(m_operation.setMetadata(
            path, { { QStringLiteral("Exif.Photo.UserComment"), QStringLiteral("plain") } }, false));
        if (bridgetest::hasPeer())
            expectPeer(path, QStringLiteral("Exif.Photo.UserComment"),
                QStringLiteral("Undefined charset=Ascii plain"));
    }
}

TEST_F(MetadataOperationWrite, GroupsTheFormatCannotHoldAreLeftOut)
{
    // WebP holds no IPTC, as the assertion confirms first.
    const QString path = copy(QStringLiteral("exiv2-bug1199.webp"));
    ASSERT_FALSE(groupsOf(path).iptc);
    ConsoleCapture console;
    // The call still succeeds. The IPTC value is dropped without an error, and the Exif value
    // beside it is written and read back.
    EXPECT_TRUE(m_operation.setMetadata(path,
        { { QStringLiteral("Iptc.Application2.City"), QStringLiteral("Nowhere") },
            { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Somebody") } },
        false));
    const QVariantMap e = *m_operation.getMetadata(path);
    EXPECT_FALSE(e.contains(QStringLiteral("Iptc.Application2.City")));
    EXPECT_EQ(e.value(QStringLiteral("Exif.Image.Artist")), QVariant(QStringLiteral("Somebody")));
}
