// SPDX-License-Identifier: GPL-3.0-or-later
// A user writes values into, and then cleans everything from, copies of
// photos of the shapes a first user met, through the program's own screens:
// a phone's motion photo whose XMP lists its picture and its video as typed
// items, a WebP another program left bytes after, a JPEG converted from a
// Nikon raw file whose first directory keeps the raw picture's tags, a JPEG
// 2000 of the extended kind (JPX), and a text file named like a photo. The
// sound photos are written, reading the same to exiftool but for what was
// asked; the others are listed for what they are. And a batch that asks of
// WebP files only what they have no place for counts them as neither edited
// nor failed.

#include "UserRoadFixture.h"

#include "batch/ResultViewController.h"
#include "common/Localization.h"
#include "editor/MetadataEditorViewController.h"
#include "support/AlertScript.h"
#include "support/QtPrinters.h"
#include "support/SecondReader.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using shelltest::UserRoadFixture;

namespace {

constexpr int Yes = platform::Alert::FirstButton;
constexpr int No = platform::Alert::FirstButton + 1;

// A motion photo's directory of the picture and the video that follows it,
// each item a typed node, as phones write it.
constexpr char motionXmp[] = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/" x:xmptk="Adobe XMP Core 5.1.0-jc003">
  <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
    <rdf:Description rdf:about=""
        xmlns:GCamera="http://ns.google.com/photos/1.0/camera/"
        xmlns:Container="http://ns.google.com/photos/1.0/container/"
        xmlns:Item="http://ns.google.com/photos/1.0/container/item/"
      GCamera:MotionPhoto="1" GCamera:MotionPhotoVersion="1">
      <Container:Directory>
        <rdf:Seq>
          <rdf:li>
            <Container:Item Item:Mime="image/jpeg" Item:Semantic="Primary" Item:Length="0" Item:Padding="0"/>
          </rdf:li>
          <rdf:li>
            <Container:Item Item:Mime="video/mp4" Item:Semantic="MotionPhoto" Item:Length="64" Item:Padding="0"/>
          </rdf:li>
        </rdf:Seq>
      </Container:Directory>
    </rdf:Description>
  </rdf:RDF>
</x:xmpmeta>)";

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The JPEG with an XMP segment after its application segments, and a video
// after its picture.
QByteArray motionPhoto(const QByteArray &jpeg)
{
    const QByteArray packet = QByteArrayLiteral("http://ns.adobe.com/xap/1.0/") + '\0'
        + QByteArrayLiteral("<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n")
        + motionXmp + QByteArrayLiteral("\n<?xpacket end=\"w\"?>");
    QByteArray segment("\xff\xe1", 2);
    segment.append(char((packet.size() + 2) >> 8)).append(char((packet.size() + 2) & 0xff)).append(packet);
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xff && (uchar(jpeg[at + 1]) & 0xf0) == 0xe0)
        at += 2 + (uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]));
    const QByteArray video = QByteArray("\0\0\0\x18"
                                        "ftypmp42\0\0\0\0mp42isom\0\0\0\x28mdat",
                                 32)
        + QByteArray(32, 'x');
    return jpeg.left(at) + segment + jpeg.mid(at) + video;
}

// The JPEG 2000 with the extended kind's brand in its file type box.
QByteArray extendedJpeg2000(QByteArray jp2)
{
    const qsizetype type = jp2.indexOf("ftyp");
    return type < 0 ? QByteArray() : jp2.replace(type + 4, 4, "jpx ");
}

// Every XMP value exiftool reads, by its name.
QJsonObject xmpOf(const secondreader::Reading &reading)
{
    QJsonObject xmp;
    for (const QString &key : reading.tags.keys()) {
        if (secondreader::family0(key) == QLatin1String("XMP"))
            xmp.insert(key, reading.value(key));
    }
    return xmp;
}

class TrueResultRoadTest : public UserRoadFixture
{
protected:
    void SetUp() override
    {
        UserRoadFixture::SetUp();
        REQUIRE_TEST_DATA();
        ASSERT_TRUE(secondreader::hasExiftool()) << "exiftool is installed by scripts/install-deps";
        ASSERT_TRUE(sources.isValid() && copies.isValid());
    }

