// SPDX-License-Identifier: GPL-3.0-or-later
// A user writes values into copies of every sample photo the tests carry
// (cameras' photos, every format Calvorn reads, and damaged and mislabelled
// files), then cleans each group of metadata from them, through the
// program's own screens; and copies photos into a folder whose disk is
// full, and changes photos in place on a disk that fills. Whatever the
// result screen says of a photo left as it was, or of what a photo lacks,
// reads as a photographer reads it: what is wrong or what would be lost,
// never the library's message, a metadata key, a tag number, a directory of
// the Exif's structure or a path. A full disk is said once, naming its
// folder, with every photo it stopped under it; each photo goes by its
// whole name.

#include "UserRoadFixture.h"

#include "batch/ResultViewController.h"
#include "common/Localization.h"
#include "controls/CustomTextView.h"
#include "editor/MetadataEditorViewController.h"
#include "engine/write/FileReplace.h"
#include "support/AlertScript.h"
#include "support/QtPrinters.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

using shelltest::UserRoadFixture;

namespace {

constexpr int Yes = platform::Alert::FirstButton;
constexpr int No = platform::Alert::FirstButton + 1;

// What a reason on the result screen must never hold, and why.
struct Unreadable
{
    QRegularExpression pattern;
    const char *what;
};
const Unreadable unreadable[] = {
    { QRegularExpression(QStringLiteral("\\b(Exif|Iptc|Xmp)\\.\\w")), "a metadata key" },
    { QRegularExpression(QStringLiteral("\\b0x[0-9A-Fa-f]+")), "a tag number" },
    { QRegularExpression(QStringLiteral("\\b\\d+:\\d+\\b")), "a dataset's number" },
    { QRegularExpression(QStringLiteral("director(y|ies)")), "a directory of the Exif's structure" },
    { QRegularExpression(QStringLiteral("\\blibrary\\b|exiv2"), QRegularExpression::CaseInsensitiveOption),
        "the library" },
    { QRegularExpression(QStringLiteral("/|\\.calvorn-")), "a path, an address or a temporary file" },
    { QRegularExpression(
          QStringLiteral("\\b(chunks?|segments?|box(es)?|markers?|APP\\d+|eXIf|iTXt|tEXt|zTXt)\\b")),
        "a chunk's, segment's, box's or marker's name" },
    { QRegularExpression(QStringLiteral("Calvorn")), "the program's name" },
    { QRegularExpression(
          QStringLiteral("images is not supported|Image type|Failed to|does not look like|corrupted image|"
                         "Input data|unknown image type|Invalid|Offset out of range|Unsupported|Value too "
                         "large|Not a valid|std::|vector|Overflow|overflow|allocation|XMP Toolkit|TIFF "
                         "directory|JPEG segment|Memory transfer")),
        "the library's message" },
};

// Each line the result screen shows: a photo's reason or what it lacks, or
// what a folder's row says of the photos under it.
QStringList shownReasons(const ResultViewController *result)
{
    QStringList reasons;
    const QTreeWidget *list = result->listFailedPhotos;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        if (row->childCount() > 0)
            reasons << row->text(0);
        else
            reasons << row->text(1).split(u'\n');
    }
    return reasons;
}

// Each photo's name as the result screen shows it.
QStringList shownNames(const ResultViewController *result)
{
    QStringList names;
    const QTreeWidget *list = result->listFailedPhotos;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        if (row->childCount() == 0)
            names << row->text(0);
        for (int j = 0; j < row->childCount(); ++j)
            names << row->child(j)->text(0);
    }
    return names;
}

class ResultWordsRoadTest : public UserRoadFixture
{
protected:
    void SetUp() override
    {
        UserRoadFixture::SetUp();
        REQUIRE_TEST_DATA();
        ASSERT_TRUE(sources.isValid() && copies.isValid());
    }
    void TearDown() override
    {
        engine::setReplaceFaultHook({});
        UserRoadFixture::TearDown();
    }

    // The samples of these folders of tests/data, each in a folder of its
    // own among the sources.
    void copySamples(const QStringList &folders)
    {
        for (const QString &folder : folders) {
            QDir(sources.path()).mkpath(folder);
            QDirIterator samples(testsupport::testDataDir() + u'/' + folder, QDir::Files);
            while (samples.hasNext()) {
                const QString sample = samples.next();
                ASSERT_TRUE(QFile::copy(sample, sources.filePath(folder + u'/' + samples.fileName())));
            }
        }
    }

