// SPDX-License-Identifier: GPL-3.0-or-later
#include "BridgeTestSupport.h"

#include "engine/MetadataOperation.h"
#include "engine/check/WholeFileCheck.h"
#include "support/SecondReader.h"
#include "support/TestEnvironment.h"
#include "support/TiffPages.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

using bridgetest::ConsoleCapture;

namespace {

// Every key of a full GPS position; the rich photo must hold all six.
const QStringList gpsPosition {
    QStringLiteral("Exif.GPSInfo.GPSLatitude"),
    QStringLiteral("Exif.GPSInfo.GPSLatitudeRef"),
    QStringLiteral("Exif.GPSInfo.GPSLongitude"),
    QStringLiteral("Exif.GPSInfo.GPSLongitudeRef"),
    QStringLiteral("Exif.GPSInfo.GPSAltitude"),
    QStringLiteral("Exif.GPSInfo.GPSAltitudeRef"),
};
const QString orientation = QStringLiteral("Exif.Image.Orientation");
const QString userComment = QStringLiteral("Exif.Photo.UserComment");
// What a JPEG's Exif says of the picture itself, which stays while any Exif does.
const QStringList pictureDescription {
    QStringLiteral("Exif.Image.XResolution"),
    QStringLiteral("Exif.Image.YResolution"),
    QStringLiteral("Exif.Image.ResolutionUnit"),
    QStringLiteral("Exif.Image.YCbCrPositioning"),
    QStringLiteral("Exif.Photo.ExifVersion"),
    QStringLiteral("Exif.Photo.ComponentsConfiguration"),
    QStringLiteral("Exif.Photo.FlashpixVersion"),
    QStringLiteral("Exif.Photo.ColorSpace"),
    QStringLiteral("Exif.Photo.PixelXDimension"),
    QStringLiteral("Exif.Photo.PixelYDimension"),
};

// Pointers to sub-directories, which the library writes for whatever remains.
bool isPointer(const QString &key)
{
    return key == QLatin1String("Exif.Image.ExifTag") || key == QLatin1String("Exif.Image.GPSTag");
}

// Keeps the entries whose key starts with the prefix. It leaves out the two directory pointers,
// any key containing "Offset" or "JPEGInterchangeFormat", and the maker note. An empty prefix
// keeps every other key, which the tests use to compare whole readings.
QVariantMap group(const QVariantMap &entries, const QString &prefix)
{
    QVariantMap result;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it.key().startsWith(prefix) && !isPointer(it.key()) && !it.key().contains(QLatin1String("Offset"))
            && !it.key().contains(QLatin1String("JPEGInterchangeFormat"))
            && it.key() != QLatin1String("Exif.Photo.MakerNote"))
            result.insert(it.key(), it.value());
    }
    return result;
}

// Takes the map by value and removes the listed keys from the copy; a key that is not present is
// ignored.
QVariantMap without(QVariantMap entries, const QStringList &keys)
{
    for (const QString &key : keys)
        entries.remove(key);
    return entries;
}

// Copies only the listed keys that are present, so a listed key missing from the file does not
// appear as an empty value.
QVariantMap only(const QVariantMap &entries, const QStringList &keys)
{
    QVariantMap result;
    for (const QString &key : keys) {
        if (entries.contains(key))
            result.insert(key, entries.value(key));
    }
    return result;
}

QStringList keysStartingWith(const QVariantMap &entries, const QString &prefix)
{
    // The prefix is escaped and anchored with '^', so the dots in "Exif.GPSInfo." match only
    // literal dots at the start of the key.
    return QStringList(entries.keys())
        .filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix)));
}

struct Flags
{
    // One switch per group that `clearMetadata` takes, all off by default, so a test names only
    // the groups it clears.
    bool exif = false, orientation = false, gps = false, comment = false, iptc = false, xmp = false;
};