    static ResultViewController *resultScreen()
    {
        return qobject_cast<ResultViewController *>(ViewController::current()->shownPage());
    }

    // Each listed photo's name with what the screen says of it.
    static QMap<QString, QString> listed()
    {
        QMap<QString, QString> rows;
        const QTreeWidget *list = resultScreen()->listFailedPhotos;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.insert(list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1));
        return rows;
    }

    static void type(MetadataField field, const QString &text)
    {
        QLineEdit *line = HomeViewController::shared()->editingForm()->textField(field);
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
    }

    QString sample(const QString &name) const { return testsupport::testDataDir() + u'/' + name; }

    QTemporaryDir sources;
    QTemporaryDir copies;
};

} // namespace

TEST_F(TrueResultRoadTest, EachShapeIsWrittenAndCleanedOrSaidAsWhatItIs)
{
    const QString motion = sources.filePath(QStringLiteral("motion.jpg"));
    const QString trailing = sources.filePath(QStringLiteral("trailing.webp"));
    const QString converted = sources.filePath(QStringLiteral("converted-from-raw.jpg"));
    const QByteArray tail("\0\0\0\0left by another program\n", 28);
    ASSERT_TRUE(writeBytes(motion, motionPhoto(fileBytes(sample(QStringLiteral("images/Pentax.jpg"))))));
    ASSERT_TRUE(writeBytes(trailing, fileBytes(sample(QStringLiteral("images/Pentax.webp"))) + tail));
    ASSERT_TRUE(QFile::copy(sample(QStringLiteral("cameras/Nikon.jpg")), converted));
    ASSERT_TRUE(secondreader::make({ QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
        QStringLiteral("-IFD0:PhotometricInterpretation#=32803"),
        QStringLiteral("-IFD0:CFARepeatPatternDim=2 2"), QStringLiteral("-IFD0:CFAPattern2=0 1 1 2"),
        QStringLiteral("-IFD0:BitsPerSample=14"), QStringLiteral("-IFD0:Model=NIKON D3"), converted }));
    ASSERT_TRUE(writeBytes(sources.filePath(QStringLiteral("extended.jp2")),
        extendedJpeg2000(fileBytes(sample(QStringLiteral("images/Reagan.jp2"))))));
    ASSERT_TRUE(writeBytes(sources.filePath(QStringLiteral("notes.jpg")), "Shopping: film, batteries\n"));
    const secondreader::Reading motionWas = secondreader::read(motion);
    ASSERT_TRUE(motionWas.has(QStringLiteral("XMP:XMP-Container:DirectoryItemSemantic")));
    ASSERT_EQ(secondreader::read(converted).value(QStringLiteral("EXIF:IFD0:PhotometricInterpretation")),
        QJsonValue(32803));

    // What the screen says of the two that are no photo it can write.
    const QMap<QString, QString> refused {
        { QStringLiteral("extended.jp2"), QStringLiteral("this kind of JPEG 2000 (JPX) is not supported") },
        { QStringLiteral("notes.jpg"), QStringLiteral("the file holds text, not a photo") },
    };

    testsupport::AlertScript alerts;
    launch();
    chooseOnDashboard(sources.path());
    ASSERT_EQ(markedFiles(displayedFiles()).size(), 5);
    type(MetadataField::artist, QStringLiteral("Grace Hopper"));
    type(MetadataField::lensXMP, QStringLiteral("Fifty"));
    const QString written = copies.filePath(QStringLiteral("written"));
    ASSERT_TRUE(QDir().mkpath(written));
    alerts.answer(Yes).answer(No);
    startIntoFolder(written);
    ASSERT_NE(resultScreen(), nullptr);
    EXPECT_EQ(listed(), refused);
    EXPECT_EQ(resultScreen()->lblValuePhotosEdited->text(), QStringLiteral("3"));

    // The motion photo keeps its directory, its video and all else but the
    // artist and the lens; the WebP the bytes after its picture.
    const secondreader::Reading motionIs
        = secondreader::read(QDir(written).filePath(QStringLiteral("motion.jpg")));
    QJsonObject xmp = xmpOf(motionIs);
    EXPECT_EQ(xmp.take(QStringLiteral("XMP:XMP-aux:Lens")), QJsonValue(QStringLiteral("Fifty")));
    EXPECT_EQ(xmp, xmpOf(motionWas));
    EXPECT_EQ(motionIs.value(QStringLiteral("EXIF:IFD0:Artist")), QJsonValue(QStringLiteral("Grace Hopper")));
    EXPECT_TRUE(fileBytes(QDir(written).filePath(QStringLiteral("motion.jpg")))
                    .endsWith(fileBytes(motion).right(64)));
    EXPECT_TRUE(fileBytes(QDir(written).filePath(QStringLiteral("trailing.webp"))).endsWith(tail));

    // A clean of everything takes the converted JPEG's Exif whole, its raw
    // picture's tags and its maker note with the rest.
    ResultViewController *result = resultScreen();
    result->btnFinish->click();
    settle();
    chooseOnDashboard(sources.path());
    chooseCleanOfAllButTheExif();
    CleanMetadataViewController::shared()->btnExif->setChecked(true);
    const QString cleaned = copies.filePath(QStringLiteral("cleaned"));
    ASSERT_TRUE(QDir().mkpath(cleaned));
    alerts.answer(Yes);
    startIntoFolder(cleaned);
    ASSERT_NE(resultScreen(), nullptr);
    EXPECT_EQ(listed(), refused);
    EXPECT_EQ(alerts.remaining(), 0);
    const secondreader::Reading convertedIs
        = secondreader::read(QDir(cleaned).filePath(QStringLiteral("converted-from-raw.jpg")));
    QStringList left;
    for (const QString &key : convertedIs.tags.keys()) {
        const QString group = secondreader::family0(key);
        if (group == QLatin1String("EXIF") || group == QLatin1String("MakerNotes")
            || group == QLatin1String("XMP"))
            left << key;
    }
    EXPECT_EQ(left, QStringList());
    EXPECT_TRUE(fileBytes(QDir(cleaned).filePath(QStringLiteral("trailing.webp"))).endsWith(tail));
}