    // What the user types into the form for every marked photo.
    static void typeValues()
    {
        MetadataEditorViewController *form = HomeViewController::shared()->editingForm();
        const std::pair<MetadataField, QString> values[] = {
            { MetadataField::artist, QStringLiteral("Grace Hopper") },
            { MetadataField::captionAbstract, QStringLiteral("At the harbour") },
            { MetadataField::city, QStringLiteral("Lisbon") },
            { MetadataField::lensXMP, QStringLiteral("Fifty") },
            { MetadataField::gpsLatitude, QStringLiteral("38.7") },
            { MetadataField::gpsLongitude, QStringLiteral("9.1") },
        };
        for (const auto &[field, text] : values) {
            QLineEdit *line = form->textField(field);
            line->setFocus();
            line->selectAll();
            QTest::keyClicks(line, text);
        }
        CustomTextView *comment = form->textView(MetadataField::userComment);
        comment->setFocus();
        comment->selectAll();
        QTest::keyClicks(comment, QStringLiteral("Seen from the pier"));
    }

    static ResultViewController *resultScreen()
    {
        return qobject_cast<ResultViewController *>(ViewController::current()->shownPage());
    }

    // Back to the dashboard, and the sources added again.
    void startOver()
    {
        ResultViewController *result = resultScreen();
        ASSERT_NE(result, nullptr);
        result->btnFinish->click();
        settle();
        chooseOnDashboard(sources.path());
    }

    // A new folder for copies.
    QString copiesFolder(const QString &name)
    {
        const QString folder = copies.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }

    static void typeArtist()
    {
        QLineEdit *artist = HomeViewController::shared()->editingForm()->textField(MetadataField::artist);
        artist->setFocus();
        artist->selectAll();
        QTest::keyClicks(artist, QStringLiteral("Grace Hopper"));
    }

    QTemporaryDir sources;
    QTemporaryDir copies;
};

} // namespace

TEST_F(ResultWordsRoadTest, EveryReasonAfterAWriteAndEachCleanReadsAsAPhotographerReadsIt)
{
    copySamples({ QStringLiteral("images"), QStringLiteral("cameras"), QStringLiteral("malformed") });
    testsupport::AlertScript alerts;
    launch();
    chooseOnDashboard(sources.path());
    ASSERT_GT(markedFiles(displayedFiles()).size(), 100);

    // Each line the screen showed, by the batch that showed it.
    QList<std::pair<QString, QStringList>> shown;
    QStringList names;
    typeValues();
    alerts.answer(Yes).answer(No);
    startIntoFolder(copiesFolder(QStringLiteral("written")));
    ASSERT_NE(resultScreen(), nullptr);
    shown.append({ QStringLiteral("write"), shownReasons(resultScreen()) });
    names << shownNames(resultScreen());

    const std::pair<const char *, QPointer<QCheckBox> CleanMetadataViewController::*> groups[] = {
        { "clean of the Exif", &CleanMetadataViewController::btnExif },
        { "clean of the orientation", &CleanMetadataViewController::btnOrientation },
        { "clean of the position", &CleanMetadataViewController::btnGPSInformation },
        { "clean of the comment", &CleanMetadataViewController::btnComment },
        { "clean of the IPTC", &CleanMetadataViewController::btnIPTC },
        { "clean of the XMP", &CleanMetadataViewController::btnXMP },
    };
    for (const auto &[clean, box] : groups) {
        startOver();
        HomeViewController *home = HomeViewController::shared();
        home->popUpEditingOptions->setCurrentIndex(2);
        emit home->popUpEditingOptions->activated(2);
        (CleanMetadataViewController::shared()->*box)->setChecked(true);
        alerts.answer(Yes);
        startIntoFolder(copiesFolder(QLatin1String(clean)));
        ASSERT_NE(resultScreen(), nullptr);
        shown.append({ QLatin1String(clean), shownReasons(resultScreen()) });
    }
    EXPECT_EQ(alerts.remaining(), 0);

    // The batches left photos and listed what some lack: the screen had
    // things to say.
    EXPECT_GT(shown.first().second.size(), 20);
    QStringList wrongWords;
    for (const auto &[batch, reasons] : shown) {
        for (const QString &reason : reasons) {
            EXPECT_FALSE(reason.trimmed().isEmpty()) << qPrintable(batch);
            for (const Unreadable &rule : unreadable) {
                if (!rule.pattern.match(reason).hasMatch())
                    continue;
                wrongWords << QStringLiteral("%1: %2 (%3)").arg(batch, reason, QLatin1String(rule.what));
            }
        }
    }
    EXPECT_EQ(wrongWords, QStringList());
    // Each photo goes by its whole name in the folder of samples it is in.
    for (const QString &name : names) {
        EXPECT_TRUE(QFileInfo::exists(sources.filePath(name))) << qPrintable(name);
        EXPECT_TRUE(name.contains(u'/')) << qPrintable(name);
    }
}

