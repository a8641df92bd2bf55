// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchScreensFixture.h"
#include <QTest>

#include "batch/CleanMetadataViewController.h"
#include "batch/ResultViewController.h"
#include "platform/widgets/Window.h"
#include "support/FakeFileManager.h"
#include "support/UrlRecorder.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

namespace {

// Fixture for the shared metadata-clean screen; the base SetUp runs first so the screen is fetched
// only after the shared batch state is prepared.
class CleanOptions : public BatchScreens
{
protected:
    void SetUp() override
    {
        BatchScreens::SetUp();
        screen = CleanMetadataViewController::shared();
    }
    // The order here matches the label keys and the member pointers in the test below, so index i
    // ties one box to one label and one CleanMetadata flag.
    QList<QCheckBox *> boxes() const
    {
        return { screen->btnExif, screen->btnOrientation, screen->btnGPSInformation, screen->btnComment,
            screen->btnIPTC, screen->btnXMP };
    }
    CleanMetadataViewController *screen = nullptr;
};

TEST_F(CleanOptions, EachBoxIsOneFlagInOrderAndOnlyTheOnStateCounts)
{
    EXPECT_EQ(screen->lblTitle->text(), text("QX_ID_66"));
    const char *keys[] = { "QX_ID_67", "QX_ID_93", "QX_ID_68", "QX_ID_69", "QX_ID_70", "QX_ID_71" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(boxes()[i]->text(), text(keys[i]));
    // A default-constructed CleanMetadata is the all-off value, so equality here means no box
    // starts checked.
    EXPECT_EQ(screen->selectedOptions(), CleanMetadata());
    EXPECT_FALSE(screen->isAnyOptionSelected());

    bool CleanMetadata::*flags[] = { &CleanMetadata::exif, &CleanMetadata::orientation, &CleanMetadata::gps,
        &CleanMetadata::comment, &CleanMetadata::iptc, &CleanMetadata::xmp };
    // Each box is clicked on and checked against a value with just its own flag set, which shows
    // one box drives exactly one field.
    for (int i = 0; i < 6; ++i) {
        boxes()[i]->click();
        CleanMetadata expected;
        expected.*flags[i] = true;
        EXPECT_EQ(screen->selectedOptions(), expected) << i;
        EXPECT_TRUE(screen->isAnyOptionSelected());
        // The second click unchecks the box again so the next round starts from nothing selected.
        boxes()[i]->click();
    }

    // All boxes are unchecked after the loop, so this partial state on IPTC is the only non-off
    // box and must not count as a choice.
    screen->btnIPTC->setTristate(true);
    screen->btnIPTC->setCheckState(Qt::PartiallyChecked);
    EXPECT_FALSE(screen->isAnyOptionSelected()) << "mixed is not chosen";

    // setChecked(true) also replaces the partial state left on IPTC, so resetOptions has every box
    // fully on to clear.
    for (QCheckBox *box : boxes())
        box->setChecked(true);
    screen->resetOptions();
    EXPECT_EQ(screen->selectedOptions(), CleanMetadata());
    for (QCheckBox *box : boxes())
        EXPECT_EQ(box->checkState(), Qt::Unchecked);
}

// Fixture that puts the shared result screen in a shown main window, since later tests read window
// flags, visibility and real column widths.
class ResultScreen : public BatchScreens
{
protected:
    void SetUp() override
    {
        BatchScreens::SetUp();
        screen = ResultViewController::shared();
        window.setCentralWidget(screen);
        window.show();
    }
    void TearDown() override
    {
        // QMainWindow owns its central widget, so taking it back keeps the shared screen alive
        // when the window is destroyed with the fixture.
        window.takeCentralWidget();
        BatchScreens::TearDown();
    }

    // displayResult reads whatever batchResult() holds, so the result is stored before the call.
    void show(const Result &result)
    {
        batchResult() = result;
        screen->displayResult();
    }

    QMainWindow window;
    ResultViewController *screen = nullptr;
};

TEST_F(ResultScreen, SummarisesTheLastBatch)
{
    EXPECT_EQ(screen->lblMetadataEditingProcessingSummary->text(), text("QX_ID_54"));
    EXPECT_EQ(screen->lblPhotosSelected->text(), text("QX_ID_55"));
    EXPECT_EQ(screen->lblTimeElapsed->text(), text("QX_ID_53"));
    EXPECT_EQ(screen->btnOpenFinder->text(), text("QX_ID_59"));
    EXPECT_EQ(screen->btnFinish->text(), text("QX_ID_60"));
    EXPECT_EQ(screen->lblRecommendedApp->text(), text("QX_ID_61") + QLatin1Char(':'));

    // Time 3725.9 s is 1 h, 2 min and 5.9 s, and the label shows 01:02:05, so the fraction is
    // dropped rather than rounded.
    show({ 10, 10, 3725.9, 10, 0, QUrl::fromLocalFile(destination.path()), false, {}, {} });
    EXPECT_EQ(screen->lblBatchProcess->text(), text("QX_ID_248"));
    EXPECT_EQ(screen->lblPhotosSaved->text(),
        QStringLiteral("10 ") + text("QX_ID_250") + QLatin1Char(' ') + text("QX_ID_251"));
    EXPECT_EQ(screen->lblValuePhotosSelected->text(), QStringLiteral("10"));
    EXPECT_EQ(screen->lblValuePhotosEdited->text(), QStringLiteral("10"));
    EXPECT_EQ(screen->lblValuePhotosNotChanged->text(), QStringLiteral("0"));
    EXPECT_TRUE(screen->boxFailedPhotos->isHidden());
    EXPECT_EQ(screen->lblValuePhotosSkipped->text(), QStringLiteral("0"));
    EXPECT_EQ(screen->lblValueTimeElapsed->text(), QStringLiteral("01:02:05"));
    EXPECT_EQ(screen->lblValueOutputFolder->text(), destination.path());
    EXPECT_TRUE(screen->btnOpenFinder->isEnabled());

    // With the in-place flag set and no output folder, the folder label shows a fixed text and
    // there is nothing for the folder button to open.
    show({ 7, 10, 1.0, 7, 3, std::nullopt, true, {}, {} });
    EXPECT_EQ(screen->lblBatchProcess->text(), text("QX_ID_247"));
    EXPECT_EQ(screen->lblValuePhotosSkipped->text(), QStringLiteral("3"));
    EXPECT_EQ(screen->lblValueOutputFolder->text(), text("QX_ID_252"));
    EXPECT_FALSE(screen->btnOpenFinder->isEnabled()) << "changed in place: no folder to show";

    // A count of 1 takes the QX_ID_249 wording, while 0 here and 10 above take QX_ID_250.
    show({ 1, 2, 1.0, 1, 1, std::nullopt, true, {}, {} });
    EXPECT_TRUE(screen->lblPhotosSaved->text().startsWith(
        QStringLiteral("1 ") + text("QX_ID_249") + QLatin1Char(' ')));
    show({ 0, 2, 1.0, 0, 2, std::nullopt, true, {}, {} });
    EXPECT_TRUE(screen->lblPhotosSaved->text().startsWith(
        QStringLiteral("0 ") + text("QX_ID_250") + QLatin1Char(' ')));

    // Without a stored result the labels stay as they were.
    batchResult().reset();
    // The stored result was reset, so the labels keep the values from the last show, which had 2
    // photos selected.
    screen->displayResult();
    EXPECT_EQ(screen->lblValuePhotosSelected->text(), QStringLiteral("2"));
}

// A batch whose writes failed never reads as done: it says how many photos
// could not be changed and lists them with their reasons, to be copied. A
// folder that stopped photos is said once, the photos under it; each photo
// goes by its whole name in the folder all share.
TEST_F(ResultScreen, PhotosThatCouldNotBeChangedAreCountedAndListed)
{
    // Two of the failures below share this fault, so they are grouped under one folder row.
    const engine::edits::FolderFault full { engine::edits::FolderFault::Kind::Full,
        QStringLiteral("/copies/Holiday") };
    const QString fullWords = QStringLiteral("the disk that holds “Holiday” is full");
    const QList<FailedPhoto> failures { { QStringLiteral("/photos/a.jpg"),
                                            QStringLiteral("the photo is read-only") },
        { QStringLiteral("/photos/trip/b.jpg"), QStringLiteral("the file is damaged") },
        { QStringLiteral("/photos/trip/a photo named at length by a camera that names them so.jpg"),
            fullWords, full },
        { QStringLiteral("/photos/d.jpg"), fullWords, full } };
    // The window is resized and its events processed before the result is shown, so the list has
    // real width for the column check further down.
    window.resize(1000, 700);
    QCoreApplication::processEvents();
    // Four selected, none edited and all four failed, so the heading counts the four failures with
    // the plural wording.
    show({ 4, 4, 1.0, 0, 0, QUrl::fromLocalFile(full.folder), false, failures, {} });
    EXPECT_EQ(screen->lblBatchProcess->text(),
        QStringLiteral("4 ") + text("QX_ID_250") + QLatin1Char(' ') + text("QX_ID_286"));
    EXPECT_EQ(screen->lblPhotosNotChanged->text(), text("QX_ID_285"));
    EXPECT_EQ(screen->lblValuePhotosNotChanged->text(), QStringLiteral("4"));
    EXPECT_EQ(screen->lblValuePhotosEdited->text(), QStringLiteral("0"));
    ASSERT_FALSE(screen->boxFailedPhotos->isHidden());
    QTreeWidget *list = screen->listFailedPhotos;
    // Three top-level rows: two plain failures and one folder row whose two children make up the
    // four photos.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // Names are shown relative to the folder all the failed photos share, /photos here, so a.jpg
    // and trip/b.jpg keep only their part below it.
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("a.jpg"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("trip/b.jpg"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("the file is damaged"));
    const QTreeWidgetItem *folder = list->topLevelItem(2);
    // The folder row takes the fault's words with a capital first letter and the number of photos
    // under it, 2.
    EXPECT_EQ(folder->text(0),
        text("QX_ID_299").arg(QStringLiteral("The disk that holds “Holiday” is full"), QStringLiteral("2")));
    EXPECT_TRUE(folder->isFirstColumnSpanned());
    ASSERT_EQ(folder->childCount(), 2);
    EXPECT_TRUE(folder->isExpanded());
    EXPECT_EQ(folder->child(1)->text(0), QStringLiteral("d.jpg"));
    // The reason column of a child stays empty because the folder row already gives it.
    EXPECT_TRUE(folder->child(1)->text(1).isEmpty()) << "the folder's row says it once";
    // Where the list has room, a long name is read whole.
    const QString longName = folder->child(0)->text(0);
    EXPECT_EQ(longName, QStringLiteral("trip/a photo named at length by a camera that names them so.jpg"));
    // Child rows are indented one level, so the first column must fit the whole name plus that
    // indentation.
    EXPECT_GE(list->columnWidth(0), list->fontMetrics().horizontalAdvance(longName) + list->indentation());

    EXPECT_EQ(screen->btnCopyFailedPhotos->text(), text("QX_ID_288"));
    screen->btnCopyFailedPhotos->click();
    // The copied text uses full paths, one line per photo in input order, with a tab before the
    // reason; folder faults appear with the capitalised wording.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
        QStringLiteral(
            "/photos/a.jpg\tthe photo is read-only\n/photos/trip/b.jpg\tthe file is damaged\n"
            "/photos/trip/a photo named at length by a camera that names them so.jpg\t"
            "The disk that holds “Holiday” is full\n/photos/d.jpg\tThe disk that holds “Holiday” is "
            "full\n"));

    // One of three failed after a stop: the failure is what is told.
    show({ 2, 3, 1.0, 1, 1, std::nullopt, true, failures.mid(0, 1), {} });
    // Of three photos, one was saved, one skipped and one failed; the heading counts the single
    // failure with the singular wording, not the saved photo.
    EXPECT_EQ(screen->lblBatchProcess->text(),
        QStringLiteral("1 ") + text("QX_ID_249") + QLatin1Char(' ') + text("QX_ID_286"));
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("a.jpg"));

    show({ 1, 1, 1.0, 1, 0, std::nullopt, true, {}, {} });
    // With no failures the heading goes back to the plain done text, and the box is hidden with
    // its list emptied.
    EXPECT_EQ(screen->lblBatchProcess->text(), text("QX_ID_248"));
    EXPECT_TRUE(screen->boxFailedPhotos->isHidden());
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_F(ResultScreen, TheWindowKeepsOnlyItsCloseButtonUntilFinish)
{
    // An option and a file record are set first so that Finish has state to clear.
    CleanMetadataViewController::shared()->btnGPSInformation->setChecked(true);
    addRecord(sources.filePath(QStringLiteral("a.jpg")), nullptr);
    show({ 1, 1, 1.0, 1, 0, std::nullopt, true, {}, {} });
    // While the result is shown the window has only its close button.
    EXPECT_FALSE(platform::Window::hasMinimiseButton(&window));
    EXPECT_FALSE(platform::Window::hasMaximiseButton(&window));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));

