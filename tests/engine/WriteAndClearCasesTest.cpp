// SPDX-License-Identifier: GPL-3.0-or-later
// One small case for each way a write or a clear could lose or corrupt what
// the user did not ask to change, or report success for what it did not do,
// read back with exiftool beside our own reading.

#include "BridgeTestSupport.h"
#include "support/QtPrinters.h"
#include "support/SecondReader.h"

#include "engine/Metadata.h"
#include "engine/MetadataOperation.h"
#include "engine/check/WholeFileCheck.h"
#include "engine/formats/png/PngExif.h"
#include "engine/formats/png/PngTextCopies.h"
#include "support/CameraSamples.h"
#include "support/PinnedDates.h"
#include "support/TestEnvironment.h"
#include "support/TiffPages.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QProcess>
#include <QtEndian>

#include <exiv2/exiv2.hpp>

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <array>
#include <cerrno>
#include <functional>

using bridgetest::ConsoleCapture;
using secondreader::Reading;

namespace {

class WriteAndClearCases : public PinnedDates
{
protected:
    void SetUp() override
    {
        PinnedDates::SetUp();
        REQUIRE_TEST_DATA();
        ASSERT_TRUE(secondreader::hasExiftool() && bridgetest::hasPeer())
            << "exiftool and the exiv2 command are installed by scripts/install-deps";
    }

    QString copy(const QString &name, const QString &newName = QString())
    {
        return testsupport::copyTestFile(QStringLiteral("images/") + name, m_dir, newName);
    }

    // The DNG sample, with the picture data it leaves out.
    QString wholeDng()
    {
        const QString dng = copy(QStringLiteral("IMG_1361.dng"));
        EXPECT_TRUE(camerasamples::wholeDng(dng));
        return dng;
    }

    // Writes through the bridge; the console lines it printed. What it did
    // not do goes to *shortfalls.
    QStringList write(
        const QString &path, const QVariantMap &values, bool empty = false, Shortfalls *shortfalls = nullptr)
    {
        ConsoleCapture console;
        EXPECT_TRUE(m_bridge.setMetadata(path, values, empty, {}, shortfalls))
            << console.errors().join(u'\n').toStdString();
        return console.errors();
    }
    QStringList clear(const QString &path, bool exif, bool orientation, bool gps, bool comment, bool iptc,
        bool xmp, Shortfalls *shortfalls = nullptr)
    {
        ConsoleCapture console;
        EXPECT_TRUE(m_bridge.clearMetadata(path, exif, orientation, gps, comment, iptc, xmp, {}, shortfalls))
            << console.errors().join(u'\n').toStdString();
        return console.errors();
    }

    QTemporaryDir m_dir;
    const MetadataOperation m_bridge { engine::check::refusal };
};

// Sets Exif datums with the library itself, for what the peer's command
// line cannot make.
void setExif(const QString &path, const std::vector<std::pair<const char *, const char *>> &typedValues)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifData &exif = image->exifData();
    for (const auto &[key, value] : typedValues) {
        const QString text = QString::fromLatin1(value);
        const Exiv2::Value::AutoPtr v
            = Exiv2::Value::create(Exiv2::TypeInfo::typeId(text.section(u' ', 0, 0).toStdString()));
        v->read(text.section(u' ', 1).toStdString());
        exif[key].setValue(v.get());
    }
    image->writeMetadata();
}

// A JPEG segment holding an XMP packet.
QByteArray xmpSegment(const QByteArray &packet)
{
    const QByteArray payload = QByteArray("http://ns.adobe.com/xap/1.0/", 29) + packet;
    const int length = int(payload.size()) + 2;
    return QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + payload;
}

QStringList keysOf(const Reading &reading, const QString &prefix)
{
    return QStringList(reading.tags.keys())
        .filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix)));
}

} // namespace

// A DNG keeps its DNG tags and sub-images, a GeoTIFF its georeferencing;
// the photograph's metadata goes.
TEST_F(WriteAndClearCases, ClearingExifKeepsWhatTiffBasedPicturesNeed)
{
    const QString dng = wholeDng();
    const Reading dngBefore = secondreader::read(dng);
    const QStringList console = clear(dng, true, true, true, true, true, true);
    EXPECT_EQ(console.filter(QStringLiteral("make, model and maker note stay")).size(), 1);
    const Reading dngAfter = secondreader::read(dng);
    for (const char *key : { "EXIF:IFD0:DNGVersion", "EXIF:IFD0:UniqueCameraModel", "EXIF:IFD0:ColorMatrix1",
             "EXIF:IFD0:ColorMatrix2", "EXIF:IFD0:AsShotNeutral", "EXIF:IFD0:Make", "EXIF:SubIFD:BlackLevel",
             "EXIF:SubIFD:WhiteLevel", "EXIF:SubIFD:TileWidth", "EXIF:SubIFD:ImageWidth",
             "EXIF:SubIFD1:SemanticName" }) {
        ASSERT_TRUE(dngBefore.has(QLatin1String(key))) << key;
        EXPECT_EQ(dngAfter.value(QLatin1String(key)), dngBefore.value(QLatin1String(key))) << key;
    }
    EXPECT_EQ(
        keysOf(dngAfter, QStringLiteral("MakerNotes:")), keysOf(dngBefore, QStringLiteral("MakerNotes:")));
    for (const char *key :
        { "EXIF:IFD0:Software", "EXIF:ExifIFD:DateTimeOriginal", "EXIF:ExifIFD:LensModel" }) {
        ASSERT_TRUE(dngBefore.has(QLatin1String(key))) << key;
        EXPECT_FALSE(dngAfter.has(QLatin1String(key))) << key;
    }

    const QString geoTiff = copy(QStringLiteral("Reagan.tiff"), QStringLiteral("geo.tif"));
    setExif(geoTiff,
        { { "Exif.Image.0x830e", "Double 0.001 0.001 0" }, { "Exif.Image.0x8482", "Double 0 0 0 8.5 47.3 0" },
            { "Exif.Image.0x87af", "Short 1 1 0 3 1024 0 1 2 1025 0 1 1 2048 0 1 4326" } });
    const Reading geoBefore = secondreader::read(geoTiff);
    ASSERT_EQ(geoBefore.value(QStringLiteral("GeoTiff:GeographicType")).toInt(), 4326);
    clear(geoTiff, true, true, true, true, true, true);
    const Reading geoAfter = secondreader::read(geoTiff);
    for (const QString &key : keysOf(geoBefore, QStringLiteral("GeoTiff:"))
            + QStringList {
                QStringLiteral("EXIF:IFD0:PixelScale"), QStringLiteral("EXIF:IFD0:ModelTiePoint") })
        EXPECT_EQ(geoAfter.value(key), geoBefore.value(key)) << key.toStdString();
    EXPECT_FALSE(geoAfter.has(QStringLiteral("EXIF:IFD0:Artist")));
    EXPECT_EQ(bridgetest::pixels(geoTiff), bridgetest::pixels(copy(QStringLiteral("Reagan.tiff"))));
}