// A disk that fills while a batch writes stops every photo after it the
// same way: the screen says so once, naming the folder the disk holds, and
// lists the photos it stopped; nothing is left in the folder. In place, the
// photos of each folder are said under their folder.
TEST_F(ResultWordsRoadTest, AFullDiskIsSaidOnceNamingItsFolderWithThePhotosItStopped)
{
    for (const QString &name :
        { QStringLiteral("Reagan.jpg"), QStringLiteral("Pentax.jpg"), QStringLiteral("XMP.jpg") }) {
        QDir(sources.path()).mkpath(QStringLiteral("trip"));
        ASSERT_TRUE(QFile::copy(testsupport::testDataDir() + QStringLiteral("/images/") + name,
            sources.filePath(QStringLiteral("trip/") + name)));
    }
    for (const QString &name : { QStringLiteral("GPS.jpg"), QStringLiteral("IPTC.jpg") }) {
        QDir(sources.path()).mkpath(QStringLiteral("harbour"));
        ASSERT_TRUE(QFile::copy(testsupport::testDataDir() + QStringLiteral("/images/") + name,
            sources.filePath(QStringLiteral("harbour/") + name)));
    }
    const QString holiday = copiesFolder(QStringLiteral("Holiday copies"));
    // The disk takes half of each file, then no more.
    engine::setReplaceFaultHook(
        [](engine::ReplaceStep step, const QString &) { return step != engine::ReplaceStep::PartWritten; });

    testsupport::AlertScript alerts;
    launch();
    chooseOnDashboard(sources.path());
    ASSERT_EQ(markedFiles(displayedFiles()).size(), 5);
    typeArtist();
    alerts.answer(Yes).answer(No);
    startIntoFolder(holiday);

    ResultViewController *result = resultScreen();
    ASSERT_NE(result, nullptr);
    QTreeWidget *list = result->listFailedPhotos;
    ASSERT_EQ(list->topLevelItemCount(), 1);
    const QTreeWidgetItem *folder = list->topLevelItem(0);
    EXPECT_EQ(folder->text(0),
        localizedString("QX_ID_299")
            .arg(QStringLiteral("The disk that holds “Holiday copies” is full"), QStringLiteral("5")));
    EXPECT_EQ(shownNames(result),
        (QStringList { QStringLiteral("harbour/GPS.jpg"), QStringLiteral("harbour/IPTC.jpg"),
            QStringLiteral("trip/Pentax.jpg"), QStringLiteral("trip/Reagan.jpg"),
            QStringLiteral("trip/XMP.jpg") }));
    EXPECT_EQ(result->lblValuePhotosNotChanged->text(), QStringLiteral("5"));
    EXPECT_TRUE(QDir(holiday).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        << "no copy, nor a hidden file, is left";

    // In place: each folder's photos under their folder.
    startOver();
    typeArtist();
    alerts.answer(Yes).answer(No);
    startInPlace();
    result = resultScreen();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0),
        localizedString("QX_ID_299")
            .arg(QStringLiteral("The disk that holds “harbour” is full"), QStringLiteral("2")));
    EXPECT_EQ(list->topLevelItem(1)->text(0),
        localizedString("QX_ID_299")
            .arg(QStringLiteral("The disk that holds “trip” is full"), QStringLiteral("3")));
    for (const QString &reason : shownReasons(result))
        EXPECT_FALSE(reason.contains(QStringLiteral(".calvorn-"))) << qPrintable(reason);
    EXPECT_EQ(QDir(sources.filePath(QStringLiteral("trip"))).entryList(QDir::Files | QDir::Hidden).size(), 3);
    EXPECT_EQ(alerts.remaining(), 0);
}
