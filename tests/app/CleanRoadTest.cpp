// SPDX-License-Identifier: GPL-3.0-or-later
// A user cleans photos an image converter wrote as PNG files and camera
// JPEGs that keep more beside their Exif, IPTC and XMP (a camera's own
// segment, IPTC in a trailer after the picture, a maker note's own
// rotation (also in a Canon note another program moved without its
// offsets, which the library reads from where they say), a comment in the
// wrong directory, a drone's position in its own
// XMP, a thermal camera's in its own GPS record), through the program's own
// screens: one group at a time and all six at once, each time as copies
// into a folder of their own. exiftool then finds nothing of what the
// clean named in any copy, in any form, beside what the result screen
// lists as left; what the clean did not name, and the picture, stay, and
// so does a trailer, byte for byte; the drone's and the thermal camera's
// every other value (the gimbal's angles, the raw thermal picture) reads
// as it did.

#include "UserRoadFixture.h"

#include "batch/CleanMetadataViewController.h"
#include "batch/ResultViewController.h"
#include "common/Localization.h"
#include "editor/MetadataEditorViewController.h"
#include "support/AlertScript.h"
#include "support/CameraSamples.h"
#include "support/QtPrinters.h"
#include "support/SecondReader.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <functional>

using secondreader::family0;
using secondreader::family1;
using secondreader::isExifTextCopy;
using secondreader::isXmpTextCopy;
using secondreader::tagName;
using shelltest::UserRoadFixture;

namespace {

constexpr int Yes = platform::Alert::FirstButton;

// Whether exiftool's tag is a value of the group, in any form it finds.
bool isExif(const QString &key)
{
    static const QStringList photo { QStringLiteral("EXIF:IFD0:Make"), QStringLiteral("EXIF:IFD0:Model"),
        QStringLiteral("EXIF:ExifIFD:DateTimeOriginal"), QStringLiteral("EXIF:ExifIFD:ImageDescription") };
    return family0(key) == QLatin1String("MakerNotes") || photo.contains(key);
}
bool isOrientation(const QString &key)
{
    return tagName(key) == QLatin1String("Orientation")
        || (isExifTextCopy(key) && tagName(key).endsWith(QLatin1String("Orientation")));
}
// A position in any form: the GPS values, a drone's own latitude,
// longitude (as some spell it) and altitudes.
bool isGps(const QString &key)
{
    static const QRegularExpression dronePosition(QStringLiteral("Latitude|Longitude|Longtitude|Altitude"));
    return tagName(key).contains(QLatin1String("GPS"))
        || (family1(key) == QLatin1String("XMP-drone-dji") && dronePosition.match(tagName(key)).hasMatch());
}
bool isComment(const QString &key)
{
    return tagName(key).contains(QLatin1String("Comment"));
}
bool isIptc(const QString &key)
{
    return family0(key) == QLatin1String("IPTC");
}
bool isXmp(const QString &key)
{
    return family0(key) == QLatin1String("XMP") || isXmpTextCopy(key);
}
bool isAnyMetadata(const QString &key)
{
    return family0(key) == QLatin1String("EXIF") || isExifTextCopy(key) || isGps(key) || isComment(key)
        || isIptc(key) || isXmp(key);
}

// What exiftool derives, or finds anew in any file a program writes: the
// XMP toolkit names itself when it writes the XMP again.
bool isDerived(const QString &key)
{
    static const QStringList derived { QStringLiteral("File"), QStringLiteral("Composite"),
        QStringLiteral("ExifTool") };
    return derived.contains(family0(key)) || key == QLatin1String("XMP:XMP-x:XMPToolkit");
}

struct Round
{
    const char *name;
    std::function<QList<QCheckBox *>(CleanMetadataViewController *)> boxes;
    std::function<bool(const QString &key)> takes;
    // The photos the result screen lists, with what it says of each.
    QHash<QString, QString> listed;
    // Whether it may change the tag of the drone's or the thermal camera's
    // photos: the Exif clean takes more Exif than it must.
    std::function<bool(const QString &key)> changes = {};
};

class CleanRoadTest : public UserRoadFixture
{
protected:
    void SetUp() override
    {
        UserRoadFixture::SetUp();
        REQUIRE_TEST_DATA();
        ASSERT_TRUE(secondreader::hasExiftool()) << "exiftool is installed by scripts/install-deps";
        for (const QString &name : sources)
            testsupport::copyTestFile(QStringLiteral("images/") + name, chosen);
        testsupport::copyTestFile(QStringLiteral("malformed/") + damaged, chosen);
        // The drone's own longitude a second time, as some drones spell it;
        // a position in the thermal camera's GPS record, and a copy whose
        // directory of records points that record past their end.
        const QString cameras = testsupport::testDataDir() + QStringLiteral("/cameras/");
        ASSERT_TRUE(secondreader::make({ QStringLiteral("-o"), chosen.filePath(drone),
            QStringLiteral("-XMP-drone-dji:GPSLongtitude=57.31558589"),
            cameras + QStringLiteral("DJI-drone-xmp.jpg") }));
        ASSERT_TRUE(camerasamples::thermalPosition(cameras + QStringLiteral("FLIR_Vue_Pro_640.jpg"),
            chosen.filePath(thermal), 34.0753, -118.2542, 87.5));
        ASSERT_TRUE(
            camerasamples::thermalRecordOutside(chosen.filePath(thermal), chosen.filePath(brokenThermal)));
        // A Canon photo the camera turned 270 degrees, whose note another
        // program moved without its offsets.
        QTemporaryDir scratch;
        const QString turned = scratch.filePath(QStringLiteral("turned.jpg"));
        ASSERT_TRUE(secondreader::make({ QStringLiteral("-o"), turned, QStringLiteral("-Canon:AutoRotate#=3"),
            cameras + QStringLiteral("Canon.jpg") }));
        ASSERT_TRUE(camerasamples::movedMakerNote(turned, chosen.filePath(turnedCanon)));
    }