    // The spy is made before the click so the returnedToHome emission is caught.
    QSignalSpy returned(screen, &ResultViewController::returnedToHome);
    screen->btnFinish->click();
    EXPECT_EQ(returned.count(), 1);
    // Finish causes one page change, back to the dashboard, and empties both file lists and the
    // clean options.
    EXPECT_EQ(pages, QList<ContainerPage> { ContainerPage::dashboard });
    EXPECT_TRUE(displayedFiles().isEmpty());
    EXPECT_TRUE(allFiles().isEmpty());
    EXPECT_FALSE(CleanMetadataViewController::shared()->isAnyOptionSelected());
    // After Finish the minimise and maximise buttons come back and the window stays open.
    EXPECT_TRUE(platform::Window::hasMinimiseButton(&window));
    EXPECT_TRUE(platform::Window::hasMaximiseButton(&window));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ResultScreen, ShowFolderAsksTheFileManagerAndFallsBackToOpeningIt)
{
    // Collects the file URLs opened for the screen, so the end of the test can see the fallback
    // path was taken.
    UrlRecorder opened { QStringLiteral("file") };
    const QUrl folder = QUrl::fromLocalFile(destination.path());
    {
        // The fake lives only in this block; once it is gone no file manager answers on the bus.
        testsupport::FakeFileManager fileManager;
        // Without a session bus the fake cannot register, so the test stops here.
        if (!fileManager.isRegistered())
            GTEST_SKIP() << "no session bus";

        screen->clickedOpenFinder(); // no result: nothing
        show({ 1, 1, 1.0, 1, 0, folder, false, {}, {} });
        screen->btnOpenFinder->click();
        // The request is answered on the bus and not at once, so the test waits up to 30 seconds
        // for the fake to record it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fileManager.shownFolders.isEmpty(); }, 30000));
        // The folder reaches the file manager as a fully encoded URL string, and nothing is opened
        // directly.
        EXPECT_EQ(fileManager.shownFolders, QStringList { folder.toString(QUrl::FullyEncoded) });
        EXPECT_TRUE(opened.urls.isEmpty());
    }
    // With no file manager on the bus the folder opens through the desktop.
    screen->btnOpenFinder->click();
    // The same folder is now opened directly as a file URL.
    EXPECT_EQ(opened.urls, QList<QUrl> { folder });
}