class MetadataOperationClear : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test needs the sample files and the external exiv2 command, which writes the
        // fixture and cross-checks the results.
        REQUIRE_TEST_DATA();
        ASSERT_TRUE(bridgetest::hasPeer()) << "the exiv2 command is installed by scripts/install-deps";
    }

    // A photo with every group: full GPS, orientation, user comment, JPEG
    // comment, IPTC and XMP.
    QString richPhoto()
    {
        // Each call copies the photo under a new numbered name (photo1.jpg, photo2.jpg, …), so two
        // rich photos in one test do not overwrite each other.
        const QString path = testsupport::copyTestFile(QStringLiteral("images/FurnaceCreekInn.jpg"), m_dir,
            QStringLiteral("photo%1.jpg").arg(++m_count));
        // The external tool sets orientation 6 and an ASCII user comment, which the sample lacks.
        EXPECT_TRUE(bridgetest::peerModify(path,
            { QStringLiteral("set Exif.Image.Orientation 6"),
                QStringLiteral("set Exif.Photo.UserComment charset=Ascii A note") }));
        // A JPEG comment is added with the "mo" action, so the comment group holds both kinds of
        // comment.
        EXPECT_TRUE(bridgetest::runPeer(
            { QStringLiteral("-c"), QStringLiteral("The JPEG comment"), QStringLiteral("mo") }, path));
        return path;
    }

    // Clears with the flags; returns the entries before and after.
    std::pair<QVariantMap, QVariantMap> clear(const QString &path, Flags f)
    {
        // The file is read before clearing, so the test can compare both states. The flags go to
        // `clearMetadata` in the order exif, orientation, gps, comment, iptc, xmp, and the clear
        // must succeed without logging any failure.
        const QVariantMap before = *m_operation.getMetadata(path);
        ConsoleCapture console;
        EXPECT_TRUE(m_operation.clearMetadata(path, f.exif, f.orientation, f.gps, f.comment, f.iptc, f.xmp));
        EXPECT_TRUE(console.failures().isEmpty());
        return { before, *m_operation.getMetadata(path) };
    }

    static QString jpegComment(const QString &path)
    {
        // `-pc` prints the JPEG comment. A failed run gives an empty string, and surrounding
        // whitespace is trimmed.
        return bridgetest::runPeer({ QStringLiteral("-pc") }, path).value_or(QString()).trimmed();
    }

    QTemporaryDir m_dir;
    int m_count = 0;
    const MetadataOperation m_operation { engine::check::refusal };
};

} // namespace

TEST_F(MetadataOperationClear, TheFixtureHoldsEveryGroup)
{
    const QString path = richPhoto();
    const QVariantMap e = *m_operation.getMetadata(path);
    for (const QString &key : gpsPosition + QStringList { orientation, userComment })
        EXPECT_TRUE(e.contains(key)) << key.toStdString();
    EXPECT_FALSE(group(e, QStringLiteral("Iptc.")).isEmpty());
    EXPECT_FALSE(group(e, QStringLiteral("Xmp.")).isEmpty());
    // The external tool must report the GPS version exactly once, which the clearing tests below
    // rely on.
    EXPECT_EQ(bridgetest::PeerReport(path).values(QStringLiteral("Exif.GPSInfo.GPSVersionID")).size(), 1u);
    EXPECT_EQ(jpegComment(path), QStringLiteral("The JPEG comment"));
}

TEST_F(MetadataOperationClear, GeneralExifSparesGpsOrientationCommentAndWhatDescribesThePicture)
{
    const QString path = richPhoto();
    // With general Exif alone, what remains of the Exif must equal the old GPS keys, the picture's
    // description, the orientation and the user comment. IPTC, XMP and the JPEG comment stay as
    // they were.
    const auto [before, after] = clear(path, { .exif = true });
    QStringList kept = keysStartingWith(before, QStringLiteral("Exif.GPSInfo.")) + pictureDescription;
    kept << orientation << userComment;
    EXPECT_EQ(bridgetest::differences(group(after, QStringLiteral("Exif.")), only(before, kept)), QString());
    EXPECT_EQ(group(after, QStringLiteral("Iptc.")), group(before, QStringLiteral("Iptc.")));
    EXPECT_EQ(group(after, QStringLiteral("Xmp.")), group(before, QStringLiteral("Xmp.")));
    // The GPS directory keeps its version, so it is carried over whole rather than rebuilt from
    // the position.
    EXPECT_EQ(bridgetest::PeerReport(path).values(QStringLiteral("Exif.GPSInfo.GPSVersionID")).size(), 1u);
    EXPECT_EQ(jpegComment(path), QStringLiteral("The JPEG comment"));
}