    const QStringList sources { QStringLiteral("converted-gps.png"), QStringLiteral("converted-iptc.png"),
        QStringLiteral("converted-xmp.png"), QStringLiteral("CasioQVCI.jpg"), QStringLiteral("AFCP.jpg"),
        QStringLiteral("Pentax.jpg"), QStringLiteral("misplaced-values.jpg") };
    const QString damaged = QStringLiteral("converted-broken-profile.png");
    const QString drone = QStringLiteral("drone.jpg");
    const QString thermal = QStringLiteral("thermal.jpg");
    const QString brokenThermal = QStringLiteral("thermal-broken-directory.jpg");
    const QString turnedCanon = QStringLiteral("canon-turned-moved-note.jpg");
    QTemporaryDir chosen;
};

// What follows a JPEG's picture.
QByteArray trailerOf(const QString &path)
{
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return bytes.startsWith("\xff\xd8") ? bytes.mid(bytes.lastIndexOf("\xff\xd9") + 2) : QByteArray();
}

} // namespace

TEST_F(CleanRoadTest, EachCleanOfConvertedPngsAndCameraJpegsLeavesNothingItNamesOrListsWhatStayed)
{
    const QStringList ownPositions { drone, thermal, brokenThermal };
    const QStringList names = sources + QStringList { damaged, turnedCanon } + ownPositions;
    QStringList originals;
    for (const QString &name : names)
        originals << chosen.filePath(name);
    const QHash<QString, secondreader::Reading> before = secondreader::readAll(originals);
    const secondreader::Reading &droneBefore = before[chosen.filePath(drone)];
    ASSERT_NE(droneBefore.value(QStringLiteral("XMP:XMP-drone-dji:GPSLatitude")).toDouble(), 0.0);
    ASSERT_TRUE(droneBefore.has(QStringLiteral("XMP:XMP-drone-dji:GPSLongtitude")));
    ASSERT_TRUE(droneBefore.has(QStringLiteral("XMP:XMP-drone-dji:AbsoluteAltitude")));
    ASSERT_EQ(before[chosen.filePath(thermal)].value(QStringLiteral("APP1:FLIR:GPSLongitude")), -118.2542);

    testsupport::AlertScript alerts;
    launch();
    // A profile that cannot be read, and a trailer, keep their IPTC; a maker
    // note its rotation, unless the Exif goes with it. (The texts are the
    // program's, loaded with its first screen.)
    const QString iptc = localizedString("QX_ID_70") + QStringLiteral(" not all removed: ");
    const QHash<QString, QString> iptcKept {
        { damaged,
            iptc
                + QStringLiteral("a Photoshop profile in the file cannot be read, so any IPTC in it stays") },
        // Nothing else in it is taken: the clean leaves it as it was.
        { QStringLiteral("AFCP.jpg"),
            localizedString("QX_ID_301") + u'\n' + iptc
                + QStringLiteral("another program keeps its own copy in a trailer after the picture") },
    };
    // A thermal camera's own data stays, as thermal software needs it,
    // and so does their GPS record where their directory cannot be read.
    const QString thermalKept = localizedString("QX_ID_67")
        + QStringLiteral(" not all removed: a thermal camera's own data stays, as thermal software reads the "
                         "picture's temperatures from it, and with it the camera's model, serial numbers "
                         "and date taken");
    const QString thermalPositionKept = localizedString("QX_ID_68")
        + QStringLiteral(" not all removed: a thermal camera's own data cannot be read within its bounds, "
                         "so any position in it stays");
    const QHash<QString, QString> thermalExifKept { { thermal, thermalKept },
        { brokenThermal, thermalKept } };
    // Nor can its copyright status and web address, which go with the XMP.
    const QString xmpKeptInProfile = localizedString("QX_ID_71")
        + QStringLiteral(" not all removed: a Photoshop profile in the file cannot be read, so any copyright "
                         "status or web address in it stays");
    const QHash<QString, QString> xmpKept { { damaged,
        localizedString("QX_ID_301") + u'\n' + xmpKeptInProfile } };
    QHash<QString, QString> allKept = iptcKept;
    allKept.insert(thermalExifKept);
    allKept[damaged] += u'\n' + xmpKeptInProfile;
    // Where the Exif clean cannot read the thermal records, it says the
    // position in them stays too.
    QHash<QString, QString> thermalExifKeptWithPosition = thermalExifKept;
    thermalExifKeptWithPosition[brokenThermal] += QLatin1Char('\n') + localizedString("QX_ID_67")
        + QStringLiteral(" not all removed: a thermal camera's own data cannot be read within its "
                         "bounds, so any position in it stays");
    allKept[brokenThermal] += QLatin1Char('\n') + thermalPositionKept;
    // A maker note keeps the camera's turn when the orientation goes.
    const QString turnedLeft = localizedString("QX_ID_93")
        + QStringLiteral(" not all removed: the camera's maker note keeps its own rotation (Rotate 270 CW)");
    // The Exif clean takes its XMP copies too.
    const auto anyExif = [](const QString &key) {
        static const QStringList copies { QStringLiteral("XMP-exif"), QStringLiteral("XMP-exifEX"),
            QStringLiteral("XMP-tiff") };
        return (family0(key) == QLatin1String("EXIF") || family0(key) == QLatin1String("MakerNotes")
                   || copies.contains(family1(key)))
            && !isGps(key) && !isOrientation(key) && !isComment(key);
    };
    // And the position in the thermal camera's own GPS record, as the rest
    // of the camera's data it holds.
    const auto thermalPosition
        = [](const QString &key) { return family1(key) == QLatin1String("FLIR") && isGps(key); };
    const auto takenByExif = [&](const QString &key) { return isExif(key) || thermalPosition(key); };
    const auto changedByExif = [&](const QString &key) { return anyExif(key) || thermalPosition(key); };
    const Round rounds[] = {
        { "GPS", [](auto *s) { return QList<QCheckBox *> { s->btnGPSInformation }; }, isGps,
            { { brokenThermal, thermalPositionKept } } },
        { "IPTC", [](auto *s) { return QList<QCheckBox *> { s->btnIPTC }; }, isIptc, iptcKept },
        { "comments", [](auto *s) { return QList<QCheckBox *> { s->btnComment }; }, isComment, {} },
        { "XMP", [](auto *s) { return QList<QCheckBox *> { s->btnXMP }; }, isXmp, xmpKept },
        { "Exif", [](auto *s) { return QList<QCheckBox *> { s->btnExif }; }, takenByExif,
            thermalExifKeptWithPosition, changedByExif },
        { "orientation", [](auto *s) { return QList<QCheckBox *> { s->btnOrientation }; }, isOrientation,
            { { QStringLiteral("Pentax.jpg"), turnedLeft }, { turnedCanon, turnedLeft } } },
        { "all six",
            [](auto *s) {
                return QList<QCheckBox *> { s->btnExif, s->btnOrientation, s->btnGPSInformation,
                    s->btnComment, s->btnIPTC, s->btnXMP };
            },
            [](const QString &key) { return isAnyMetadata(key) || isExif(key) || isOrientation(key); },
            allKept },
    };
    HomeViewController *home = HomeViewController::shared();
    CleanMetadataViewController *clean = CleanMetadataViewController::shared();
    for (const Round &round : rounds) {
        SCOPED_TRACE(round.name);
        chooseOnDashboard(chosen.path());
        ASSERT_EQ(markedFiles(displayedFiles()).size(), names.size());
        home->popUpEditingOptions->setCurrentIndex(2);
        emit home->popUpEditingOptions->activated(2);
        for (QCheckBox *box : round.boxes(clean))
            box->setChecked(true);

        QTemporaryDir into;
        alerts.answer(Yes);
        const auto previous = platform::OpenPanel::setResponder([&](const platform::OpenPanel &) {
            return platform::OpenPanel::Answer { platform::OpenPanel::OK,
                { QUrl::fromLocalFile(into.path()) } };
        });
        home->btnStartProcess->click();
        settle();
        platform::OpenPanel::setResponder(previous);

        auto *result = qobject_cast<ResultViewController *>(ViewController::current()->shownPage());
        ASSERT_NE(result, nullptr);
        const qsizetype count = round.listed.size();
        EXPECT_EQ(result->lblBatchProcess->text(),
            count == 0
                ? localizedString("QX_ID_248")
                : QStringLiteral("%1 %2 %3")
                      .arg(QString::number(count), localizedString(count == 1 ? "QX_ID_249" : "QX_ID_250"),
                          localizedString("QX_ID_293")));
        QHash<QString, QString> shown;
        for (int row = 0; row < result->listFailedPhotos->topLevelItemCount(); ++row) {
            const QTreeWidgetItem *item = result->listFailedPhotos->topLevelItem(row);
            shown.insert(QFileInfo(item->text(0)).fileName(), item->text(1));
        }
        EXPECT_EQ(shown, round.listed);

        QStringList copies;
        for (const QString &name : names)
            copies << into.filePath(name);
        const QHash<QString, secondreader::Reading> after = secondreader::readAll(copies);
        for (qsizetype i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(qPrintable(names[i]));
            const secondreader::Reading &was = before[originals[i]];
            const secondreader::Reading &is = after[copies[i]];
            ASSERT_FALSE(is.tags.isEmpty()) << "a copy of each photo";
            QStringList left;
            for (const QString &key : is.tags.keys()) {
                // What a listed photo keeps is its IPTC, in a trailer or a
                // profile, or a position its thermal segments keep.
                const QString says = round.listed.value(names[i]);
                const bool kept = (isIptc(key) && says.contains(QLatin1String("IPTC")))
                    || (family1(key) == QLatin1String("FLIR")
                        && says.contains(QLatin1String("any position")));
                if (round.takes(key) && !kept)
                    left << key;
            }
            EXPECT_EQ(left, QStringList());
            expectOwnTextsAndPictureKept(originals[i], was, copies[i], is);
            EXPECT_EQ(trailerOf(copies[i]), trailerOf(originals[i]));
            if (!ownPositions.contains(names[i]))
                continue;
            const auto changes = round.changes ? round.changes : round.takes;
            QStringList changed;
            for (const QString &key : was.tags.keys()) {
                if (!isDerived(key) && !changes(key) && is.value(key) != was.value(key))
                    changed << key;
            }
            EXPECT_EQ(changed, QStringList());
        }
        result->btnFinish->click();
        settle(2);
    }
    EXPECT_EQ(alerts.remaining(), 0);
}