TEST_F(ResultScreen, RecommendsAnApplicationOnEachAppearanceOrCollapses)
{
    SoftwareCentre centre;
    UrlRecorder store;
    // Hiding and showing both the window and the screen gives a fresh appearance, which is when an
    // application is picked.
    window.hide();
    screen->hide();
    window.show();
    screen->show();
    // If no recommended application is picked, the rest of the test cannot run.
    ASSERT_TRUE(screen->promotionalApp) << "none of the recommended applications is installed here";
    EXPECT_FALSE(screen->boxPromotion->isHidden());
    // A shown promotion box has the fixed PromotionBoxHeight.
    EXPECT_EQ(screen->boxPromotion->height(), ResultViewController::PromotionBoxHeight);
    EXPECT_EQ(screen->lblRecommendedAppName->text(), screen->promotionalApp->title);
    EXPECT_EQ(screen->lblRecommendedAppTitle->text(), screen->promotionalApp->subTitle);
    screen->btnDownloadRecommendedApp->click();
    EXPECT_EQ(store.urls, QList<QUrl> { *screen->promotionalApp->url });

    const QString first = screen->promotionalApp->title;
    // Another appearance picks a different application, so the title must change.
    screen->hide();
    screen->show();
    EXPECT_NE(screen->promotionalApp->title, first) << "the next one";

    screen->promotionalApp.reset();
    // With no application the box is hidden and its maximum height set to 0, so it takes no space.
    screen->configurePromotion(true);
    EXPECT_TRUE(screen->boxPromotion->isHidden());
    EXPECT_EQ(screen->boxPromotion->maximumHeight(), 0);
    // With no application the click opens nothing, and the store still holds only the one earlier
    // URL.
    screen->clickedRecommendedApp();
    EXPECT_EQ(store.urls.size(), 1);
}

} // namespace