// Kept byte for byte by writes and clears that leave XMP alone; a write of
// XMP values is refused rather than replace what cannot be read.
TEST_F(WriteAndClearCases, AnXmpPacketTheLibraryCannotParseStaysAsItIs)
{
    const QString path = copy(QStringLiteral("FurnaceCreekInn.jpg"), QStringLiteral("broken.jpg"));
    const QByteArray broken = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                              "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                              "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>open"
                              "</rdf:Description></rdf:RDF></x:xmpmeta>";
    {
        // In place of the file's own packet.
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        image->clearXmpPacket();
        image->writeMetadata();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        bytes.insert(2, xmpSegment(broken));
        file.resize(0);
        file.write(bytes);
    }
    EXPECT_TRUE(bridgetest::fileBytes(path).contains(broken));

    write(path, { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada") } });
    clear(path, false, false, true, true, true, false);
    EXPECT_TRUE(bridgetest::fileBytes(path).contains(broken));
    const QStringList console = write(path, { { QStringLiteral("Xmp.aux.Lens"), QStringLiteral("50mm") } });
    EXPECT_EQ(console.filter(QStringLiteral("Xmp.aux.Lens not written")).size(), 1)
        << console.join(u'\n').toStdString();
    EXPECT_TRUE(bridgetest::fileBytes(path).contains(broken));
    EXPECT_EQ(m_bridge.getMetadata(path)->value(QStringLiteral("Exif.Image.Artist")),
        QVariant(QStringLiteral("Ada")));
}

// Written text that is not ASCII declares UTF-8, and the texts already
// there read the same before and after; text that is not UTF-8 reads as
// Latin-1.
TEST_F(WriteAndClearCases, IptcTextDeclaresItsCharacterSet)
{
    const QString path = copy(QStringLiteral("table.jpg"));
    EXPECT_EQ(m_bridge.getMetadata(path)->value(QStringLiteral("Iptc.Application2.Copyright")),
        QVariant(QStringLiteral("© 2004 Nobody")));
    ASSERT_FALSE(secondreader::read(path).has(QStringLiteral("IPTC:CodedCharacterSet")));

    write(path, { { QStringLiteral("Iptc.Application2.City"), QStringLiteral("Zoë") } });
    const Reading peer = secondreader::read(path);
    EXPECT_EQ(peer.value(QStringLiteral("IPTC:CodedCharacterSet")).toString(), QStringLiteral("\x1b%G"));
    EXPECT_EQ(peer.value(QStringLiteral("IPTC:City")).toString(), QStringLiteral("Zoë"));
    EXPECT_EQ(peer.value(QStringLiteral("IPTC:CopyrightNotice")).toString(), QStringLiteral("© 2004 Nobody"));
    const QVariantMap ours = *m_bridge.getMetadata(path);
    EXPECT_EQ(ours.value(QStringLiteral("Iptc.Application2.City")), QVariant(QStringLiteral("Zoë")));
    EXPECT_EQ(
        ours.value(QStringLiteral("Iptc.Application2.Copyright")), QVariant(QStringLiteral("© 2004 Nobody")));
}

// By-lines, writers and keywords are lists; an item with a comma is quoted.
TEST_F(WriteAndClearCases, RepeatableDatasetsReadAndWriteEveryItem)
{
    const QString path = copy(QStringLiteral("exiv2-empty.jpg"));
    ASSERT_TRUE(bridgetest::peerModify(path,
        { QStringLiteral("add Iptc.Application2.Byline Ada"),
            QStringLiteral("add Iptc.Application2.Byline Bob"),
            QStringLiteral("add Iptc.Application2.Keywords Smith, John"),
            QStringLiteral("add Iptc.Application2.Keywords Alps") }));
    QVariantMap ours = *m_bridge.getMetadata(path);
    EXPECT_EQ(ours.value(QStringLiteral("Iptc.Application2.Byline")), QVariant(QStringLiteral("Ada, Bob")));
    EXPECT_EQ(ours.value(QStringLiteral("Iptc.Application2.Keywords")),
        QVariant(QStringLiteral("\"Smith, John\", Alps")));

    // What was read goes back unchanged; an edited list replaces every item.
    write(path,
        { { QStringLiteral("Iptc.Application2.Keywords"),
              ours.value(QStringLiteral("Iptc.Application2.Keywords")) },
            { QStringLiteral("Iptc.Application2.Byline"), QStringLiteral("Ada, \"Carla \"\"C\"\" Diaz\"") },
            { QStringLiteral("Iptc.Application2.Writer"), QStringLiteral("Eve, Finn") } });
    const Reading peer = secondreader::read(path);
    EXPECT_EQ(peer.value(QStringLiteral("IPTC:Keywords")),
        QJsonValue(QJsonArray { QStringLiteral("Smith, John"), QStringLiteral("Alps") }));
    EXPECT_EQ(peer.value(QStringLiteral("IPTC:By-line")),
        QJsonValue(QJsonArray { QStringLiteral("Ada"), QStringLiteral("Carla \"C\" Diaz") }));
    EXPECT_EQ(peer.value(QStringLiteral("IPTC:Writer-Editor")),
        QJsonValue(QJsonArray { QStringLiteral("Eve"), QStringLiteral("Finn") }));
    ours = *m_bridge.getMetadata(path);
    EXPECT_EQ(ours.value(QStringLiteral("Iptc.Application2.Keywords")),
        QVariant(QStringLiteral("\"Smith, John\", Alps")));
    EXPECT_EQ(ours.value(QStringLiteral("Iptc.Application2.Byline")),
        QVariant(QStringLiteral("Ada, \"Carla \"\"C\"\" Diaz\"")));
}

// A position to the hundredth of a second; a new Exif or GPS directory gets
// its version, a new JPEG directory what the standard requires, so the
// second reader finds nothing to warn of.
TEST_F(WriteAndClearCases, NewDirectoriesAndPositionsFollowTheStandard)
{
    const QString path = copy(QStringLiteral("exiv2-empty.jpg"));
    ASSERT_TRUE(secondreader::read(path).warnings.isEmpty());
    const QStringList console = write(path,
        { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada") },
            { QStringLiteral("Exif.Photo.ISOSpeedRatings"), QVariant::fromValue<qint64>(200) },
            { QStringLiteral("Exif.GPSInfo.GPSLatitude"), 48.8584 },
            { QStringLiteral("Exif.GPSInfo.GPSLatitudeRef"), QStringLiteral("N") },
            { QStringLiteral("Exif.Image.Compression"), QVariant::fromValue<qint64>(6) },
            { QStringLiteral("Exif.Image.PrimaryChromaticities"), 0.64 } });
    EXPECT_EQ(console.filter(QStringLiteral("Exif.Image.Compression not written")).size(), 1);
    EXPECT_EQ(console.filter(QStringLiteral("Exif.Image.PrimaryChromaticities not written")).size(), 1);
    const Reading peer = secondreader::read(path);
    EXPECT_EQ(peer.warnings, QStringList());
    EXPECT_EQ(peer.value(QStringLiteral("EXIF:ExifIFD:ExifVersion")).toString(), QStringLiteral("0232"));
    EXPECT_EQ(peer.value(QStringLiteral("EXIF:GPS:GPSVersionID")).toString(), QStringLiteral("2 3 0 0"));
    EXPECT_NEAR(peer.value(QStringLiteral("EXIF:GPS:GPSLatitude")).toDouble(), 48.8584, 1e-7);
    EXPECT_FALSE(peer.has(QStringLiteral("EXIF:IFD0:Compression")));
    EXPECT_EQ(bridgetest::PeerReport(path).typeAndValue(QStringLiteral("Exif.GPSInfo.GPSLatitude")),
        QStringLiteral("Rational 48/1 51/1 3024/100"));

    // A date alone still makes the first directory the standard asks for.
    const QString dateOnly = copy(QStringLiteral("exiv2-empty.jpg"), QStringLiteral("date-only.jpg"));
    write(dateOnly,
        { { QStringLiteral("Exif.Photo.DateTimeOriginal"), QStringLiteral("2019:07:14 09:30:05") } });
    const Reading dated = secondreader::read(dateOnly);
    EXPECT_EQ(dated.warnings, QStringList());
    EXPECT_EQ(dated.value(QStringLiteral("EXIF:IFD0:YCbCrPositioning")).toInt(), 1);

    // Its resolution is the one the JFIF header gives, not one made up.
    const QString dense = copy(QStringLiteral("exiv2-empty.jpg"), QStringLiteral("dense.jpg"));
    ASSERT_TRUE(secondreader::make({ QStringLiteral("-overwrite_original"),
        QStringLiteral("-JFIF:XResolution=144"), QStringLiteral("-JFIF:YResolution=180"), dense }));
    write(dense, { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada") } });
    const Reading resolution = secondreader::read(dense);
    EXPECT_EQ(resolution.value(QStringLiteral("EXIF:IFD0:XResolution")).toInt(), 144);
    EXPECT_EQ(resolution.value(QStringLiteral("EXIF:IFD0:YResolution")).toInt(), 180);
    EXPECT_EQ(resolution.value(QStringLiteral("EXIF:IFD0:ResolutionUnit")).toInt(), 2);

    // An Exif 2.3 tag raises an older Exif version to its own.
    setExif(path, { { "Exif.Photo.ExifVersion", "Undefined 48 50 49 48" } });
    write(path, { { QStringLiteral("Exif.Photo.LensModel"), QStringLiteral("50mm") } });
    const Reading raised = secondreader::read(path);
    EXPECT_EQ(raised.value(QStringLiteral("EXIF:ExifIFD:ExifVersion")).toString(), QStringLiteral("0230"));
    EXPECT_EQ(raised.warnings, QStringList());
    // So is one a thermal camera stored as text, four letters without
    // their ending zero: the photo is written, not left.
    const QString flir = testsupport::copyTestFile(QStringLiteral("cameras/FLIR.jpg"), m_dir, QString());
    write(flir, { { QStringLiteral("Exif.Photo.LensModel"), QStringLiteral("35mm") } });
    const Reading fromText = secondreader::read(flir);
    EXPECT_EQ(fromText.value(QStringLiteral("EXIF:ExifIFD:LensModel")).toString(), QStringLiteral("35mm"));
    EXPECT_EQ(fromText.value(QStringLiteral("EXIF:ExifIFD:ExifVersion")).toString(), QStringLiteral("0230"));

    // Where the tag holds its six values, the first is the one edited.
    setExif(path,
        { { "Exif.Image.PrimaryChromaticities", "Rational 64/100 33/100 30/100 60/100 15/100 6/100" } });
    write(path, { { QStringLiteral("Exif.Image.PrimaryChromaticities"), 0.7 } });
    EXPECT_EQ(secondreader::read(path).value(QStringLiteral("EXIF:IFD0:PrimaryChromaticities")).toString(),
        QStringLiteral("0.7 0.33 0.3 0.6 0.15 0.06"));
}

// A new make or model would take the maker note out of readers' reach (its
// layout and meaning follow them): both are refused, the rest is written,
// and the note reads whole after more edits.
TEST_F(WriteAndClearCases, TheMakerNoteStaysReadable)
{
    const QString path = copy(QStringLiteral("exiv2-canon-eos-20d.jpg"));
    const QStringList canon = keysOf(secondreader::read(path), QStringLiteral("MakerNotes:Canon"));
    ASSERT_GT(canon.size(), 50);
    const QStringList console = write(path,
        { { QStringLiteral("Exif.Image.Make"), QStringLiteral("Other") },
            { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada") } });
    EXPECT_EQ(console.filter(QStringLiteral("Exif.Image.Make not written")).size(), 1);
    EXPECT_EQ(write(path, { { QStringLiteral("Exif.Image.Model"), QVariant() } })
                  .filter(QStringLiteral("Exif.Image.Model not written"))
                  .size(),
        1);
    write(path, { { QStringLiteral("Exif.Photo.ISOSpeedRatings"), QVariant::fromValue<qint64>(800) } });
    const Reading peer = secondreader::read(path);
    EXPECT_EQ(peer.value(QStringLiteral("EXIF:IFD0:Make")).toString(), QStringLiteral("Canon"));
    EXPECT_EQ(peer.value(QStringLiteral("EXIF:IFD0:Artist")).toString(), QStringLiteral("Ada"));
    EXPECT_EQ(keysOf(peer, QStringLiteral("MakerNotes:Canon")), canon);
    // The same make is no change.
    EXPECT_TRUE(write(path, { { QStringLiteral("Exif.Image.Make"), QStringLiteral("Canon") } }).isEmpty());
}

// An Exif that is a TIFF header and an empty first directory holds
// nothing: a write fills it, a clean finds nothing to take; one cut short
// within that directory is damaged, and stays as it was.
TEST_F(WriteAndClearCases, AnEmptyExifHoldsNothingAndOneCutShortIsDamaged)
{
    const QString picture = testsupport::testDataDir() + QStringLiteral("/cameras/Writer.jpg");
    const QString empty = m_dir.filePath(QStringLiteral("empty.jpg"));
    ASSERT_TRUE(camerasamples::emptyExif(picture, empty, false));
    const QByteArray before = bridgetest::fileBytes(empty);
    clear(empty, true, true, true, true, true, true);
    EXPECT_EQ(bridgetest::fileBytes(empty), before);
    write(empty, { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada") } });
    EXPECT_EQ(secondreader::read(empty).value(QStringLiteral("EXIF:IFD0:Artist")).toString(),
        QStringLiteral("Ada"));

    const QString cut = m_dir.filePath(QStringLiteral("cut.jpg"));
    ASSERT_TRUE(camerasamples::emptyExif(picture, cut, false, true));
    const QByteArray cutBefore = bridgetest::fileBytes(cut);
    ConsoleCapture console;
    EXPECT_FALSE(m_bridge.setMetadata(
        cut, QVariantMap { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada") } }, false));
    EXPECT_TRUE(MetadataOperation::lastFailure().startsWith(QStringLiteral("the file is damaged")))
        << qPrintable(MetadataOperation::lastFailure());
    EXPECT_EQ(bridgetest::fileBytes(cut), cutBefore);
}

// A PNG's Exif text whose stated length is a few bytes short of what it
// holds, or a few bytes long, is read whole, as other readers take it: its
// make, which a short count left out, stays, the XMP and the IPTC beside
// it are read, and the write changes only what it names. One stated far
// short is damaged, and stays as it was.
TEST_F(WriteAndClearCases, AnExifTextStatedAFewBytesShortIsReadWhole)
{
    const QString png = testsupport::testDataDir() + QStringLiteral("/images/1343_empty.png");
    const QString reagan = testsupport::testDataDir() + QStringLiteral("/images/ReaganSmallPng.png");
    struct Row
    {
        const char *what;
        std::function<bool(const QString &)> made;
        const char *make;
    };
    const std::vector<Row> rows {
        { "a phone's text stated short",
            [&](const QString &path) { return camerasamples::phonePngWithExifText(png, path, 7); },
            "Google" },
        { "a phone's text stated long",
            [&](const QString &path) { return camerasamples::phonePngWithExifText(png, path, -7); },
            "Google" },
        { "a converter's text stated long",
            [&](const QString &path) { return camerasamples::pngWithExifTextMisstated(reagan, path, 7); },
            "NIKON CORPORATION" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QString few = m_dir.filePath(QString::fromLatin1(row.what) + QStringLiteral(".png"));
        ASSERT_TRUE(row.made(few));
        const std::optional<QVariantMap> read = m_bridge.getMetadata(few);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->value(QStringLiteral("Exif.Image.Make")), QVariant(QString::fromLatin1(row.make)));
        const Reading before = secondreader::read(few);
        // exiftool reads the text's bytes, and says its length is wrong.
        EXPECT_EQ(before.warnings.filter(QStringLiteral("wrong size")).size(), 1)
            << qPrintable(before.warnings.join(u'\n'));
        write(few, { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada") } });
        const Reading written = secondreader::read(few);
        EXPECT_EQ(written.value(QStringLiteral("EXIF:IFD0:Make")).toString(), QString::fromLatin1(row.make));
        EXPECT_EQ(written.value(QStringLiteral("EXIF:IFD0:Artist")).toString(), QStringLiteral("Ada"));
        for (const QString &tag : { QStringLiteral("EXIF:IFD0:Model"),
                 QStringLiteral("EXIF:IFD0:Orientation"), QStringLiteral("EXIF:IFD0:ModifyDate"),
                 QStringLiteral("EXIF:ExifIFD:DateTimeOriginal"), QStringLiteral("XMP:XMP-dc:Title"),
                 QStringLiteral("IPTC:City"), QStringLiteral("PNG:PNG:Comment") })
            EXPECT_EQ(written.value(tag), before.value(tag)) << qPrintable(tag);
        EXPECT_EQ(written.warnings, QStringList());
    }

    const QString far = m_dir.filePath(QStringLiteral("far.png"));
    ASSERT_TRUE(camerasamples::phonePngWithExifText(png, far, 90));
    const QByteArray before = bridgetest::fileBytes(far);
    ConsoleCapture console;
    EXPECT_FALSE(m_bridge.setMetadata(
        far, QVariantMap { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada") } }, false));
    EXPECT_TRUE(MetadataOperation::lastFailure().startsWith(QStringLiteral("the file is damaged")))
        << qPrintable(MetadataOperation::lastFailure());
    EXPECT_EQ(bridgetest::fileBytes(far), before);
}

// A PNG whose Exif a converter kept in a text and another program added
// again in an eXIf chunk, each copy with values of its own, which readers
// show both: a write brings the values it names in step in each copy and
// leaves every other value of each, a clean of the orientation takes it
// where it stands, a clean of the IPTC leaves both byte for byte, and a
// clean of the Exif, or of everything, takes both; nothing is left to list.
// Another program's "Description" text, which gives the description with
// its line break as a full stop, follows the description as the Exif's
// copies do.
TEST_F(WriteAndClearCases, APngsExifInATextAndInAChunkFollowsInBoth)
{
    const QString two = m_dir.filePath(QStringLiteral("two.png"));
    const QString sample = testsupport::testDataDir() + QStringLiteral("/images/ReaganSmallPng.png");
    // The description as the sample's Exif gives it, its line break a full
    // stop, in Latin-1 as a plain text holds it.
    const QByteArray description = secondreader::read(sample)
                                       .value(QStringLiteral("EXIF:IFD0:ImageDescription"))
                                       .toString()
                                       .trimmed()
                                       .replace(u'\n', u'.')
                                       .toLatin1();
    ASSERT_FALSE(description.isEmpty());
    ASSERT_TRUE(camerasamples::pngWithExifChunk(sample, two, description));
    // The Exif's values as exiftool lists them, copy after copy, but for
    // the thumbnail's offset, which a move of it changes.
    const auto exifLines = [](const QString &path) {
        QProcess exiftool;
        exiftool.start(QStringLiteral("exiftool"),
            { QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-s"), QStringLiteral("-n"),
                QStringLiteral("-EXIF:all"), QStringLiteral("-PNG:Description"), QStringLiteral("-Warning"),
                path });
        exiftool.waitForFinished(60000);
        QStringList lines
            = QString::fromUtf8(exiftool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString &line) { return line.contains(QStringLiteral("ThumbnailOffset")); });
        return lines;
    };
    // The chunks of the two copies, byte for byte.
    const auto exifChunks = [](const QString &path) {
        const QByteArray file = bridgetest::fileBytes(path);
        QByteArrayList chunks;
        for (qsizetype at = 8; at + 12 <= file.size();) {
            const qsizetype length = qFromBigEndian<quint32>(file.constData() + at);
            const QByteArray chunk = file.mid(at, 12 + length);
            if (chunk.mid(4, 4) == "eXIf" || chunk.mid(8, 21) == "Raw profile type exif")
                chunks << chunk;
            at += 12 + length;
        }
        return chunks;
    };
    const QStringList before = exifLines(two);
    ASSERT_EQ(before.filter(QRegularExpression(QStringLiteral("^\\[IFD0\\] +Artist "))).size(), 2);
    ASSERT_EQ(exifChunks(two).size(), 2);
    const auto replaced = [&](const QString &tag, const QString &value) {
        QStringList lines = before;
        const QRegularExpression line(QStringLiteral("^(\\[(IFD0|PNG)\\] +%1 +: ).*$").arg(tag));
        for (QString &l : lines)
            l.replace(line, QStringLiteral("\\1") + value);
        if (value.isNull())
            lines.removeIf([&](const QString &l) { return line.match(l).hasMatch(); });
        return lines;
    };
    // The lines one list holds and the other not, or holds other times.
    const auto differing = [](const QStringList &expected, const QStringList &read) {
        QStringList lines;
        for (const QString &line : expected) {
            if (expected.count(line) != read.count(line))
                lines << QStringLiteral("expected ") + line;
        }
        for (const QString &line : read) {
            if (!expected.contains(line))
                lines << QStringLiteral("read ") + line;
        }
        lines.removeDuplicates();
        return lines;
    };
    struct Step
    {
        const char *what;
        std::function<Shortfalls(const QString &)> run;
        // The Exif's lines after it; none where both chunks stay.
        std::optional<QStringList> after;
        // What the result screen lists: the keys written or the choices
        // that left a copy.
        QStringList listed = {};
    };
    // A clean of the Exif leaves the first copy with what it keeps (the
    // orientation, the comment, what the picture needs), and takes the
    // eXIf chunk.
    QStringList cleaned = before;
    cleaned.removeIf([](const QString &line) {
        return !QRegularExpression(
            QStringLiteral(
                "(Orientation|Resolution|ResolutionUnit|ExifVersion|ComponentsConfiguration|UserComment|"
                "FlashpixVersion|ColorSpace|ExifImageWidth|ExifImageHeight|GPSVersionID) "))
                    .match(line)
                    .hasMatch();
    });
    cleaned.removeAll(QStringLiteral("[IFD0]          XResolution                     : 72"));
    cleaned.removeAll(QStringLiteral("[IFD0]          YResolution                     : 72"));
    cleaned.removeAt(
        cleaned.lastIndexOf(QStringLiteral("[IFD0]          ResolutionUnit                  : 2")));
    const std::vector<Step> steps {
        { "a write of the artist",
            [&](const QString &path) {
                Shortfalls listed;
                write(
                    path, { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada") } }, false, &listed);
                return listed;
            },
            replaced(QStringLiteral("Artist"), QStringLiteral("Ada")) },
        { "a write of the description",
            [&](const QString &path) {
                Shortfalls listed;
                write(path, { { QStringLiteral("Exif.Image.ImageDescription"), QStringLiteral("Harbour") } },
                    false, &listed);
                return listed;
            },
            replaced(QStringLiteral("(Image)?Description"), QStringLiteral("Harbour")) },
        { "a clean of the orientation",
            [&](const QString &path) {
                Shortfalls listed;
                clear(path, false, true, false, false, false, false, &listed);
                return listed;
            },
            replaced(QStringLiteral("Orientation"), QString()) },
        { "a clean of the Exif",
            [&](const QString &path) {
                Shortfalls listed;
                clear(path, true, false, false, false, false, false, &listed);
                return listed;
            },
            cleaned },
        { "a clean of everything",
            [&](const QString &path) {
                Shortfalls listed;
                clear(path, true, true, true, true, true, true, &listed);
                return listed;
            },
            QStringList() },
        { "a clean of the IPTC",
            [&](const QString &path) {
                Shortfalls listed;
                clear(path, false, false, false, false, true, false, &listed);
                return listed;
            },
            std::nullopt },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const QString path = m_dir.filePath(QString::fromLatin1(step.what) + QStringLiteral(".png"));
        ASSERT_TRUE(QFile::copy(two, path));
        QStringList listed;
        for (const Shortfall &shortfall : step.run(path))
            listed << shortfall.key;
        EXPECT_EQ(listed, step.listed);
        if (step.after)
            EXPECT_EQ(differing(*step.after, exifLines(path)), QStringList());
        else
            EXPECT_EQ(exifChunks(path), exifChunks(two));
    }
}

// What a write cannot keep of the camera's data is told: an entry of no
// TIFF type, at which other readers would stop reading the directory once
// the library sorts it first, is left out, and the photo listed for it. A
// maker note that points before itself, which could not be carried whole
// to another place, stays where it stands: the photo is written and
// cleaned, every value of the note read as before.
TEST_F(WriteAndClearCases, CameraDataAWriteCannotKeepIsTold)
{
    const QString images = testsupport::testDataDir() + QStringLiteral("/images/");
    const QString noType = m_dir.filePath(QStringLiteral("no-type.jpg"));
    ASSERT_TRUE(camerasamples::entryOfNoType(images + QStringLiteral("exiv2-sony-dsc-w7.jpg"), noType));
    for (const bool clears : { false, true }) {
        const QString path = m_dir.filePath(QStringLiteral("%1-no-type.jpg").arg(clears));
        ASSERT_TRUE(QFile::copy(noType, path));
        Shortfalls listed;
        if (clears)
            clear(path, false, true, false, false, false, false, &listed);
        else
            write(path, { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada") } }, false, &listed);
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed[0].kind, Shortfall::Kind::LeftOut);
        EXPECT_EQ(listed[0].key, QStringLiteral("Exif.Image.0x0001"));
        const Reading peer = secondreader::read(path);
        EXPECT_EQ(peer.value(QStringLiteral("EXIF:IFD0:Model")).toString(), QStringLiteral("DSC-W7"));
        EXPECT_EQ(peer.warnings.filter(QStringLiteral("Bad format")), QStringList());
    }

    const QString pointing = m_dir.filePath(QStringLiteral("pointing.jpg"));
    ASSERT_TRUE(camerasamples::notePointingAstray(
        testsupport::testDataDir() + QStringLiteral("/cameras/Canon1DmkIII.jpg"), pointing,
        camerasamples::Astray::BeforeItself));
    const Reading before = secondreader::read(pointing);
    ConsoleCapture console;
    EXPECT_TRUE(m_bridge.setMetadata(
        pointing, { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada") } }, false))
        << qPrintable(MetadataOperation::lastFailure());
    EXPECT_TRUE(m_bridge.clearMetadata(pointing, false, false, true, false, false, false))
        << qPrintable(MetadataOperation::lastFailure());
    const Reading after = secondreader::read(pointing);
    EXPECT_EQ(after.value(QStringLiteral("EXIF:IFD0:Artist")).toString(), QStringLiteral("Ada"));
    const QStringList note = keysOf(before, QStringLiteral("MakerNotes:Canon"));
    ASSERT_FALSE(note.isEmpty());
    for (const QString &key : note)
        EXPECT_EQ(after.value(key), before.value(key)) << qPrintable(key);
}

// Tags and ratings file managers keep beside the file.
TEST_F(WriteAndClearCases, ExtendedAttributesSurviveAWrite)
{
    const QString path = copy(QStringLiteral("FurnaceCreekInn.jpg"));
    const QByteArray name = QFile::encodeName(path);
    const QByteArray tags = "holiday,alps";
    if (::setxattr(name.constData(), "user.xdg.tags", tags.constData(), size_t(tags.size()), 0) != 0)
        GTEST_SKIP() << "the file system keeps no extended attributes: " << std::strerror(errno);
    write(path, { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada") } });
    clear(path, false, false, true, false, false, false);
    char value[64] = {};
    const ssize_t size = ::getxattr(name.constData(), "user.xdg.tags", value, sizeof value);
    EXPECT_EQ(QByteArray(value, int(std::max<ssize_t>(size, 0))), tags);
}

// 02:30 on the night the clocks go forward in Berlin does not exist there,
// but a zone-less time is a wall clock and reads as it is; a text that is
// no date still is none.
TEST_F(WriteAndClearCases, ADateInTheSkippedHourReads)
{
    const QString path = copy(QStringLiteral("exiv2-empty.jpg"));
    ASSERT_TRUE(bridgetest::peerModify(
        path, { QStringLiteral("set Exif.Photo.DateTimeOriginal 2019:03:31 02:30:00") }));
    const Metadata record = Metadata::fromFile(path);
    ASSERT_TRUE(record.originalDate().has_value());
    EXPECT_EQ(*record.originalDate(), QDateTime(QDate(2019, 3, 31), QTime(2, 30), Qt::UTC));
    EXPECT_EQ(Metadata::dateFrom(QStringLiteral("2019:03:31 02:30:61")), std::nullopt);
    EXPECT_EQ(Metadata::dateFrom(QStringLiteral("2019:02:30 02:30:00")), std::nullopt);
}

// WebP's XMP chunk goes with its XMP; the GPS goes with its time, date and
// direction and with XMP's copy of the position; the XMP's copies of the
// Exif go with it from a PGF's packet, which stays as its toolkit wrote it.
TEST_F(WriteAndClearCases, AClearTakesItsGroupFromEveryPlace)
{
    const QString webp = copy(QStringLiteral("exiv2-bug1199.webp"));
    ASSERT_FALSE(keysOf(secondreader::read(webp), QStringLiteral("XMP:")).isEmpty());
    clear(webp, false, false, false, false, false, true);
    EXPECT_EQ(keysOf(secondreader::read(webp), QStringLiteral("XMP:")), QStringList());

    const QString jpeg = copy(QStringLiteral("FurnaceCreekInn.jpg"));
    ASSERT_TRUE(bridgetest::peerModify(jpeg,
        { QStringLiteral("set Exif.GPSInfo.GPSImgDirection 90/1"),
            QStringLiteral("set Xmp.exif.GPSLatitude 36,27.5N"),
            QStringLiteral("set Xmp.exif.GPSLongitude 116,51.3W") }));
    // The IPTC extension repeats the position where the photo was taken and
    // of what it shows.
    ASSERT_TRUE(secondreader::make({ QStringLiteral("-overwrite_original"),
        QStringLiteral("-XMP-iptcExt:LocationCreatedGPSLatitude=36.4583"),
        QStringLiteral("-XMP-iptcExt:LocationCreatedCity=Furnace Creek"),
        QStringLiteral("-XMP-iptcExt:LocationShownGPSLongitude=-116.855"), jpeg }));
    const Reading before = secondreader::read(jpeg);
    ASSERT_TRUE(before.has(QStringLiteral("EXIF:GPS:GPSTimeStamp")));
    ASSERT_TRUE(before.has(QStringLiteral("XMP:XMP-exif:GPSLatitude")));
    ASSERT_TRUE(before.has(QStringLiteral("XMP:XMP-iptcExt:LocationShownGPSLongitude")));
    clear(jpeg, false, false, true, false, false, false);
    const Reading after = secondreader::read(jpeg);
    EXPECT_EQ(keysOf(after, QStringLiteral("EXIF:GPS:")), QStringList());
    EXPECT_EQ(keysOf(after, QStringLiteral("XMP:XMP-exif:GPS")), QStringList());
    EXPECT_EQ(keysOf(after, QStringLiteral("XMP:XMP-iptcExt:Location")),
        QStringList { QStringLiteral("XMP:XMP-iptcExt:LocationCreatedCity") });
    EXPECT_EQ(
        after.value(QStringLiteral("XMP:XMP-aux:Lens")), before.value(QStringLiteral("XMP:XMP-aux:Lens")));

    const QString pgf = copy(QStringLiteral("imagemagick.pgf"));
    ASSERT_FALSE(keysOf(secondreader::read(pgf), QStringLiteral("XMP:XMP-tiff:")).isEmpty());
    clear(pgf, true, false, false, false, false, false);
    const Reading cleaned = secondreader::read(pgf);
    EXPECT_EQ(keysOf(cleaned, QStringLiteral("XMP:XMP-tiff:")), QStringList());
    EXPECT_EQ(keysOf(cleaned, QStringLiteral("XMP:XMP-exif:")), QStringList());
    EXPECT_EQ(cleaned.value(QStringLiteral("XMP:XMP-x:XMPToolkit")).toString(),
        QStringLiteral("XMP Core 4.1.1-Exiv2"));
    EXPECT_FALSE(keysOf(cleaned, QStringLiteral("XMP:XMP-xmp:CreatorTool")).isEmpty());
}

// Values the file keeps its own of, and groups it has no place for, are
// named; the rest is written and the write succeeds.
TEST_F(WriteAndClearCases, ValuesTheFileDoesNotTakeAreNamed)
{
    const QString tiff = copy(QStringLiteral("Reagan.tiff"));
    QStringList console = write(tiff,
        { { QStringLiteral("Exif.Image.XResolution"), 600.0 },
            { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada") } });
    // The XMP's creator, which readers take for the artist, follows it.
    EXPECT_EQ(console,
        QStringList { tiff
            + QStringLiteral(": Exif.Image.XResolution not written (TIFF files keep their own value)") });
    EXPECT_EQ(
        secondreader::read(tiff).value(QStringLiteral("EXIF:IFD0:Artist")).toString(), QStringLiteral("Ada"));

    // IPTC texts are cut at their datasets' limits, between two characters;
    // a JPEG's Exif segment holds 64 KB at most.
    const QString jpeg = copy(QStringLiteral("exiv2-empty.jpg"));
    console = write(jpeg,
        { { QStringLiteral("Iptc.Application2.Caption"), QString(3000, u'c') },
            { QStringLiteral("Iptc.Application2.City"), QString(40, u'é') },
            { QStringLiteral("Iptc.Application2.CountryCode"), QStringLiteral("FRANC") },
            { QStringLiteral("Exif.Photo.UserComment"), QString(40000, u'u') },
            { QStringLiteral("Exif.Image.ImageDescription"), QString(30000, u'd') },
            { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada") } });
    const QString cut
        = jpeg + QStringLiteral(": Iptc.Application2.%1 cut to %2 bytes, the most its dataset holds");
    const QString tooLarge = jpeg
        + QStringLiteral(
            ": %1 not written (a JPEG file holds at most 64 KB of Exif, and it would hold more)");
    for (const QString &line : { cut.arg(QStringLiteral("Caption"), QStringLiteral("2000")),
             cut.arg(QStringLiteral("City"), QStringLiteral("32")),
             cut.arg(QStringLiteral("CountryCode"), QStringLiteral("3")),
             tooLarge.arg(QStringLiteral("Exif.Photo.UserComment")),
             tooLarge.arg(QStringLiteral("Exif.Image.ImageDescription")) })
        EXPECT_TRUE(console.contains(line)) << line.toStdString() << "\n"
                                            << console.join(u'\n').toStdString();
    const Reading shortened = secondreader::read(jpeg);
    EXPECT_EQ(shortened.warnings, QStringList());
    EXPECT_EQ(shortened.value(QStringLiteral("IPTC:Caption-Abstract")).toString(), QString(2000, u'c'));
    EXPECT_EQ(shortened.value(QStringLiteral("IPTC:City")).toString(), QString(16, u'é'));
    EXPECT_EQ(shortened.value(QStringLiteral("IPTC:Country-PrimaryLocationCode")).toString(),
        QStringLiteral("FRA"));
    EXPECT_EQ(shortened.value(QStringLiteral("EXIF:IFD0:Artist")).toString(), QStringLiteral("Ada"));

    const QString webp = copy(QStringLiteral("exiv2-bug1199.webp"));
    Shortfalls shortfalls;
    console = write(webp,
        { { QStringLiteral("Iptc.Application2.City"), QStringLiteral("Zürich") },
            { QStringLiteral("Xmp.aux.Lens"), QStringLiteral("50mm") } },
        false, &shortfalls);
    EXPECT_EQ(shortfalls,
        (Shortfalls { { Shortfall::Kind::NotWritten, QStringLiteral("Iptc.Application2.City"),
            QStringLiteral("WebP files have no place for IPTC values") } }));
    EXPECT_EQ(console,
        QStringList { webp
            + QStringLiteral(
                ": Iptc.Application2.City not written (WebP files have no place for IPTC values)") });
}

// An emptied value removes its tag instead of writing an empty one.
TEST_F(WriteAndClearCases, EmptiedValuesRemoveTheirTags)
{
    const QString path = copy(QStringLiteral("FurnaceCreekInn.jpg"));
    const Reading before = secondreader::read(path);
    for (const char *key :
        { "EXIF:ExifIFD:DateTimeOriginal", "EXIF:IFD0:Make", "XMP:XMP-xmp:CreateDate", "XMP:XMP-aux:Lens" })
        ASSERT_TRUE(before.has(QLatin1String(key))) << key;
    write(path,
        { { QStringLiteral("Exif.Photo.DateTimeOriginal"), QString() },
            { QStringLiteral("Exif.Image.Model"), QVariant() },
            { QStringLiteral("Xmp.xmp.CreateDate"), QString() },
            { QStringLiteral("Xmp.aux.Lens"), QVariant() },
            { QStringLiteral("Iptc.Application2.City"), QVariant() } });
    const Reading after = secondreader::read(path);
    for (const char *key : { "EXIF:ExifIFD:DateTimeOriginal", "EXIF:IFD0:Model", "XMP:XMP-xmp:CreateDate",
             "XMP:XMP-aux:Lens", "IPTC:City" })
        EXPECT_FALSE(after.has(QLatin1String(key))) << key;
    EXPECT_EQ(after.warnings, before.warnings);
}

// Times keep the offset they are given, in IPTC and XMP alike.
TEST_F(WriteAndClearCases, DatesKeepTheirOffset)
{
    const QString path = copy(QStringLiteral("exiv2-empty.jpg"));
    write(path,
        { { QStringLiteral("Iptc.Application2.DateCreated"), QStringLiteral("2021-03-04") },
            { QStringLiteral("Iptc.Application2.TimeCreated"), QStringLiteral("05:06:07+01:00") },
            { QStringLiteral("Xmp.xmp.CreateDate"), QStringLiteral("2021-03-04T05:06:07+01:00") } });
    const Reading peer = secondreader::read(path);
    EXPECT_EQ(peer.value(QStringLiteral("IPTC:TimeCreated")).toString(), QStringLiteral("05:06:07+01:00"));
    EXPECT_EQ(peer.value(QStringLiteral("XMP:XMP-xmp:CreateDate")).toString(),
        QStringLiteral("2021:03:04 05:06:07+01:00"));
    EXPECT_EQ(Metadata::fromFile(path).createDateXMP(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC))
        << "that moment on the user's clock (Berlin, UTC+1 then)";
}

// A comment clear takes every comment viewers show, also where the library
// does not read one: a PNG's text under "Comment", and a PGF's under
// "comment" in the small PNG that holds its metadata. What a clear leaves on purpose comes back
// with its reason as well as on the console.
TEST_F(WriteAndClearCases, ACommentClearTakesTheCommentsViewersShowAndTellsWhatAClearKeeps)
{
    const QString png = copy(QStringLiteral("1343_comment.png"));
    ASSERT_TRUE(secondreader::read(png).has(QStringLiteral("PNG:Comment")));
    Shortfalls kept;
    clear(png, false, false, false, true, false, false, &kept);
    EXPECT_FALSE(secondreader::read(png).has(QStringLiteral("PNG:Comment")));

    // A JPEG with two comment segments, of which the library knows the first.
    const QString jpeg = copy(QStringLiteral("FurnaceCreekInn.jpg"));
    QByteArray jpegBytes = bridgetest::fileBytes(jpeg);
    for (const QByteArray &text : { QByteArrayLiteral("second"), QByteArrayLiteral("first") })
        jpegBytes.insert(2, QByteArray("\xff\xfe\x00", 3) + char(text.size() + 2) + text);
    QFile jpegFile(jpeg);
    ASSERT_TRUE(jpegFile.open(QIODevice::WriteOnly) && jpegFile.write(jpegBytes) == jpegBytes.size());
    jpegFile.close();
    ASSERT_EQ(
        secondreader::read(jpeg).value(QStringLiteral("File:Comment")).toString(), QStringLiteral("first"));
    clear(jpeg, false, false, false, true, false, false, &kept);
    EXPECT_FALSE(secondreader::read(jpeg).has(QStringLiteral("File:Comment")));

    // The comment goes into the metadata PNG, after its header chunk.
    const QString pgf = copy(QStringLiteral("imagemagick.pgf"));
    QByteArray bytes = bridgetest::fileBytes(pgf);
    const auto le32 = [&](int at) {
        return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8
            | quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24;
    };
    const QByteArray body
        = QByteArrayLiteral("tEXtcomment") + '\0' + QByteArrayLiteral("Seen from the tower");
    const auto bigEndian = [](quint32 n) {
        const char bytes[] = { char(n >> 24), char(n >> 16), char(n >> 8), char(n) };
        return QByteArray(bytes, 4);
    };
    const QByteArray chunk
        = bigEndian(quint32(body.size() - 4)) + body + bigEndian(engine::formats::png::pngChunkCrc(body));
    const int userData = 8 + 16 + (bytes[8 + 12] == 2 ? 768 : 0);
    bytes.insert(userData + 8 + 25, chunk);
    const quint32 header = le32(4) + quint32(chunk.size());
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = char(header >> (8 * i));
    QFile file(pgf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    const Reading before = secondreader::read(pgf);
    ASSERT_EQ(before.value(QStringLiteral("PNG:Comment")).toString(), QStringLiteral("Seen from the tower"));
    clear(pgf, false, false, false, true, false, false, &kept);
    const Reading after = secondreader::read(pgf);
    EXPECT_FALSE(after.has(QStringLiteral("PNG:Comment")));
    EXPECT_EQ(
        after.value(QStringLiteral("EXIF:IFD0:Model")), before.value(QStringLiteral("EXIF:IFD0:Model")));
    EXPECT_EQ(kept, Shortfalls());

    const QString nef = copy(QStringLiteral("Nikon.nef"));
    const QStringList console = clear(nef, true, false, false, false, false, false, &kept);
    EXPECT_EQ(console.size(), 1) << console.join(u'\n').toStdString();
    EXPECT_EQ(kept,
        (Shortfalls { { Shortfall::Kind::Kept, QStringLiteral("exif"),
            QStringLiteral(
                "the camera's make, model and maker note stay, as raw converters need them to decode the "
                "picture") } }));
}

// A converter's Photoshop profile that cannot be read stays byte for byte:
// the IPTC the library reads goes, the file is not refused, and the clear
// says the profile's IPTC stayed; a write says its copy was not brought in
// step.
TEST_F(WriteAndClearCases, APhotoshopProfileThatCannotBeReadStaysAndIsTold)
{
    const QString source = copy(QStringLiteral("converted-iptc.png"));
    const QByteArray png = bridgetest::fileBytes(source);
    // The profile's chunk and its text, read here as the PNG standard gives them.
    const QByteArray keyword("Raw profile type 8bim");
    const qsizetype at = png.indexOf("zTXt" + keyword) - 4;
    ASSERT_GT(at, 0);
    const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
    // qUncompress takes the size ahead of the data, as a hint it grows from.
    const QByteArray text = qUncompress(
        QByteArray(4, '\0') + png.mid(at + 8 + keyword.size() + 2, length - keyword.size() - 2));
    ASSERT_TRUE(text.startsWith("\n8bim\n    9548\n"));
    const auto withProfile = [&](const QByteArray &profile) {
        const QByteArray body = "tEXt" + keyword + '\0' + profile;
        QByteArray size(4, '\0');
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(quint32(body.size() - 4), size.data());
        qToBigEndian<quint32>(engine::formats::png::pngChunkCrc(body), crc.data());
        return png.left(at) + size + body + crc + png.mid(at + 12 + length);
    };
    QByteArray oddDigits = text;
    oddDigits.remove(oddDigits.size() - 2, 1);
    QByteArray pastItsEnd = text;
    // A length a few bytes off is a miscount, and the bytes are read as the
    // text holds them; one far off is no such profile.
    pastItsEnd.replace("    9548", "   19548");
    // An IPTC resource whose size runs past the block.
    const QByteArray unparsed
        = "\n8bim\n      12\n" + QByteArray("8BIM\x04\x04\0\0\0\0\xff\xff", 12).toHex() + '\n';
    const std::pair<const char *, QByteArray> damaged[] = {
        { "broken hex",
            bridgetest::fileBytes(
                testsupport::testDataDir() + QStringLiteral("/malformed/converted-broken-profile.png")) },
        { "an odd number of digits", withProfile(oddDigits) },
        { "a length far past its end", withProfile(pastItsEnd) },
        { "a block that does not parse", withProfile(unparsed) },
    };
    const auto writeFile = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    const Shortfalls kept { { Shortfall::Kind::Kept, QStringLiteral("iptc"),
        QStringLiteral("a Photoshop profile in the file cannot be read, so any IPTC in it stays") } };
    for (const auto &[damage, bytes] : damaged) {
        SCOPED_TRACE(damage);
        const qsizetype profileAt = bytes.indexOf(keyword) - 8;
        const QByteArray profileChunk
            = bytes.mid(profileAt, qFromBigEndian<quint32>(bytes.constData() + profileAt) + 12);
        ASSERT_TRUE(writeFile(source, bytes));
        Shortfalls shortfalls;
        clear(source, false, false, false, false, true, false, &shortfalls);
        EXPECT_EQ(shortfalls, kept);
        const QByteArray cleared = bridgetest::fileBytes(source);
        EXPECT_TRUE(cleared.contains(profileChunk)) << "the profile stays as it was";
        EXPECT_FALSE(cleared.contains("Raw profile type iptc")) << "the library's own IPTC goes";
        clear(source, false, false, false, false, false, true, &shortfalls);
        EXPECT_TRUE(shortfalls.contains({ Shortfall::Kind::Kept, QStringLiteral("xmp"),
            QStringLiteral("a Photoshop profile in the file cannot be read, so any copyright status or web "
                           "address in it stays") }));
    }

    ASSERT_TRUE(writeFile(source, withProfile(oddDigits)));
    Shortfalls shortfalls;
    write(
        source, { { QStringLiteral("Iptc.Application2.City"), QStringLiteral("Bern") } }, false, &shortfalls);
    EXPECT_EQ(shortfalls,
        (Shortfalls { { Shortfall::Kind::ProfileCopyNotUpdated, QStringLiteral("Iptc.Application2.City"),
            QStringLiteral("the profile cannot be read") } }));
}

// What other programs and cameras keep beside a JPEG's picture that does
// not parse stays byte for byte and is told: a trailer whose entry or
// record runs past the file or whose IPTC does not parse to its end, a
// camera's heap whose directory lies outside it. A trailer that reads
// whole moves, and where it gives its place from the file's start, its
// offsets follow it.
TEST_F(WriteAndClearCases, ADamagedTrailerOrCameraSegmentStaysAndIsTold)
{
    int copies = 0;
    const auto damaged = [&](const QString &name, const std::function<qsizetype(const QByteArray &)> &at,
                             const QByteArray &bytes) {
        const QString path = copy(name, QString::number(++copies) + name);
        QByteArray file = bridgetest::fileBytes(path);
        file.replace(at(file), bytes.size(), bytes);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(file) == file.size());
        return path;
    };
    const auto kept = [](const char *choice, const char *reason) {
        return Shortfall { Shortfall::Kind::Kept, QLatin1String(choice), QLatin1String(reason) };
    };
    const Shortfall unreadable
        = kept("iptc", "a trailer after the picture cannot be read, so any IPTC in it stays");
    const QString inTrailer
        = QStringLiteral("another program keeps its own copy in a trailer after the picture");
    const QString unreadableCopy
        = QStringLiteral("a trailer after the picture cannot be read, so any copy in it stays");
    const QByteArray past("\x7f\xff\xff\xff", 4);
    // The trailer's first entry, its IPTC: its name, size and offset.
    const auto iptcEntry = [](const QByteArray &file) { return file.indexOf("AXS!") + 12; };
    // Its third dataset, after the version and the category.
    const auto thirdDataset = [&](const QByteArray &file) {
        return qsizetype(qFromBigEndian<quint32>(file.constData() + iptcEntry(file) + 8) + 13);
    };
    const struct
    {
        const char *damage;
        QString path;
        Shortfalls listed;
        // Why a write of the headline, which the sample's trailer holds, is listed.
        QString headline;
        // Whether the trailer reads whole, so that its offsets move with it.
        bool moves = false;
    } trailers[] = {
        { "an entry past the file",
            damaged(
                QStringLiteral("AFCP.jpg"), [&](const QByteArray &f) { return iptcEntry(f) + 4; }, past),
            { unreadable }, unreadableCopy },
        { "IPTC that does not parse to its end", damaged(QStringLiteral("AFCP.jpg"), thirdDataset, "\x01"),
            { { Shortfall::Kind::Kept, QStringLiteral("iptc"), inTrailer }, unreadable }, unreadableCopy,
            true },
        { "none", copy(QStringLiteral("AFCP.jpg"), QStringLiteral("whole-AFCP.jpg")),
            { { Shortfall::Kind::Kept, QStringLiteral("iptc"), inTrailer } }, inTrailer, true },
        { "a record past the file",
            damaged(
                QStringLiteral("records-trailer.jpg"), [](const QByteArray &f) { return f.size() - 8; },
                past),
            { unreadable }, unreadableCopy },
    };
    for (const auto &trailer : trailers) {
        SCOPED_TRACE(trailer.damage);
        const QByteArray before = bridgetest::fileBytes(trailer.path);
        const QByteArray tail = before.mid(before.lastIndexOf("\xff\xd9") + 2);
        Shortfalls shortfalls;
        clear(trailer.path, false, false, false, false, true, false, &shortfalls);
        EXPECT_EQ(shortfalls, trailer.listed);
        write(trailer.path, { { QStringLiteral("Iptc.Application2.Headline"), QStringLiteral("Now") } },
            false, &shortfalls);
        EXPECT_TRUE(shortfalls.contains({ Shortfall::Kind::OlderCopyStays,
            QStringLiteral("Iptc.Application2.Headline"), trailer.headline }));
        const QByteArray after = bridgetest::fileBytes(trailer.path);
        if (trailer.moves) {
            EXPECT_NE(after.size(), before.size());
            EXPECT_EQ(bridgetest::trailerAsRead(after), bridgetest::trailerAsRead(before));
        } else {
            EXPECT_TRUE(after.endsWith(tail));
        }
    }
    // A sound trailer's IPTC date stays beside the date taken the Exif gains.
    const QString sound = copy(QStringLiteral("AFCP.jpg"), QStringLiteral("sound-AFCP.jpg"));
    Shortfalls dated;
    write(sound, { { QStringLiteral("Exif.Photo.DateTimeOriginal"), QStringLiteral("2020:07:01 12:00:00") } },
        false, &dated);
    EXPECT_TRUE(dated.contains(
        { Shortfall::Kind::OlderCopyStays, QStringLiteral("Exif.Photo.DateTimeOriginal"), inTrailer }));

    // The camera's heap, in its APP0 segment, ends with where its directory is.
    const auto heapSegment = [](const QByteArray &file) {
        const qsizetype marker = file.indexOf("HEAPJPGM") - 10;
        return std::pair(marker, qsizetype(qFromBigEndian<quint16>(file.constData() + marker + 2)) + 2);
    };
    const QString heap = damaged(
        QStringLiteral("ExifTool.jpg"),
        [&](const QByteArray &file) {
            const auto [at, size] = heapSegment(file);
            return at + size - 4;
        },
        past);
    const QByteArray before = bridgetest::fileBytes(heap);
    const auto [at, size] = heapSegment(before);
    const QByteArray segment = before.mid(at, size);
    Shortfalls shortfalls;
    clear(heap, true, false, false, false, false, false, &shortfalls);
    EXPECT_TRUE(shortfalls.contains(
        kept("exif", "a part of the file that begins as a camera's own data cannot be read, so it stays")));
    EXPECT_TRUE(bridgetest::fileBytes(heap).contains(segment));
    EXPECT_FALSE(secondreader::read(heap).has(QStringLiteral("MakerNotes:Qualcomm:AFPosition")))
        << "the camera segments that parse go";
}

namespace {

// Every comment exiftool finds in the PNG, each text on its own (in any
// letter case and language).
QStringList pngComments(const QString &path)
{
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"),
        { QStringLiteral("-a"), QStringLiteral("-s3"), QStringLiteral("-PNG:Comment*"), path });
    exiftool.waitForFinished();
    return QString::fromUtf8(exiftool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QByteArray textChunk(const char *type, const QByteArray &keywordAndFields, const QByteArray &text)
{
    return engine::formats::png::pngChunkOf(type, keywordAndFields + text);
}

// Compressed as a PNG's zTXt and iTXt chunks hold it: a zlib stream.
QByteArray deflated(const QByteArray &text)
{
    return qCompress(text).mid(4);
}

} // namespace

// A write of the comment brings every text a reader takes for a PNG's
// comment in step, each in its own form, and leaves a text already in step
// byte for byte; a damaged comment text or copy of a written value stays
// and is told; an emptied comment takes them all; a file without such a
// text gets none.
TEST_F(WriteAndClearCases, AWriteBringsThePngsCommentTextsInStep)
{
    // The library leaves a photometric interpretation out of the Exif it
    // writes outside TIFF, where the photo would then be left as it was:
    // this copy holds none.
    const QString path = copy(QStringLiteral("painted-comment.png"));
    ASSERT_TRUE(secondreader::make(
        { QStringLiteral("-overwrite_original"), QStringLiteral("-IFD0:PhotometricInterpretation="), path }));
    const QByteArray painted = bridgetest::fileBytes(path);
    const QByteArray ownComment = textChunk("tEXt", QByteArray("Comment\0", 8), "The carrier in the straits");
    ASSERT_TRUE(painted.contains(ownComment));
    const QByteArray bare = QByteArray(painted).replace(ownComment, QByteArray());
    const auto withTexts = [&](const QList<QByteArray> &chunks) {
        QByteArray png = bare;
        // After the header chunk.
        png.insert(8 + 25, chunks.join());
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(png) == png.size();
    };
    const QVariantMap comment { { QStringLiteral("Exif.Photo.UserComment"),
        QStringLiteral("Café au lait") } };
    const QByteArray plain = textChunk("tEXt", QByteArray("Comment\0", 8), "first");
    const QByteArray compressed = textChunk("zTXt", QByteArray("comment\0\0", 9), deflated("second"));
    const QByteArray international
        = textChunk("iTXt", QByteArray("COMMENT\0\1\0en\0Kommentar\0", 23), deflated("third"));

    // Each text keeps its type, keyword, compression and language.
    ASSERT_TRUE(withTexts({ plain, compressed, international }));
    Shortfalls shortfalls;
    write(path, comment, false, &shortfalls);
    EXPECT_EQ(shortfalls, Shortfalls());
    EXPECT_EQ(pngComments(path), QStringList(3, QStringLiteral("Café au lait")));
    const QByteArray written = bridgetest::fileBytes(path);
    EXPECT_TRUE(written.contains(textChunk("tEXt", QByteArray("Comment\0", 8), "Caf\xe9 au lait")));
    EXPECT_TRUE(written.contains("zTXtcomment"));
    EXPECT_TRUE(written.contains(QByteArray("iTXtCOMMENT\0\1\0en\0Kommentar\0", 27)));
    // Written again, texts already in step stay byte for byte.
    const qsizetype zAt = written.indexOf("zTXtcomment") - 4;
    const QByteArray zChunk = written.mid(zAt, qFromBigEndian<quint32>(written.constData() + zAt) + 12);
    write(path, comment);
    EXPECT_TRUE(bridgetest::fileBytes(path).contains(zChunk));
    // A comment Latin-1 cannot hold turns a plain text into an international one.
    write(path, { { QStringLiteral("Exif.Photo.UserComment"), QStringLiteral("東京の夜") } });
    EXPECT_EQ(pngComments(path), QStringList(3, QStringLiteral("東京の夜")));
    EXPECT_TRUE(bridgetest::fileBytes(path).contains(QByteArray("iTXtComment\0\0\0\0\0", 16)));

    // The library refuses a PNG any of whose texts does not read, so the
    // file stays as it was and the write fails with its reason; the pass
    // over the texts, should it meet one, keeps it and tells it.
    const QByteArray notDeflated = textChunk("zTXt", QByteArray("Comment\0\0", 9), "not deflated");
    const QByteArray badHeader = textChunk("iTXt", QByteArray("Comment\0\7\0\0\0", 12), "fourth");
    const QByteArray damagedCopy = textChunk("zTXt", QByteArray("exif:Artist\0\0", 13), "not deflated");
    const QByteArray copy = textChunk("tEXt", QByteArray("tiff:Artist\0", 12), "An old artist");
    ASSERT_TRUE(withTexts({ notDeflated, badHeader, damagedCopy, copy, plain }));
    const QByteArray damaged = bridgetest::fileBytes(path);
    {
        ConsoleCapture console;
        EXPECT_FALSE(m_bridge.setMetadata(path, comment, false));
        EXPECT_EQ(bridgetest::fileBytes(path), damaged);
    }
    using namespace engine;
    using namespace engine::edits;
    using namespace engine::formats::png;
    PngTextEdit edit;
    edit.write.comment = comment.first().toString();
    for (const std::string &keyword : textCopyKeywords("Exif.Image.Artist"))
        edit.write.copies.push_back({ keyword, "Exif.Image.Artist" });
    const QByteArray passed = finishedPng(reinterpret_cast<const Exiv2::byte *>(damaged.constData()),
        long(damaged.size()), {}, Exiv2::littleEndian, edit);
    for (const QByteArray &chunk : { notDeflated, badHeader, damagedCopy })
        EXPECT_TRUE(passed.contains(chunk));
    EXPECT_FALSE(passed.contains("tiff:Artist"));
    EXPECT_TRUE(passed.contains(textChunk("tEXt", QByteArray("Comment\0", 8), "Caf\xe9 au lait")));
    const PngTexts left
        = findPngTexts(reinterpret_cast<const Exiv2::byte *>(passed.constData()), long(passed.size()), edit);
    EXPECT_EQ(left.oldValues, (std::vector<std::string> { "Exif.Photo.UserComment", "Exif.Image.Artist" }));

    // An emptied comment takes every comment text.
    ASSERT_TRUE(withTexts({ plain, compressed, international }));
    write(path, { { QStringLiteral("Exif.Photo.UserComment"), QString() } }, false, &shortfalls);
    EXPECT_EQ(shortfalls, Shortfalls());
    EXPECT_EQ(pngComments(path), QStringList());

    // A file without a comment text gets none: the comment stands in its
    // Exif, and its "Description" is the description's text, not the
    // comment's.
    ASSERT_TRUE(withTexts({}));
    write(path, comment);
    EXPECT_EQ(pngComments(path), QStringList());
    EXPECT_FALSE(secondreader::read(path).has(QStringLiteral("PNG:Description")));
}

// A write of a value that a sub-image's own XMP holds too lists the photo
// for it, and the sub-image's XMP stays as it was.
TEST_F(WriteAndClearCases, ASubImagesOwnXmpOfAWrittenValueIsTold)
{
    const QString dng = wholeDng();
    const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                               "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                               "rdf:about='' xmlns:aux='http://ns.adobe.com/exif/1.0/aux/' aux:Lens='An old "
                               "lens'/></rdf:RDF></x:xmpmeta>";
    const auto subImagePacket = [&] {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(dng).toStdString());
        image->readMetadata();
        return image;
    };
    // In place of the sub-image's packet, one of the same size that holds
    // a lens.
    {
        const Exiv2::Image::AutoPtr image = subImagePacket();
        const auto old = image->exifData().findKey(Exiv2::ExifKey("Exif.SubImage2.XMLPacket"));
        ASSERT_NE(old, image->exifData().end());
        QByteArray oldPacket(old->size(), '\0');
        old->copy(reinterpret_cast<Exiv2::byte *>(oldPacket.data()), Exiv2::invalidByteOrder);
        ASSERT_LT(packet.size(), std::size_t(oldPacket.size()));
        QByteArray file = bridgetest::fileBytes(dng);
        const qsizetype at = file.indexOf(oldPacket);
        ASSERT_GT(at, 0);
        file.replace(
            at, oldPacket.size(), QByteArray::fromStdString(packet).leftJustified(oldPacket.size(), ' '));
        QFile out(dng);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
    }
    Shortfalls shortfalls;
    write(dng, { { QStringLiteral("Xmp.aux.Lens"), QStringLiteral("A new lens") } }, false, &shortfalls);
    EXPECT_EQ(shortfalls,
        (Shortfalls { { Shortfall::Kind::OlderCopyStays, QStringLiteral("Xmp.aux.Lens"),
            QStringLiteral("a sub-image keeps its own XMP") } }));
    const Exiv2::Image::AutoPtr written = subImagePacket();
    const auto kept = written->exifData().findKey(Exiv2::ExifKey("Exif.SubImage2.XMLPacket"));
    ASSERT_NE(kept, written->exifData().end());
    std::string bytes(std::size_t(kept->size()), '\0');
    kept->copy(reinterpret_cast<Exiv2::byte *>(bytes.data()), Exiv2::invalidByteOrder);
    EXPECT_TRUE(bytes.starts_with(packet));
    EXPECT_EQ(written->xmpData()["Xmp.aux.Lens"].toString(), "A new lens");
}

namespace {

QByteArray bigEndian(quint32 n, int width)
{
    QByteArray bytes;
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        bytes.append(char((n >> shift) & 0xff));
    return bytes;
}

QByteArray segment(char marker, const QByteArray &payload)
{
    return QByteArray("\xff", 1) + marker + bigEndian(quint32(payload.size() + 2), 2) + payload;
}

QByteArray photoshopResource(quint16 id, const QByteArray &data)
{
    QByteArray record = QByteArray("8BIM", 4) + bigEndian(id, 2) + QByteArray(2, '\0')
        + bigEndian(quint32(data.size()), 4) + data;
    return data.size() % 2 ? record + '\0' : record;
}

QByteArray box(const char *type, const QByteArray &data)
{
    return bigEndian(quint32(8 + data.size()), 4) + QByteArray(type, 4) + data;
}

} // namespace

// The JPEG with its Exif split over two APP1 segments as some writers split
// a long one: the second goes on with the same structure from the
// thumbnail's directory on, with no TIFF header of its own; the thumbnail,
// at the structure's end, replaced by the one given, if any.
QByteArray withSplitExif(const QByteArray &jpeg, const QByteArray &thumbnail = {})
{
    const qsizetype at = jpeg.indexOf(QByteArray("Exif\0\0", 6)) - 4;
    const qsizetype length = 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
    QByteArray tiff = jpeg.mid(at + 10, length - 10);
    const bool big = tiff.startsWith("MM");
    const auto u16 = [&](qsizetype p) {
        return big ? qFromBigEndian<quint16>(tiff.constData() + p)
                   : qFromLittleEndian<quint16>(tiff.constData() + p);
    };
    const auto u32 = [&](qsizetype p) {
        return big ? qFromBigEndian<quint32>(tiff.constData() + p)
                   : qFromLittleEndian<quint32>(tiff.constData() + p);
    };
    const quint32 first = u32(4);
    const quint32 directory = u32(first + 2 + 12 * u16(first));
    if (!thumbnail.isEmpty()) {
        for (int e = 0; e < u16(directory); ++e) {
            const qsizetype entry = directory + 2 + 12 * e;
            if (u16(entry) != 0x0202)
                continue;
            const quint32 start = u32(entry - 4);
            Q_ASSERT(start + u32(entry + 8) == quint32(tiff.size()));
            const auto size = quint32(thumbnail.size());
            big ? qToBigEndian(size, tiff.data() + entry + 8)
                : qToLittleEndian(size, tiff.data() + entry + 8);
            tiff = tiff.left(start) + thumbnail;
        }
    }
    const auto segment = [](const QByteArray &part) {
        const auto size = quint16(2 + 6 + part.size());
        return QByteArray("\xff\xe1", 2) + char(size >> 8) + char(size & 0xff) + QByteArray("Exif\0\0", 6)
            + part;
    };
    return jpeg.left(at) + segment(tiff.left(directory)) + segment(tiff.mid(directory))
        + jpeg.mid(at + length);
}

// A JPEG of noise, which does not compress: some 40 KB, more than the
// library keeps of a thumbnail in an Exif that does not fit one segment.
QByteArray noiseThumbnail()
{
    QImage noise(256, 192, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525 + 1013904223;
            noise.setPixel(x, y, seed >> 8);
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "JPEG", 85);
    return jpeg;
}

// A long Exif split over two segments, the thumbnail's directory and the
// thumbnail in the second, which readers join ("multi-segment EXIF"): a
// write of a few values and each clean read it whole, as the second reader
// does, and what they leave reads as the same write or clean leaves the
// photo whose Exif stands in one segment, thumbnail and all; the thumbnail
// keeps its bytes. The Exif is short, in either byte order, and long (a
// thumbnail of 40 KB: more than a segment holds in all), which the library
// cannot write in one segment: it is edited where it stands, and where the
// write adds what its first segment has no room for, left as it was.
TEST_F(WriteAndClearCases, AnExifSplitOverTwoSegmentsIsReadWrittenAndCleanedWhole)
{
    const QByteArray bigThumbnail = noiseThumbnail();
    ASSERT_GT(bigThumbnail.size(), 36000);
    ASSERT_LT(bigThumbnail.size(), 60000);
    struct Variant
    {
        const char *sample;
        QByteArray thumbnail;
    };
    const Variant variants[] = { { "Reagan.jpg", {} }, { "exiv2-canon-eos-20d.jpg", {} },
        { "exiv2-nikon-d70.jpg", bigThumbnail } };
    const QVariantMap values { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada Lovelace") },
        { QStringLiteral("Exif.Photo.DateTimeOriginal"), QStringLiteral("2019:07:14 09:30:05") },
        { QStringLiteral("Iptc.Application2.City"), QStringLiteral("Zürich") },
        { QStringLiteral("Xmp.aux.Lens"), QStringLiteral("50mm f/1.8") } };
    // The write, then a clean of each group (Exif, orientation, position,
    // comment, IPTC, XMP) and of all.
    const std::pair<const char *, std::array<bool, 6>> operations[] = {
        { "write", {} },
        { "exif", { true, false, false, false, false, false } },
        { "orientation", { false, true, false, false, false, false } },
        { "gps", { false, false, true, false, false, false } },
        { "comment", { false, false, false, true, false, false } },
        { "iptc", { false, false, false, false, true, false } },
        { "xmp", { false, false, false, false, false, true } },
        { "all", { true, true, true, true, true, true } },
    };
    const auto run = [&](const char *name, const std::array<bool, 6> &c, const QString &path) {
        const ConsoleCapture console;
        if (QLatin1String(name) == QLatin1String("write"))
            return m_bridge.setMetadata(path, values, false);
        return m_bridge.clearMetadata(path, c[0], c[1], c[2], c[3], c[4], c[5]);
    };
    // What both files' tags say, but for the file's own record; where their
    // thumbnails differ on purpose, but for the thumbnail and the offsets
    // in the file of what follows it (a maker note's preview, compared by
    // its bytes).
    const auto tagsOf = [](const Reading &reading, bool sameThumbnail) {
        QJsonObject tags = reading.tags;
        for (const QString &key : reading.tags.keys()) {
            const QString group = secondreader::family0(key);
            const QString name = secondreader::tagName(key);
            if (group == QLatin1String("File") || group == QLatin1String("ExifTool")
                || group == QLatin1String("System")
                || (!sameThumbnail
                    && (name.startsWith(QLatin1String("Thumbnail"))
                        || name.endsWith(QLatin1String("Start")))))
                tags.remove(key);
        }
        return tags;
    };
    for (const Variant &variant : variants) {
        const QByteArray whole
            = bridgetest::fileBytes(copy(QLatin1String(variant.sample), QStringLiteral("whole.jpg")));
        const QByteArray split = withSplitExif(whole, variant.thumbnail);
        const QByteArray thumbnail = variant.thumbnail.isEmpty()
            ? QByteArray()
            : QByteArray("base64:") + variant.thumbnail.toBase64();
        for (const auto &[name, choices] : operations) {
            SCOPED_TRACE(std::string(variant.sample) + ": " + name);
            const QString inOne
                = m_dir.filePath(QStringLiteral("one-") + QLatin1String(name) + QStringLiteral(".jpg"));
            const QString inTwo
                = m_dir.filePath(QStringLiteral("two-") + QLatin1String(name) + QStringLiteral(".jpg"));
            for (const auto &[path, bytes] : { std::pair(inOne, whole), std::pair(inTwo, split) }) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                    && file.write(bytes) == bytes.size());
            }
            const Reading before = secondreader::read(inTwo);
            ASSERT_TRUE(before.warnings.join(u'\n').contains(QStringLiteral("multi-segment EXIF")));
            ASSERT_TRUE(before.has(QStringLiteral("EXIF:IFD1:ThumbnailImage")));
            ASSERT_TRUE(run(name, choices, inOne)) << qPrintable(MetadataOperation::lastFailure());
            // The long Exif's first segment holds no room for the artist's
            // new entry, where readers of that segment alone would find it:
            // the photo is left as it was, with the reason.
            if (!variant.thumbnail.isEmpty() && QLatin1String(name) == QLatin1String("write")) {
                EXPECT_FALSE(run(name, choices, inTwo));
                EXPECT_EQ(MetadataOperation::lastFailure(),
                    QStringLiteral(
                        "its Exif is stored in two parts, and what the write adds would not fit in "
                        "the first, where most programs read it"));
                EXPECT_EQ(bridgetest::fileBytes(inTwo), split);
                continue;
            }
            ASSERT_TRUE(run(name, choices, inTwo)) << qPrintable(MetadataOperation::lastFailure());
            const QHash<QString, Reading> after = secondreader::readAll({ inOne, inTwo });
            const bool sameThumbnail = variant.thumbnail.isEmpty();
            const QJsonObject two = tagsOf(after[inTwo], sameThumbnail);
            const QJsonObject one = tagsOf(after[inOne], sameThumbnail);
            QStringList differing;
            for (const QString &key : QStringList(two.keys()) + QStringList(one.keys())) {
                if (two.value(key) != one.value(key) && !differing.contains(key))
                    differing << key;
            }
            EXPECT_EQ(differing, QStringList());
            const bool kept = after[inOne].has(QStringLiteral("EXIF:IFD1:ThumbnailImage"));
            if (!sameThumbnail && kept) {
                EXPECT_EQ(
                    after[inTwo].value(QStringLiteral("EXIF:IFD1:ThumbnailImage")).toString().toLatin1(),
                    thumbnail);
            }
            EXPECT_EQ(after[inTwo].has(QStringLiteral("EXIF:IFD1:ThumbnailImage")), kept);
        }
        // The check reads it whole too: where the second segment is gone,
        // or stands apart from the first, the thumbnail is lost.
        const qsizetype second = split.indexOf(QByteArray("\xff\xe1", 2), split.indexOf("Exif") + 4);
        const qsizetype length = 2 + qFromBigEndian<quint16>(split.constData() + second + 2);
        const QByteArray segment = split.mid(second, length);
        QByteArray apart = split;
        apart.remove(second, length);
        // After the segment that followed it.
        ASSERT_EQ(quint8(apart[second]), 0xff);
        QByteArray moved = apart;
        moved.insert(second + 2 + qFromBigEndian<quint16>(apart.constData() + second + 2), segment);
        const auto bytesOf = [](const QByteArray &bytes) {
            return std::span(
                reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
        };
        engine::check::WriteRequest request;
        request.clean.gps = true;
        EXPECT_EQ(engine::check::refusal(bytesOf(split), bytesOf(split), request), std::nullopt);
        EXPECT_EQ(engine::check::refusal(bytesOf(split), bytesOf(apart), request),
            std::optional<std::string>("its thumbnail would be lost"));
        EXPECT_TRUE(engine::check::refusal(bytesOf(split), bytesOf(moved), request).has_value());
    }
}

// A JPEG that holds its Exif twice: readers show both copies, the library
// only the first. A clean of the Exif takes the second with the first; a
// write and a clean of the position leave it, and say so.
TEST_F(WriteAndClearCases, AFurtherCopyOfTheExifGoesWithItsCleanAndIsToldOtherwise)
{
    const QByteArray original
        = bridgetest::fileBytes(copy(QStringLiteral("GPS.jpg"), QStringLiteral("source.jpg")));
    const qsizetype at = original.indexOf(QByteArray("Exif\0\0", 6)) - 4;
    ASSERT_GT(at, 0);
    const qsizetype length = 2 + qFromBigEndian<quint16>(original.constData() + at + 2);
    const QByteArray exifSegment = original.mid(at, length);
    QByteArray twice = original;
    twice.insert(at + length, exifSegment);
    const auto photo = [&](const char *name) {
        const QString path = m_dir.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(twice) == twice.size());
        return path;
    };
    const QString told = QStringLiteral("another copy of the Exif, further into the file, stays as it was");

    Shortfalls shortfalls;
    const QString written = photo("written.jpg");
    write(written, { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada Lovelace") } }, false,
        &shortfalls);
    EXPECT_TRUE(bridgetest::fileBytes(written).contains(exifSegment));
    ASSERT_EQ(shortfalls.size(), 1);
    EXPECT_EQ(shortfalls.front().kind, Shortfall::Kind::OlderCopyStays);
    EXPECT_EQ(shortfalls.front().reason, told);

    const QString withoutPosition = photo("without-position.jpg");
    clear(withoutPosition, false, false, true, false, false, false, &shortfalls);
    EXPECT_TRUE(bridgetest::fileBytes(withoutPosition).contains(exifSegment));
    ASSERT_EQ(shortfalls.size(), 1);
    EXPECT_EQ(shortfalls.front().kind, Shortfall::Kind::Kept);
    EXPECT_EQ(shortfalls.front().key, QStringLiteral("gps"));
    EXPECT_EQ(shortfalls.front().reason, told);

    // The check lets the copy go with the Exif, and only with it.
    const auto bytesOf = [](const QByteArray &bytes) {
        return std::span(
            reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    };
    const QByteArray withoutCopy = original;
    engine::check::WriteRequest request;
    request.clean.gps = true;
    EXPECT_EQ(engine::check::refusal(bytesOf(twice), bytesOf(withoutCopy), request),
        std::optional<std::string>("a further copy of its Exif would be lost"));
    request.clean.exif = true;
    // The first copy's position stays in this pair, as though the clean
    // listed it.
    request.listed = { "gps" };
    EXPECT_EQ(engine::check::refusal(bytesOf(twice), bytesOf(withoutCopy), request), std::nullopt);

    // Of the Exif alone, and of everything: the library's rebuild, which
    // keeps the further copy, is no guide to what the clean leaves.
    for (const bool everything : { false, true }) {
        SCOPED_TRACE(everything ? "a clean of everything" : "a clean of the Exif");
        const QString cleaned = photo(everything ? "cleaned-whole.jpg" : "cleaned.jpg");
        clear(cleaned, true, everything, everything, everything, everything, everything, &shortfalls);
        EXPECT_TRUE(shortfalls.isEmpty());
        EXPECT_FALSE(bridgetest::fileBytes(cleaned).contains(exifSegment));
        const Reading after = secondreader::read(cleaned);
        EXPECT_TRUE(after.value(QStringLiteral("EXIF:IFD0:Make")).isUndefined());
        EXPECT_TRUE(after.value(QStringLiteral("EXIF:IFD0:Model")).isUndefined());
    }
}

// A photo is written where it stands: what a write or a clean does not name
// stays byte for byte, in each container, where the library's rebuild
// changed it. A JPEG keeps an ICC profile whose header says it is shorter
// than its segment, a Photoshop block holding only a digest, and a time
// stored without its zone when another dataset is written; a JPEG with no
// Photoshop block keeps both its comments when it gains IPTC; a JPEG 2000
// keeps its header's resolution and channel boxes; a Photoshop file and a
// PNG keep every other resource and chunk; a simple WebP keeps its picture
// and gains the extended header that says it holds metadata. Each is
// written with several values and cleaned of each group, and read back.
TEST_F(WriteAndClearCases, EachContainerKeepsWhatTheWriteDoesNotNameWhereItStands)
{
    const QVariantMap values {
        { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada Lovelace") },
        { QStringLiteral("Iptc.Application2.City"), QStringLiteral("Zürich") },
        { QStringLiteral("Xmp.aux.Lens"), QStringLiteral("50mm f/1.8") },
    };
    using Step = std::function<void(const QString &)>;
    const std::vector<std::pair<const char *, Step>> steps {
        { "write", [&](const QString &path) { write(path, values); } },
        { "clean Exif", [&](const QString &path) { clear(path, true, false, false, false, false, false); } },
        { "clean IPTC", [&](const QString &path) { clear(path, false, false, false, false, true, false); } },
        { "clean XMP", [&](const QString &path) { clear(path, false, false, false, false, false, true); } },
        { "clean comment",
            [&](const QString &path) { clear(path, false, false, false, true, false, false); } },
    };

    // The JPEG: its ICC profile says it holds 548 bytes of its 556.
    QByteArray profile(556, 'p');
    profile.replace(0, 4, bigEndian(548, 4));
    const QByteArray iccSegment = segment('\xe2', QByteArray("ICC_PROFILE\0\x01\x01", 14) + profile);
    const QByteArray storedTime("\x1c\x02\x3c\x00\x06"
                                "195044",
        11);
    const QByteArray iptc = QByteArray("\x1c\x02\x00\x00\x02\x00\x04", 7) + storedTime;
    // A Photoshop segment of a digest alone, which stays but through a clean
    // of the IPTC, which takes the digest with the IPTC.
    const QByteArray digestOnly = segment(
        '\xed', QByteArray("Photoshop 3.0\0", 14) + photoshopResource(0x0425, QByteArray(16, '\x11')));
    const QByteArray withIptc
        = segment('\xed', QByteArray("Photoshop 3.0\0", 14) + photoshopResource(0x0404, iptc));
    QByteArray jpeg
        = bridgetest::fileBytes(copy(QStringLiteral("exiv2-empty.jpg"), QStringLiteral("base.jpg")));
    jpeg.insert(2, iccSegment + withIptc + digestOnly);
    // Two comments, which the library's rebuild makes one.
    const QByteArray firstComment = segment('\xfe', QByteArray("A first comment"));
    const QByteArray secondComment = segment('\xfe', QByteArray("A second comment"));
    QByteArray commented
        = bridgetest::fileBytes(copy(QStringLiteral("exiv2-empty.jpg"), QStringLiteral("commented.jpg")));
    commented.insert(2, firstComment + secondComment);

    // The JPEG 2000: its header box with resolution and channel boxes.
    QByteArray jp2 = bridgetest::fileBytes(copy(QStringLiteral("Reagan.jp2"), QStringLiteral("base.jp2")));
    const QByteArray resolution
        = box("res ", box("resc", QByteArray("\x00\x48\x00\x01\x00\x48\x00\x01\x00\x00", 10)));
    const QByteArray channels = box("cdef",
        QByteArray("\x00\x03\x00\x00\x00\x00\x00\x01\x00\x01\x00\x00\x00\x02\x00\x02\x00\x00\x00\x03", 20));
    const qsizetype headerAt = jp2.indexOf("jp2h") - 4;
    const quint32 headerSize = qFromBigEndian<quint32>(jp2.constData() + headerAt);
    jp2.insert(headerAt + qsizetype(headerSize), resolution + channels);
    jp2.replace(headerAt, 4, bigEndian(headerSize + quint32(resolution.size() + channels.size()), 4));
    const QByteArray header = jp2.mid(headerAt, qsizetype(headerSize) + resolution.size() + channels.size());

    // A simple WebP, of its picture alone.
    const QByteArray extended = bridgetest::fileBytes(copy(QStringLiteral("exiv2-bug1199.webp")));
    const qsizetype pictureAt = extended.indexOf("VP8 ");
    const QByteArray picture = extended.mid(
        pictureAt, 8 + qsizetype(qFromLittleEndian<quint32>(extended.constData() + pictureAt + 4)));
    QByteArray webp = QByteArray("RIFF", 4) + QByteArray(4, '\0') + QByteArray("WEBP", 4) + picture;
    qToLittleEndian(quint32(webp.size() - 8), webp.data() + 4);

    struct Variant
    {
        const char *name;
        QByteArray bytes;
        // What each step keeps byte for byte, what only the steps that
        // leave the IPTC alone keep, and what all but its clean keep.
        QList<QByteArray> kept;
        QList<QByteArray> keptWithIptc;
        QList<QByteArray> keptButByItsClean = {};
        std::string_view itsClean = "clean IPTC";
    };
    const Variant variants[] = {
        { "photo.jpg", jpeg, { iccSegment }, { withIptc }, { storedTime, digestOnly } },
        { "commented.jpg", commented, {}, {}, { firstComment + secondComment }, "clean comment" },
        { "photo.jp2", jp2, { header }, {} },
        { "photo.psd", bridgetest::fileBytes(copy(QStringLiteral("exiv2-photoshop.psd"))), {}, {} },
        { "photo.png", bridgetest::fileBytes(copy(QStringLiteral("ReaganSmallPng.png"))), {}, {} },
        { "photo.webp", webp, { picture }, {} },
    };
    for (const Variant &variant : variants) {
        for (const auto &[stepName, step] : steps) {
            SCOPED_TRACE(std::string(variant.name) + ", " + stepName);
            const QString path = m_dir.filePath(QLatin1String(variant.name));
            QFile::remove(path);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(variant.bytes) == variant.bytes.size());
            file.close();
            const Reading before = secondreader::read(path);
            step(path);
            const QByteArray written = bridgetest::fileBytes(path);
            const bool iptcNamed
                = std::string_view(stepName) == "write" || std::string_view(stepName) == "clean IPTC";
            for (const QByteArray &kept : variant.kept)
                EXPECT_TRUE(written.contains(kept));
            for (const QByteArray &kept : variant.keptWithIptc)
                EXPECT_EQ(written.contains(kept), !iptcNamed);
            for (const QByteArray &kept : variant.keptButByItsClean)
                EXPECT_EQ(written.contains(kept), std::string_view(stepName) != variant.itsClean);
            const Reading after = secondreader::read(path);
            for (const QString &warning : after.warnings)
                EXPECT_TRUE(before.warnings.contains(warning)) << warning.toStdString();
            if (std::string_view(stepName) == "write") {
                EXPECT_EQ(after.value(QStringLiteral("EXIF:IFD0:Artist")).toString(),
                    QStringLiteral("Ada Lovelace"));
                EXPECT_EQ(
                    after.value(QStringLiteral("XMP:XMP-aux:Lens")).toString(), QStringLiteral("50mm f/1.8"));
                if (std::string_view(variant.name) != "photo.webp") {
                    EXPECT_EQ(after.value(QStringLiteral("IPTC:City")).toString(), QStringLiteral("Zürich"));
                }
            }
        }
    }
}

// The check reads a photo's XMP to tell what a write changed in it: a
// packet that does not read whole as XML is damaged, but a sound one in a
// form the check does not take (a collection) is said as what it is.
TEST_F(WriteAndClearCases, AnXmpPacketTheCheckDoesNotTakeIsSaidSoundOrDamaged)
{
    const QByteArray jpeg
        = bridgetest::fileBytes(copy(QStringLiteral("Reagan.jpg"), QStringLiteral("r.jpg")));
    ASSERT_TRUE(jpeg.startsWith("\xff\xd8"));
    const auto withXmp = [&](const QByteArray &properties) {
        const QByteArray packet = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29)
            + "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
              "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
              "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:aux=\"http://ns.adobe.com/exif/1.0/aux/\">"
            + properties + "</rdf:Description></rdf:RDF></x:xmpmeta>";
        QByteArray segment("\xff\xe1", 2);
        segment.append(char((packet.size() + 2) >> 8))
            .append(char((packet.size() + 2) & 0xff))
            .append(packet);
        return jpeg.left(2) + segment + jpeg.mid(2);
    };
    const auto bytesOf = [](const QByteArray &bytes) {
        return std::span(
            reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    };
    const QByteArray lens("<aux:Lens>Fifty</aux:Lens>");
    engine::check::WriteRequest request;
    request.values.push_back({ "Xmp.aux.Lens", "Fifty" });
    const std::pair<QByteArray, std::optional<std::string>> cases[] = {
        { "<dc:subject><rdf:Bag><rdf:li>harbour</rdf:li></rdf:Bag></dc:subject>", std::nullopt },
        { "<dc:relation rdf:parseType=\"Collection\"><rdf:Description rdf:about=\"a\"/></dc:relation>",
            "its XMP, though sound, is written in a form that could not be checked after a change" },
        { "<dc:subject><rdf:Bag><rdf:li>harbour</rdf:Bag></dc:subject>",
            "its XMP is damaged, so a change to it could not be checked" },
    };
    for (const auto &[properties, words] : cases) {
        SCOPED_TRACE(properties.toStdString());
        EXPECT_EQ(engine::check::refusal(
                      bytesOf(withXmp(properties)), bytesOf(withXmp(properties + lens)), request),
            words);
    }
}

// A written value's copies in the other standards and a PNG's own texts
// follow it where they held what it held, each in its own form (a list
// stays a list, a language alternative keeps its other languages); a copy
// that held another value is another person's and stays; a copy the write
// cannot reach (the place shown in the IPTC extension's structure,
// Photoshop's own resolution) is named; a clean of the Exif takes the PNG's
// texts that repeat it. Each read back with exiftool, in every format that keeps them.
TEST_F(WriteAndClearCases, AWrittenValuesCopiesInTheOtherStandardsFollowIt)
{
    const QVariantMap creator {
        { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Bob; Dan") },
        { QStringLiteral("Exif.Image.Copyright"), QStringLiteral("(c) Bob") },
        { QStringLiteral("Iptc.Application2.Caption"), QStringLiteral("A bay") },
        { QStringLiteral("Iptc.Application2.City"), QStringLiteral("Zug") },
    };
    const QStringList people { QStringLiteral("-EXIF:Artist=Ada"), QStringLiteral("-IPTC:By-line=Ada"),
        QStringLiteral("-XMP-dc:Creator=Ada"), QStringLiteral("-EXIF:Copyright=(c) Ada"),
        QStringLiteral("-IPTC:CopyrightNotice=(c) Carol"), QStringLiteral("-XMP-dc:Rights=(c) Ada"),
        QStringLiteral("-XMP-dc:Rights-de=(c) Ada, Deutschland"),
        QStringLiteral("-EXIF:ImageDescription=A harbour"),
        QStringLiteral("-IPTC:Caption-Abstract=A harbour"), QStringLiteral("-XMP-dc:Description=A harbour"),
        QStringLiteral("-IPTC:City=Bern"), QStringLiteral("-XMP-iptcExt:LocationShownCity=Bern") };
    const QJsonValue bobAndDan(QJsonArray { QStringLiteral("Bob"), QStringLiteral("Dan") });
    const QHash<QString, QJsonValue> followed {
        { QStringLiteral("EXIF:IFD0:Artist"), QStringLiteral("Bob; Dan") },
        { QStringLiteral("IPTC:By-line"), bobAndDan },
        { QStringLiteral("XMP:XMP-dc:Creator"), bobAndDan },
        { QStringLiteral("EXIF:IFD0:Copyright"), QStringLiteral("(c) Bob") },
        { QStringLiteral("IPTC:CopyrightNotice"), QStringLiteral("(c) Carol") },
        { QStringLiteral("XMP:XMP-dc:Rights"), QStringLiteral("(c) Bob") },
        { QStringLiteral("XMP:XMP-dc:Rights-de"), QStringLiteral("(c) Ada, Deutschland") },
        { QStringLiteral("EXIF:IFD0:ImageDescription"), QStringLiteral("A bay") },
        { QStringLiteral("XMP:XMP-dc:Description"), QStringLiteral("A bay") },
        { QStringLiteral("XMP:XMP-iptcExt:LocationShownCity"), QStringLiteral("Bern") },
    };
    const Shortfall placeShown { Shortfall::Kind::OlderCopyStays, QStringLiteral("Iptc.Application2.City"),
        QStringLiteral("the place shown that its XMP describes keeps the old value") };

    // A PNG's own texts as exiftool writes them beside the Exif, and one of
    // another's.
    const QStringList pngTexts { QStringLiteral("-PNG:Artist=Ada"), QStringLiteral("-PNG:Copyright=(c) Ada"),
        QStringLiteral("-PNG:Description=A harbour"), QStringLiteral("-PNG:Software=Another program") };
    const QVariantMap exifValues {
        { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Bob") },
        { QStringLiteral("Exif.Image.Copyright"), QStringLiteral("(c) Bob") },
        { QStringLiteral("Exif.Image.ImageDescription"), QStringLiteral("A bay") },
        { QStringLiteral("Exif.Photo.UserComment"), QStringLiteral("Windy") },
    };
    const QHash<QString, QJsonValue> pngFollowed {
        { QStringLiteral("PNG:Artist"), QStringLiteral("Bob") },
        { QStringLiteral("PNG:Copyright"), QStringLiteral("(c) Bob") },
        { QStringLiteral("PNG:Description"), QStringLiteral("A bay") },
        { QStringLiteral("PNG:Software"), QStringLiteral("Another program") },
        { QStringLiteral("PNG:Comment"), QStringLiteral("Windy") },
    };
    const QHash<QString, QJsonValue> pngCleaned {
        { QStringLiteral("PNG:Artist"), QJsonValue(QJsonValue::Undefined) },
        { QStringLiteral("PNG:Copyright"), QJsonValue(QJsonValue::Undefined) },
        { QStringLiteral("PNG:Description"), QJsonValue(QJsonValue::Undefined) },
        { QStringLiteral("PNG:Software"), QStringLiteral("Another program") },
    };

    // The Exif artist that held the IPTC by-line follows it, with its own
    // XMP; another's stays.
    const QStringList byLine { QStringLiteral("-EXIF:Artist=Ada"), QStringLiteral("-IPTC:By-line=Ada"),
        QStringLiteral("-XMP-tiff:Artist=Ada"), QStringLiteral("-EXIF:Copyright=(c) Eve"),
        QStringLiteral("-IPTC:CopyrightNotice=(c) Ada") };
    const QHash<QString, QJsonValue> byLineFollowed {
        { QStringLiteral("EXIF:IFD0:Artist"), QStringLiteral("Finn") },
        { QStringLiteral("XMP:XMP-tiff:Artist"), QStringLiteral("Finn") },
        { QStringLiteral("IPTC:By-line"), QStringLiteral("Finn") },
        { QStringLiteral("EXIF:IFD0:Copyright"), QStringLiteral("(c) Eve") },
        { QStringLiteral("IPTC:CopyrightNotice"), QStringLiteral("(c) Finn") },
    };

    struct Variant
    {
        const char *name;
        const char *sample;
        QStringList made;
        // A write of these values, or a clean of the Exif where none.
        QVariantMap values;
        QHash<QString, QJsonValue> expected;
        Shortfalls listed = {};
    };
    const Variant variants[] = {
        { "a JPEG", "exiv2-empty.jpg", people, creator, followed, { placeShown } },
        { "a TIFF", "mini9.tif", people, creator, followed, { placeShown } },
        { "a Photoshop file", "exiv2-photoshop.psd", people, creator, followed, { placeShown } },
        { "a PNG's texts", "ReaganSmallPng.png", pngTexts, exifValues, pngFollowed },
        { "a PNG cleaned of its Exif", "ReaganSmallPng.png", pngTexts, {}, pngCleaned },
        { "Photoshop's own resolution", "Reagan.jpg", {},
            { { QStringLiteral("Exif.Image.XResolution"), 150.0 } },
            { { QStringLiteral("EXIF:IFD0:XResolution"), 150 },
                { QStringLiteral("Photoshop:XResolution"), 300 } },
            { { Shortfall::Kind::OlderCopyStays, QStringLiteral("Exif.Image.XResolution"),
                QStringLiteral("the resolution Photoshop keeps of its own keeps the old value") } } },
        { "a caption in the IPTC's line breaks", "exiv2-empty.jpg",
            { QStringLiteral("-EXIF:ImageDescription=A\nharbour"),
                QStringLiteral("-IPTC:Caption-Abstract=A\rharbour") },
            { { QStringLiteral("Exif.Image.ImageDescription"), QStringLiteral("A bay") } },
            { { QStringLiteral("IPTC:Caption-Abstract"), QStringLiteral("A bay") } } },
        { "the by-line written", "exiv2-empty.jpg", byLine,
            { { QStringLiteral("Iptc.Application2.Byline"), QStringLiteral("Finn") },
                { QStringLiteral("Iptc.Application2.Copyright"), QStringLiteral("(c) Finn") } },
            byLineFollowed },
    };
    for (const Variant &variant : variants) {
        SCOPED_TRACE(variant.name);
        const QString path = copy(QLatin1String(variant.sample),
            QStringLiteral("%1-%2").arg(&variant - variants).arg(QLatin1String(variant.sample)));
        // The PNG's Exif is set by the library, as exiftool would add its
        // own beside the converter's.
        if (std::string_view(variant.sample).ends_with(".png")) {
            ASSERT_TRUE(bridgetest::peerModify(path,
                { QStringLiteral("set Exif.Image.Artist Ada"),
                    QStringLiteral("set Exif.Image.Copyright (c) Ada"),
                    QStringLiteral("set Exif.Image.ImageDescription A harbour") }));
        }
        if (!variant.made.isEmpty()) {
            ASSERT_TRUE(secondreader::make(
                QStringList { QStringLiteral("-overwrite_original") } + variant.made + QStringList { path }));
        }
        const Reading before = secondreader::read(path);
        Shortfalls listed;
        if (variant.values.isEmpty())
            clear(path, true, false, false, false, false, false, &listed);
        else
            write(path, variant.values, false, &listed);
        EXPECT_EQ(listed, variant.listed);
        const Reading after = secondreader::read(path);
        for (auto expected = variant.expected.constBegin(); expected != variant.expected.constEnd();
             ++expected)
            EXPECT_EQ(after.value(expected.key()).toVariant(), expected.value().toVariant())
                << qPrintable(expected.key());
        for (const QString &warning : after.warnings)
            EXPECT_TRUE(before.warnings.contains(warning)) << qPrintable(warning);
    }
}

// A value its directory gives twice, as a writer that added one without
// looking leaves it, is written in both entries: readers list both, and the
// check refuses a file that leaves the second with the old value.
TEST_F(WriteAndClearCases, AValueItsDirectoryGivesTwiceIsWrittenInBoth)
{
    const QString path = copy(QStringLiteral("Reagan.jpg"));
    QByteArray bytes = bridgetest::fileBytes(path);
    // The software's entry made a second modify date, of the same moment.
    const qsizetype tiff = bytes.indexOf(QByteArray("Exif\0\0", 6)) + 6;
    const qsizetype directory = tiff + qFromBigEndian<quint32>(bytes.constData() + tiff + 4);
    qsizetype software = directory + 2;
    while (qFromBigEndian<quint16>(bytes.constData() + software) != 0x0131)
        software += 12;
    const qsizetype value = tiff + qFromBigEndian<quint32>(bytes.constData() + software + 8);
    bytes.replace(software, 8, QByteArray("\x01\x32\0\x02\0\0\0\x14", 8));
    bytes.replace(value, 20, QByteArray("2016:09:13 11:58:16\0", 20));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    file.close();
    ASSERT_EQ(secondreader::read(path).value(QStringLiteral("EXIF:IFD0:ModifyDate")),
        QJsonValue(QStringLiteral("2016:09:13 11:58:16")));

    Shortfalls listed;
    write(path, { { QStringLiteral("Exif.Image.DateTime"), QStringLiteral("2016:09:13 12:58:16") } }, false,
        &listed);
    EXPECT_EQ(listed, Shortfalls());
    const QByteArray written = bridgetest::fileBytes(path);
    EXPECT_EQ(written.count("2016:09:13 12:58:16"), 2) << "both entries";
    EXPECT_FALSE(written.contains("2016:09:13 11:58:16"));
}

// Photoshop's digest of the IPTC, by which readers tell that the XMP was
// kept in step with the IPTC, stays current through a write that changes
// the IPTC wherever it stood current: in a TIFF's block of resources
// (readers take it for that of the IPTC beside the block), in a Photoshop
// file's resources, in a JPEG's Photoshop segment, also where the IPTC was
// empty and gains a dataset; a digest that was not current stays as it was.
TEST_F(WriteAndClearCases, TheIptcDigestStaysCurrentWhereTheIptcChanges)
{
    const QVariantMap values {
        { QStringLiteral("Iptc.Application2.City"), QStringLiteral("Zug") },
        { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada Lovelace") },
    };
    const QByteArray stale(16, '\x11');
    const auto withoutIptc = [&](const QString &path) {
        return secondreader::make(
            { QStringLiteral("-overwrite_original"), QStringLiteral("-IPTC:all="), path });
    };
    // A Photoshop file's resources with a digest of no IPTC at all.
    const auto withDigestOf = [&](const QString &path, const QByteArray &digest) {
        QByteArray psd = bridgetest::fileBytes(path);
        const qsizetype resourcesAt = 26 + 4 + qFromBigEndian<quint32>(psd.constData() + 26);
        const quint32 length = qFromBigEndian<quint32>(psd.constData() + resourcesAt);
        const QByteArray resource = photoshopResource(0x0425, digest);
        psd.insert(resourcesAt + 4 + qsizetype(length), resource);
        qToBigEndian(quint32(length + quint32(resource.size())), psd.data() + resourcesAt);
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(psd) == psd.size();
    };
    struct Variant
    {
        const char *name;
        const char *sample;
        std::function<bool(const QString &)> made;
        // Whether the digest was current, and so is after the write.
        bool current = true;
    };
    const Variant variants[] = {
        { "a TIFF", "Reagan.tiff",
            [](const QString &path) {
                return secondreader::make({ QStringLiteral("-overwrite_original"),
                    QStringLiteral("-IPTCDigest=new"), QStringLiteral("-XMP-dc:Title=A carrier"), path });
            } },
        { "a Photoshop file", "exiv2-photoshop.psd", [](const QString &) { return true; } },
        { "a Photoshop file without IPTC", "exiv2-photoshop.psd",
            [&](const QString &path) {
                return withoutIptc(path)
                    && withDigestOf(path, QCryptographicHash::hash(QByteArray(), QCryptographicHash::Md5));
            } },
        { "a Photoshop file whose digest is not current", "exiv2-photoshop.psd",
            [&](const QString &path) { return withoutIptc(path) && withDigestOf(path, stale); }, false },
        { "a JPEG", "Reagan.jpg", [](const QString &) { return true; } },
    };
    for (const Variant &variant : variants) {
        SCOPED_TRACE(variant.name);
        const QString path = copy(QLatin1String(variant.sample),
            QStringLiteral("digest-%1-%2").arg(&variant - variants).arg(QLatin1String(variant.sample)));
        ASSERT_TRUE(variant.made(path));
        const Reading before = secondreader::read(path);
        ASSERT_TRUE(before.has(QStringLiteral("Photoshop:IPTCDigest")));
        write(path, values);
        const Reading after = secondreader::read(path);
        EXPECT_EQ(after.value(QStringLiteral("IPTC:City")).toString(), QStringLiteral("Zug"));
        if (variant.current)
            EXPECT_EQ(after.value(QStringLiteral("Photoshop:IPTCDigest")),
                after.value(QStringLiteral("File:CurrentIPTCDigest")));
        else
            EXPECT_EQ(after.value(QStringLiteral("Photoshop:IPTCDigest")),
                before.value(QStringLiteral("Photoshop:IPTCDigest")));
        for (const QString &warning : after.warnings)
            EXPECT_TRUE(before.warnings.contains(warning) || !variant.current) << qPrintable(warning);
    }
}

// A clean takes every copy of what it names that readers show: the IPTC of
// every page of a TIFF, a JPEG 2000 plug-in's further boxes of the Exif and
// of the IPTC; a write brings the pages' IPTC and the further box's in
// step where they held what the IPTC held; where a copy stays (a further
// Exif box through a write or a clean of the orientation), the result
// screen names it. Read back with exiftool, every group and page apart.
TEST_F(WriteAndClearCases, ACleanTakesEveryCopyOfWhatItNamesAndAWriteBringsThemInStep)
{
    // A document of two pages, each with the same IPTC, in both orders.
    const auto dataset = [](char number, const QByteArray &value) {
        return QByteArray("\x1c\x02", 2) + number + bigEndian(quint32(value.size()), 2) + value;
    };
    const QByteArray iptc = dataset('\x00', QByteArray("\x00\x04", 2)) + dataset('\x19', "alps")
        + dataset('\x19', "snow") + dataset('\x50', "Ada") + dataset('\x5a', "Bern");
    const auto pages = [&](bool motorola) {
        return [=](const QString &path) {
            return testsupport::writePages(path, { Qt::red, Qt::green }, motorola, {}, iptc);
        };
    };
    // A JPEG 2000 file whose plug-in's further boxes hold the Exif, turned,
    // and the IPTC.
    const auto furtherBoxes = [&](const QString &path) {
        QByteArray jp2 = bridgetest::fileBytes(path);
        const auto boxAt = [&](const char *uuid) {
            const qsizetype at = jp2.indexOf(QByteArray(uuid, 16)) - 8;
            return jp2.mid(at, qFromBigEndian<quint32>(jp2.constData() + at));
        };
        QByteArray tiff = boxAt("JpgTiffExif->JP2").mid(24);
        const bool intel = tiff.startsWith("II");
        const auto u16 = [&](qsizetype at) {
            return intel ? qFromLittleEndian<quint16>(tiff.constData() + at)
                         : qFromBigEndian<quint16>(tiff.constData() + at);
        };
        const qsizetype first = intel ? qFromLittleEndian<quint32>(tiff.constData() + 4)
                                      : qFromBigEndian<quint32>(tiff.constData() + 4);
        for (int i = 0; i < u16(first); ++i) {
            const qsizetype entry = first + 2 + 12 * i;
            if (u16(entry) == 0x0112)
                tiff[entry + 8 + (intel ? 0 : 1)] = 6;
        }
        const QByteArray iptcData
            = boxAt("\x33\xc7\xa4\xd2\xb8\x1d\x47\x23\xa0\xba\xf1\xa3\xe0\x97\xad\x38").mid(24);
        const QByteArray further = box("uuid", QByteArray::fromHex("0537cdab9d0c4431a72afa561f2a113e") + tiff)
            + box("uuid", QByteArray::fromHex("09a14e97c0b442e0bebf36df6f0ce36f") + iptcData);
        jp2.insert(jp2.indexOf("jp2c") - 4, further);
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(jp2) == jp2.size();
    };

    const QString furtherExif
        = QStringLiteral("another copy of the Exif, further into the file, stays as it was");
    const QVariantMap keywords { { QStringLiteral("Iptc.Application2.Keywords"), QStringLiteral("ice") } };
    const QVariantMap city { { QStringLiteral("Iptc.Application2.City"), QStringLiteral("Zug") },
        { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Bob") } };
    const QJsonValue none(QJsonValue::Undefined);
    struct Step
    {
        const char *name;
        std::array<bool, 6> clean;
        QVariantMap values = {};
        // What exiftool reads after it, and what the result screen lists.
        QHash<QString, QJsonValue> expected = {};
        Shortfalls listed = {};
    };
    struct Variant
    {
        const char *name;
        const char *sample;
        std::function<bool(const QString &)> made;
        std::vector<Step> steps;
    };
    const std::vector<Step> pageSteps {
        { "clean IPTC", { false, false, false, false, true, false }, {},
            { { QStringLiteral("IPTC:Keywords"), none }, { QStringLiteral("IPTC:IPTC2:Keywords"), none },
                { QStringLiteral("IPTC:IPTC2:By-line"), none } } },
        { "write", {}, keywords,
            { { QStringLiteral("IPTC:Keywords"), QStringLiteral("ice") },
                { QStringLiteral("IPTC:IPTC2:Keywords"), QStringLiteral("ice") },
                { QStringLiteral("IPTC:IPTC2:By-line"), QStringLiteral("Ada") } } },
    };
    // Of six, whose last two the library does not read: their IPTC stays,
    // and is named.
    const QString beyond
        = QStringLiteral("a page after the fourth keeps its own IPTC, which stays as it was");
    const auto sixPages = [&](const QString &path) {
        return testsupport::writePages(
            path, { Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta }, false, {}, iptc);
    };
    const std::vector<Step> sixPageSteps {
        { "clean IPTC", { false, false, false, false, true, false }, {},
            { { QStringLiteral("IPTC:Keywords"), none } },
            { { Shortfall::Kind::Kept, QStringLiteral("iptc"), beyond } } },
        { "write", {}, keywords, { { QStringLiteral("IPTC:IPTC2:Keywords"), QStringLiteral("ice") } },
            { { Shortfall::Kind::OlderCopyStays, QStringLiteral("Iptc.Application2.Keywords"), beyond } } },
    };
    const Variant variants[] = {
        { "a document of two pages", "two-pages.tif", pages(false), pageSteps },
        { "a document of six pages", "six-pages.tif", sixPages, sixPageSteps },
        { "a document of two pages, Motorola's order", "two-pages-mm.tif", pages(true), pageSteps },
        { "a JPEG 2000 plug-in's further boxes", "Reagan.jp2", furtherBoxes,
            {
                { "clean Exif", { true, false, false, false, false, false }, {},
                    { { QStringLiteral("EXIF:IFD0:Orientation"), 1 },
                        { QStringLiteral("EXIF:IFD0:Artist"), none } } },
                { "clean orientation", { false, true, false, false, false, false }, {},
                    { { QStringLiteral("EXIF:IFD0:Orientation"), 6 } },
                    { { Shortfall::Kind::Kept, QStringLiteral("orientation"), furtherExif } } },
                { "clean IPTC", { false, false, false, false, true, false }, {},
                    { { QStringLiteral("IPTC:City"), none }, { QStringLiteral("IPTC:IPTC2:City"), none } } },
                { "write", {}, city,
                    { { QStringLiteral("IPTC:City"), QStringLiteral("Zug") },
                        { QStringLiteral("IPTC:IPTC2:City"), QStringLiteral("Zug") } },
                    { { Shortfall::Kind::OlderCopyStays, QStringLiteral("Exif.Image.Artist"),
                        furtherExif } } },
            } },
    };
    for (const Variant &variant : variants) {
        for (const Step &step : variant.steps) {
            SCOPED_TRACE(std::string(variant.name) + ", " + step.name);
            const QString path = m_dir.filePath(QLatin1String(variant.sample));
            QFile::remove(path);
            if (std::string_view(variant.sample) == "Reagan.jp2")
                copy(QLatin1String(variant.sample));
            ASSERT_TRUE(variant.made(path));
            const Reading before = secondreader::read(path);
            Shortfalls listed;
            const std::array<bool, 6> &c = step.clean;
            if (step.values.isEmpty())
                clear(path, c[0], c[1], c[2], c[3], c[4], c[5], &listed);
            else
                write(path, step.values, false, &listed);
            EXPECT_EQ(listed, step.listed);
            const Reading after = secondreader::read(path);
            for (auto expected = step.expected.constBegin(); expected != step.expected.constEnd();
                 ++expected) {
                const QJsonValue value = after.value(expected.key());
                EXPECT_EQ((value.isArray() && value.toArray().size() == 1 ? value.toArray().first() : value)
                              .toVariant(),
                    expected.value().toVariant())
                    << qPrintable(expected.key());
            }
            for (const QString &warning : after.warnings)
                EXPECT_TRUE(before.warnings.contains(warning)) << qPrintable(warning);
        }
    }
}