namespace {

// A copy of a JPEG whose XMP segment's header has a space before its zero,
// as some converters write it.
bool spacedXmpHeader(const QString &jpeg, const QString &made)
{
    QFile in(jpeg);
    QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    const QByteArray header("http://ns.adobe.com/xap/1.0/\0", 29);
    const qsizetype at = bytes.indexOf(header);
    if (at < 4)
        return false;
    const int length = (quint8(bytes[at - 2]) << 8 | quint8(bytes[at - 1])) + 1;
    bytes[at - 2] = char(length >> 8);
    bytes[at - 1] = char(length & 0xff);
    bytes.insert(at + header.size() - 1, ' ');
    QFile out(made);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// What tells who took a photo, where and how, in any form exiftool finds:
// the IPTC, the XMP, the maker notes, cameras' own segments, serial
// numbers, the rights and the thumbnail Photoshop resources keep.
bool identifies(const QString &key)
{
    static const QStringList groups { QStringLiteral("IPTC"), QStringLiteral("XMP"),
        QStringLiteral("MakerNotes") };
    static const QStringList cameras { QStringLiteral("GoPro"), QStringLiteral("RMETA"),
        QStringLiteral("InfiRay") };
    static const QStringList names { QStringLiteral("CameraSerialNumber"), QStringLiteral("SerialNumber"),
        QStringLiteral("Make"), QStringLiteral("Model"), QStringLiteral("DateTimeOriginal"),
        QStringLiteral("CopyrightFlag"), QStringLiteral("URL"), QStringLiteral("URL_List"),
        QStringLiteral("IPTCDigest"), QStringLiteral("PhotoshopThumbnail"), QStringLiteral("Artist") };
    return groups.contains(family0(key)) || cameras.contains(family1(key)) || names.contains(tagName(key))
        || isGps(key) || isComment(key);
}

} // namespace

// A user cleans every group of photos that keep more than their Exif, IPTC
// and XMP say: a GoPro's settings and serial number in its own segment, a
// Ricoh's notes (a place's name) in its own, an InfiRay thermal camera's
// data, a TIFF's camera serial number, a photo whose Photoshop resources
// keep a copyright flag, URLs and the IPTC's digest, and a photo whose XMP
// stands under a header with a space before its zero. First the lens is
// written into a copy of that last one: the copy holds the new lens where
// readers find the XMP, and the old packet's odd segment no more. Then the
// clean of all six groups leaves nothing exiftool shows of them, but for
// what the result screen names: the thermal camera's data, which thermal
// software needs.
TEST_F(CleanRoadTest, ACleanOfEveryGroupTakesEveryFormReadersFindOrSaysWhatStays)
{
    QTemporaryDir photos;
    const QString cameras = testsupport::testDataDir() + QStringLiteral("/cameras/");
    const QString images = testsupport::testDataDir() + QStringLiteral("/images/");
    for (const QString &name :
        { QStringLiteral("GoPro.jpg"), QStringLiteral("Ricoh2.jpg"), QStringLiteral("InfiRay.jpg") })
        ASSERT_TRUE(QFile::copy(cameras + name, photos.filePath(name)));
    ASSERT_TRUE(QFile::copy(
        images + QStringLiteral("ExifTool.jpg"), photos.filePath(QStringLiteral("ExifTool.jpg"))));
    const QString serial = photos.filePath(QStringLiteral("serial.tif"));
    ASSERT_TRUE(
        secondreader::make({ QStringLiteral("-o"), serial, QStringLiteral("-CameraSerialNumber=CS4711"),
            QStringLiteral("-SerialNumber=S0815"), images + QStringLiteral("Reagan.tiff") }));
    const QString spaced = QStringLiteral("spaced-xmp-header.jpg");
    ASSERT_TRUE(spacedXmpHeader(images + QStringLiteral("XMP.jpg"), photos.filePath(spaced)));
    const QStringList names = QDir(photos.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 6);
    ASSERT_EQ(secondreader::read(serial).value(QStringLiteral("EXIF:IFD0:CameraSerialNumber")),
        QStringLiteral("CS4711"));

    testsupport::AlertScript alerts;
    launch();
    HomeViewController *home = HomeViewController::shared();
    // The lens, into a copy of the photo whose XMP header is odd.
    chooseOnDashboard(photos.path());
    markOnly({ spaced });
    QLineEdit *lens = home->editingForm()->textField(MetadataField::lensXMP);
    lens->setFocus();
    lens->selectAll();
    QTest::keyClicks(lens, QStringLiteral("A new lens"));
    QTemporaryDir written;
    alerts.answer(Yes).answer(platform::Alert::FirstButton + 1);
    startIntoFolder(written.path());
    const QString copy = written.filePath(spaced);
    EXPECT_EQ(
        secondreader::read(copy).value(QStringLiteral("XMP:XMP-aux:Lens")), QStringLiteral("A new lens"));
    QFile writtenCopy(copy);
    ASSERT_TRUE(writtenCopy.open(QIODevice::ReadOnly));
    EXPECT_FALSE(writtenCopy.readAll().contains(QByteArray("http://ns.adobe.com/xap/1.0/ \0", 30)));
    auto *result = qobject_cast<ResultViewController *>(ViewController::current()->shownPage());
    ASSERT_NE(result, nullptr);
    result->btnFinish->click();
    settle(2);

    // Every group of every photo, into copies.
    chooseOnDashboard(photos.path());
    ASSERT_EQ(markedFiles(displayedFiles()).size(), names.size());
    home->popUpEditingOptions->setCurrentIndex(2);
    emit home->popUpEditingOptions->activated(2);
    CleanMetadataViewController *clean = CleanMetadataViewController::shared();
    for (QCheckBox *box : { clean->btnExif, clean->btnOrientation, clean->btnGPSInformation,
             clean->btnComment, clean->btnIPTC, clean->btnXMP })
        box->setChecked(true);
    QTemporaryDir cleaned;
    alerts.answer(Yes);
    startIntoFolder(cleaned.path());
    result = qobject_cast<ResultViewController *>(ViewController::current()->shownPage());
    ASSERT_NE(result, nullptr);
    QHash<QString, QString> listed;
    for (int row = 0; row < result->listFailedPhotos->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = result->listFailedPhotos->topLevelItem(row);
        listed.insert(QFileInfo(item->text(0)).fileName(), item->text(1));
    }
    EXPECT_TRUE(listed.value(QStringLiteral("InfiRay.jpg"))
                    .contains(QLatin1String("thermal camera's own data stays")))
        << qPrintable(listed.value(QStringLiteral("InfiRay.jpg")));
    QStringList copies;
    for (const QString &name : names)
        copies << cleaned.filePath(name);
    const QHash<QString, secondreader::Reading> after = secondreader::readAll(copies);
    for (qsizetype i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(qPrintable(names[i]));
        const secondreader::Reading &is = after[copies[i]];
        ASSERT_FALSE(is.tags.isEmpty()) << "a copy of each photo";
        QStringList left;
        for (const QString &key : is.tags.keys()) {
            // What the result screen says stays: the thermal camera's data, a
            // comment another program keeps in a segment of its own.
            const QString says = listed.value(names[i]);
            const bool said
                = (family1(key) == QLatin1String("InfiRay") && says.contains(QLatin1String("thermal")))
                || (isComment(key) && says.contains(QLatin1String("segment")));
            if (identifies(key) && !isDerived(key) && !said)
                left << key;
        }
        EXPECT_EQ(left, QStringList());
    }
    QFile cleanedCopy(cleaned.filePath(spaced));
    ASSERT_TRUE(cleanedCopy.open(QIODevice::ReadOnly));
    EXPECT_FALSE(cleanedCopy.readAll().contains("xap/1.0/"));
    EXPECT_EQ(alerts.remaining(), 0);
}