// The position goes with its time, date, direction and version.
TEST_F(MetadataOperationClear, GpsAloneTakesTheWholeGpsDirectory)
{
    const QString path = richPhoto();
    // The whole reading must equal the old one with every `Exif.GPSInfo.` key removed, not just
    // the six position keys.
    const auto [before, after] = clear(path, { .gps = true });
    EXPECT_EQ(bridgetest::differences(group(after, QStringLiteral("")),
                  without(group(before, QStringLiteral("")),
                      keysStartingWith(before, QStringLiteral("Exif.GPSInfo.")))),
        QString());
    EXPECT_TRUE(bridgetest::PeerReport(path).values(QStringLiteral("Exif.GPSInfo.GPSVersionID")).empty());
}

TEST_F(MetadataOperationClear, OrientationAloneTakesOnlyTheOrientation)
{
    const QString path = richPhoto();
    // Only the orientation key may go; every other key in every group keeps its value.
    const auto [before, after] = clear(path, { .orientation = true });
    EXPECT_EQ(bridgetest::differences(group(after, QStringLiteral("")),
                  without(group(before, QStringLiteral("")), { orientation })),
        QString());
}

TEST_F(MetadataOperationClear, CommentAloneTakesTheUserCommentAndTheJpegComment)
{
    const QString path = richPhoto();
    // The comment flag takes both the Exif user comment and the JPEG comment, and nothing else.
    const auto [before, after] = clear(path, { .comment = true });
    EXPECT_EQ(bridgetest::differences(group(after, QStringLiteral("")),
                  without(group(before, QStringLiteral("")), { userComment })),
        QString());
    EXPECT_EQ(jpegComment(path), QString());
}

TEST_F(MetadataOperationClear, IptcOrXmpAloneLeaveTheOtherGroups)
{
    const QString iptcPath = richPhoto();
    // Clearing IPTC alone empties IPTC and leaves Exif and XMP equal to before.
    const auto [iptcBefore, iptcAfter] = clear(iptcPath, { .iptc = true });
    EXPECT_TRUE(group(iptcAfter, QStringLiteral("Iptc.")).isEmpty());
    EXPECT_EQ(group(iptcAfter, QStringLiteral("Exif.")), group(iptcBefore, QStringLiteral("Exif.")));
    EXPECT_EQ(group(iptcAfter, QStringLiteral("Xmp.")), group(iptcBefore, QStringLiteral("Xmp.")));

    const QString xmpPath = richPhoto();
    // Clearing XMP alone empties XMP, leaves Exif and IPTC, and keeps the JPEG comment.
    const auto [xmpBefore, xmpAfter] = clear(xmpPath, { .xmp = true });
    EXPECT_TRUE(group(xmpAfter, QStringLiteral("Xmp.")).isEmpty());
    EXPECT_EQ(group(xmpAfter, QStringLiteral("Exif.")), group(xmpBefore, QStringLiteral("Exif.")));
    EXPECT_EQ(group(xmpAfter, QStringLiteral("Iptc.")), group(xmpBefore, QStringLiteral("Iptc.")));
    EXPECT_EQ(jpegComment(xmpPath), QStringLiteral("The JPEG comment"));
}

TEST_F(MetadataOperationClear, ExifSidesTogether)
{
    const QString path = richPhoto();
    // With exif, orientation and gps together, only the picture's description and the user comment
    // remain in the Exif, and the JPEG comment stays.
    const auto [before, after] = clear(path, { .exif = true, .orientation = true, .gps = true });
    EXPECT_EQ(bridgetest::differences(group(after, QStringLiteral("Exif.")),
                  only(before, QStringList(pictureDescription) << userComment)),
        QString());
    EXPECT_EQ(jpegComment(path), QStringLiteral("The JPEG comment"));

    const QString all = richPhoto();
    // Adding the comment flag leaves no Exif key at all. The external tool then finds no Exif
    // pointer, while IPTC stays equal to before.
    const auto [allBefore, allAfter]
        = clear(all, { .exif = true, .orientation = true, .gps = true, .comment = true });
    EXPECT_TRUE(bridgetest::PeerReport(all).values(QStringLiteral("Exif.Image.ExifTag")).empty());
    for (const QString &key : allAfter.keys())
        EXPECT_FALSE(key.startsWith(QLatin1String("Exif."))) << key.toStdString();
    EXPECT_EQ(group(allAfter, QStringLiteral("Iptc.")), group(allBefore, QStringLiteral("Iptc.")));
    EXPECT_EQ(jpegComment(all), QString());
}