// IPTC asked of WebP files, which have no place for it: nothing in them
// changes, so they are neither edited nor failed, and the screen says what
// they did not get.
TEST_F(TrueResultRoadTest, APhotoInWhichNothingChangedIsNeitherEditedNorFailed)
{
    const QStringList webps { QStringLiteral("a.webp"), QStringLiteral("b.webp"), QStringLiteral("c.webp") };
    for (const QString &name : webps)
        ASSERT_TRUE(QFile::copy(sample(QStringLiteral("images/Pentax.webp")), sources.filePath(name)));
    for (const QString &name : { QStringLiteral("GPS.jpg"), QStringLiteral("Reagan.jpg") })
        ASSERT_TRUE(QFile::copy(sample(QStringLiteral("images/") + name), sources.filePath(name)));

    testsupport::AlertScript alerts;
    launch();
    chooseOnDashboard(sources.path());
    ASSERT_EQ(markedFiles(displayedFiles()).size(), 5);
    type(MetadataField::city, QStringLiteral("Lisbon"));
    alerts.answer(Yes).answer(No);
    startInPlace();
    EXPECT_EQ(alerts.remaining(), 0);

    ResultViewController *result = resultScreen();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->lblValuePhotosEdited->text(), QStringLiteral("2"));
    EXPECT_EQ(result->lblValuePhotosNotChanged->text(), QStringLiteral("0"));
    EXPECT_FALSE(result->lblValuePhotosIncomplete->isVisibleTo(result));
    EXPECT_TRUE(result->lblValuePhotosUnchanged->isVisibleTo(result));
    EXPECT_EQ(result->lblValuePhotosUnchanged->text(), QStringLiteral("3"));
    const QString said = localizedString("QX_ID_301") + u'\n'
        + localizedString("QX_ID_289")
              .arg(QStringLiteral("City"), QStringLiteral("WebP files have no place for IPTC values"));
    QMap<QString, QString> expected;
    for (const QString &name : webps)
        expected.insert(name, said);
    EXPECT_EQ(listed(), expected);
    for (const QString &name : webps)
        EXPECT_EQ(fileBytes(sources.filePath(name)), fileBytes(sample(QStringLiteral("images/Pentax.webp"))));
}