TEST_F(MetadataOperationClear, NoFlagRewritesTheFileUnchanged)
{
    const QString path = richPhoto();
    // With no flags the clear still succeeds, and every compared key and the JPEG comment stay as
    // they were.
    const auto [before, after] = clear(path, {});
    EXPECT_EQ(bridgetest::differences(group(after, QStringLiteral("")), group(before, QStringLiteral(""))),
        QString());
    EXPECT_EQ(jpegComment(path), QStringLiteral("The JPEG comment"));
}

TEST_F(MetadataOperationClear, ClearingATiffKeepsItsPicture)
{
    // Both TIFF samples must show the same pixels after every group is cleared, and again after an
    // artist is written to the cleared file.
    for (const QString &name : { QStringLiteral("Reagan.tiff"), QStringLiteral("ReaganLargeTiff.tiff") }) {
        const QString path = testsupport::copyTestFile(QStringLiteral("images/") + name, m_dir);
        const QImage before = bridgetest::pixels(path);
        ASSERT_FALSE(before.isNull());
        ASSERT_TRUE(m_operation.clearMetadata(path, true, true, true, true, true, true));
        EXPECT_EQ(bridgetest::pixels(path), before) << name.toStdString();
        ASSERT_TRUE(m_operation.setMetadata(
            path, { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Back") } }, true));
        EXPECT_EQ(bridgetest::pixels(path), before) << name.toStdString();
    }
}

// Each page gives its own artist and names, as a scanner saves them: a
// clean of the Exif takes them from every page the library reads, and says
// a page after the fourth keeps its own.
TEST_F(MetadataOperationClear, EachCleanOfADocumentKeepsItsPagesAndTheirOwnOrientation)
{
    // Six coloured pages, so pages at index 4 and 5 lie beyond the fourth.
    const QList<QColor> colours { Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta };
    // Three cleans are tried: orientation alone, Exif alone, and every group.
    const Flags cleans[] = { { .orientation = true }, { .exif = true },
        { .exif = true, .orientation = true, .gps = true, .comment = true, .iptc = true, .xmp = true } };
    for (const Flags &f : cleans) {
        const QString path = m_dir.filePath(QStringLiteral("document%1.tif").arg(++m_count));
        ASSERT_TRUE(testsupport::writePages(path, colours, false, "Old Name"));
        const QList<QByteArray> pages = testsupport::pagesOf(path);
        Shortfalls kept;
        ConsoleCapture console;
        ASSERT_TRUE(m_operation.clearMetadata(
            path, f.exif, f.orientation, f.gps, f.comment, f.iptc, f.xmp, {}, &kept))
            << qPrintable(console.failures().join(u'\n'));
        // The encoded pages must be byte for byte the same after any clean.
        EXPECT_EQ(testsupport::pagesOf(path), pages);
        const QVariantMap after = *m_operation.getMetadata(path);
        // The second directory is the second page, not a thumbnail: its
        // orientation is its own, and the clean says it stays.
        EXPECT_EQ(after.contains(orientation), !f.orientation);
        // The second directory's orientation survives every clean, including the one that clears
        // orientation.
        EXPECT_TRUE(after.contains(QStringLiteral("Exif.Thumbnail.Orientation")));
        const Shortfall pagesTurn { Shortfall::Kind::Kept, QStringLiteral("orientation"),
            QStringLiteral("each further page of the document keeps its own orientation") };
        // The Kept shortfall for orientation is reported exactly when orientation is cleaned.
        EXPECT_EQ(kept.contains(pagesTurn), f.orientation);
        const secondreader::Reading read = secondreader::read(path);
        // Pages 0 to 3 lose their artist and names when Exif is cleaned; pages 4 and 5 always keep
        // them. With Exif not cleaned, every page keeps them.
        for (int page = 0; page < colours.size(); ++page) {
            for (const char *tag : { "Artist", "DocumentName", "PageName", "HostComputer" }) {
                const QString key = QStringLiteral("EXIF:IFD%1:%2").arg(page).arg(QLatin1String(tag));
                EXPECT_EQ(read.has(key), !f.exif || page >= 4) << qPrintable(key);
            }
        }
        const Shortfall laterPages { Shortfall::Kind::Kept, QStringLiteral("exif"),
            QStringLiteral("a page after the fourth keeps its own description, names, camera, dates, "
                           "artist and copyright, which stay as they were") };
        // The shortfall for later pages is reported exactly when Exif is cleaned.
        EXPECT_EQ(kept.contains(laterPages), f.exif);
    }
}

// Each page of a document holds its own artist and IPTC. A write of the
// first page's brings each further page's artist and IPTC in step where it
// held the same, with the digest that summed it; a clean of the IPTC takes
// every page's.
TEST_F(MetadataOperationClear, EachPageOfADocumentFollowsTheFirstOrIsListed)
{
    const QByteArray city = QByteArray("\x1c\x02\x5a\x00\x05", 5) + "Paris";
    // A digest of the IPTC, summed without the zeros that pad it.
    const QByteArray digest = QByteArray("8BIM\x04\x25\0\0\0\0\0\x10", 12)
        + QCryptographicHash::hash(city, QCryptographicHash::Md5);
    const QString path = m_dir.filePath(QStringLiteral("pages.tif"));
    // Every page is written with the same artist, IPTC block and digest, so each further page
    // matches the first.
    ASSERT_TRUE(
        testsupport::writePages(path, { Qt::red, Qt::green, Qt::blue }, false, "Old Name", city, digest));
    const secondreader::Reading before = secondreader::read(path);
    Shortfalls listed;
    // Writing the first page's artist and city must bring every further page along. An empty
    // shortfall list means no page was left behind.
    ASSERT_TRUE(m_operation.setMetadata(path,
        { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("New Name") },
            { QStringLiteral("Iptc.Application2.City"), QStringLiteral("Lyon") } },
        false, {}, &listed))
        << qPrintable(MetadataOperation::lastFailure());
    EXPECT_EQ(listed, Shortfalls());
    const secondreader::Reading written = secondreader::read(path);
    // All three directories must show the new artist.
    for (const char *artist : { "EXIF:IFD0:Artist", "EXIF:IFD1:Artist", "EXIF:IFD2:Artist" })
        EXPECT_EQ(written.value(QLatin1String(artist)).toString(), QStringLiteral("New Name")) << artist;
    // The second and third pages' IPTC must follow the first.
    EXPECT_EQ(written.value(QStringLiteral("IPTC:IPTC2:City")).toString(), QStringLiteral("Lyon"));
    EXPECT_EQ(written.value(QStringLiteral("IPTC:IPTC3:City")).toString(), QStringLiteral("Lyon"));
    // The write may add no warning from the second reader that the original file did not already
    // raise.
    for (const QString &warning : written.warnings)
        EXPECT_TRUE(before.warnings.contains(warning)) << qPrintable(warning);
    // Clearing IPTC alone must remove the city from every page and report no shortfall.
    ASSERT_TRUE(m_operation.clearMetadata(path, false, false, false, false, true, false, {}, &listed))
        << qPrintable(MetadataOperation::lastFailure());
    EXPECT_TRUE(listed.isEmpty());
    const secondreader::Reading cleaned = secondreader::read(path);
    for (const char *copy : { "IPTC:City", "IPTC:IPTC2:City", "IPTC:IPTC3:City" })
        EXPECT_FALSE(cleaned.has(QLatin1String(copy))) << copy;
}

TEST_F(MetadataOperationClear, AGroupTheFormatCannotHoldIsPassedOver)
{
    // A WebP sample with an IPTC clear: the clear still succeeds without logged failures, and the
    // whole reading stays unchanged.
    const QString path = testsupport::copyTestFile(QStringLiteral("images/exiv2-bug1199.webp"), m_dir);
    const auto [before, after] = clear(path, { .iptc = true });
    EXPECT_EQ(bridgetest::differences(group(after, QStringLiteral("")), group(before, QStringLiteral(""))),
        QString());
}
