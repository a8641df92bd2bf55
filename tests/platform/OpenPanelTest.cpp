// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/OpenPanel.h"

#include "support/ScopedIsolation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using platform::OpenPanel;

namespace {

class OpenPanelTest : public testing::Test
{
protected:
    // Builds a tree of four entries. "trip" is a plain folder, and "Family.photoslibrary" is a
    // folder whose extension makes it a package. "a.JPG" has an upper-case extension and
    // "notes.txt" has a foreign type. The two files are created empty: each is opened for writing
    // and closed when its QFile leaves scope.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("trip"));
        QDir(dir.path()).mkpath(QStringLiteral("Family.photoslibrary"));
        for (const char *name : { "a.JPG", "notes.txt" }) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    QUrl url(const char *name) const { return QUrl::fromLocalFile(dir.filePath(name)); }

    // Begins the panel as a sheet of host; the answer arrives with the event loop.
    std::optional<int> run(OpenPanel *panel)
    {
        std::optional<int> response;
        panel->beginSheet(&host, [&response](int answer) { response = answer; });
        return response;
    }

    // host is the parent each sheet is begun on; when a panel hands over to the desktop's folder
    // dialog, that QFileDialog is found among host's children.
    QTemporaryDir dir;
    QWidget host;
};

} // namespace

TEST_F(OpenPanelTest, EntriesAreEnabledAndChoosableByTheSettings)
{
    OpenPanel panel;
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(true);
    panel.setAllowedFileTypes({ QStringLiteral("jpg") });
    // Allowed types match the extension in any case, so "jpg" accepts "a.JPG". A folder is
    // choosable while directories may be chosen.
    EXPECT_TRUE(panel.isChoosable(url("a.JPG"))) << "extensions in any case";
    EXPECT_FALSE(panel.isEntryEnabled(url("notes.txt")));
    EXPECT_TRUE(panel.isChoosable(url("trip")));
    EXPECT_FALSE(panel.isEntryEnabled(url("Family.photoslibrary"))) << "a package is a file of another type";

    // A library panel: packages are chosen, folders only opened.
    panel.setCanChooseDirectories(false);
    // Now the package counts as a file of the allowed type and can be chosen. "trip" stays enabled
    // only for browsing into. The shouldEnable predicate further disables anything ending in
    // ".txt".
    panel.setAllowedFileTypes({ QStringLiteral("photoslibrary") });
    panel.setShouldEnable([](const QUrl &entry) { return !entry.path().endsWith(QStringLiteral(".txt")); });
    EXPECT_TRUE(panel.isChoosable(url("Family.photoslibrary")));
    EXPECT_TRUE(panel.isEntryEnabled(url("trip")));
    EXPECT_FALSE(panel.isChoosable(url("trip")));
    EXPECT_FALSE(panel.isEntryEnabled(url("notes.txt")));

    // Treated as a directory, the package falls under setCanChooseDirectories(false) and can no
    // longer be chosen.
    panel.setTreatsPackagesAsDirectories(true);
    EXPECT_FALSE(panel.isChoosable(url("Family.photoslibrary")))
        << "now a folder, and folders are not chosen";
}

TEST_F(OpenPanelTest, TheResponderAnswersWithoutAWindow)
{
    // setResponder answers panels without showing any window and returns the responder it
    // replaced. That earlier responder is put back at the end, so later tests are unaffected.
    OpenPanel::Responder previous = OpenPanel::setResponder([this](const OpenPanel &panel) {
        EXPECT_EQ(panel.prompt(), QStringLiteral("Add"));
        return OpenPanel::Answer { OpenPanel::OK, { url("a.JPG"), url("trip") } };
    });
    auto *panel = new OpenPanel;
    panel->setPrompt(QStringLiteral("Add"));
    QList<QUrl> chosen;
    std::optional<int> response;
    // urls() is read inside the completion handler, where the panel has already taken the
    // responder's answer.
    panel->beginSheet(&host, [&, panel](int answer) {
        response = answer;
        chosen = panel->urls();
    });
    // beginSheet does not call the handler directly; the answer waits for the next processEvents.
    EXPECT_FALSE(response) << "the answer comes through the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(response, OpenPanel::OK);
    EXPECT_EQ(chosen, QList<QUrl>({ url("a.JPG"), url("trip") }));
    EXPECT_FALSE(panel->isVisible());
    OpenPanel::setResponder(previous);
}

TEST_F(OpenPanelTest, TheDefaultButtonChoosesTheFolderShownAndATypedLinkIsResolved)
{
    auto *folders = new OpenPanel;
    folders->setCanChooseDirectories(true);
    // Nothing is selected, so the default button labelled with the prompt chooses the folder being
    // shown, here "trip".
    folders->setDirectoryUrl(url("trip"));
    folders->setPrompt(QStringLiteral("Choose"));
    QList<QUrl> chosen;
    std::optional<int> response;
    folders->beginSheet(&host, [&, folders](int answer) {
        response = answer;
        chosen = folders->urls();
    });
    ASSERT_TRUE(folders->isVisible());
    QPushButton *choose = nullptr;
    for (QPushButton *button : folders->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Choose"))
            choose = button;
    }
    ASSERT_NE(choose, nullptr);
    choose->click();
    EXPECT_EQ(response, OpenPanel::OK);
    EXPECT_EQ(chosen, QList<QUrl>({ url("trip") }));

    // A symbolic link to a.JPG: typing the link's path must yield the target's canonical path, not
    // the link's.
    ASSERT_TRUE(QFile::link(dir.filePath("a.JPG"), dir.filePath("link.jpg")));
    auto *files = new OpenPanel;
    files->setAllowedFileTypes({ QStringLiteral("jpg") });
    files->setDirectoryUrl(QUrl::fromLocalFile(dir.path()));
    response.reset();
    files->beginSheet(&host, [&, files](int answer) {
        response = answer;
        chosen = files->urls();
    });
    auto *path = files->findChild<QLineEdit *>();
    ASSERT_NE(path, nullptr);
    // notes.txt is not an allowed type, so Enter on it neither chooses nor answers.
    path->setText(dir.filePath("notes.txt"));
    emit path->returnPressed();
    EXPECT_FALSE(response) << "a file of another type cannot be chosen";
    path->setText(dir.filePath("link.jpg"));
    emit path->returnPressed();
    EXPECT_EQ(response, OpenPanel::OK);
    EXPECT_EQ(
        chosen, QList<QUrl>({ QUrl::fromLocalFile(QFileInfo(dir.filePath("a.JPG")).canonicalFilePath()) }));

    auto *cancelled = new OpenPanel;
    response.reset();
    cancelled->beginSheet(&host, [&](int answer) { response = answer; });
    // endPanel answers at once with the code given, with no event loop needed.
    cancelled->endPanel(OpenPanel::Cancel);
    EXPECT_EQ(response, OpenPanel::Cancel);
    // Events posted while the panels closed are handled here, while host and dir still exist.
    QCoreApplication::processEvents();
}

TEST_F(OpenPanelTest, TheAddDialogListsPlacesTakesTypingAndOpensWhereItWasLeft)
{
    // The folder memory is kept in a throwaway config home, so the first panel starts with nothing
    // remembered.
    testsupport::ScopedConfigHome config;
    const auto addDialog = [this] {
        auto *panel = new OpenPanel;
        panel->setCanChooseDirectories(true);
        panel->setAllowsMultipleSelection(true);
        panel->setWindowTitle(QStringLiteral("Add Photos"));
        // Panels sharing this key remember the folder the last choice was made in and open there
        // next time.
        panel->setFolderMemoryKey(QStringLiteral("addPanelFolder"));
        return panel;
    };
    // Reads each row's Qt::UserRole path from the list named "places"; if that list is absent, the
    // result is an empty list.
    const auto placePaths = [](const OpenPanel *panel) {
        QStringList paths;
        const auto *list = panel->findChild<QListWidget *>(QStringLiteral("places"));
        for (int row = 0; list && row < list->count(); ++row)
            paths << list->item(row)->data(Qt::UserRole).toString();
        return paths;
    };

    OpenPanel *first = addDialog();
    EXPECT_EQ(first->directoryUrl(), QUrl::fromLocalFile(QDir::homePath())) << "nothing remembered yet";
    first->setDirectoryUrl(QUrl::fromLocalFile(dir.path()));
    std::optional<int> response;
    first->beginSheet(&host, [&](int answer) { response = answer; });
    ASSERT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Add Photos"));
    EXPECT_TRUE(placePaths(first).contains(QDir::homePath()));
    EXPECT_TRUE(placePaths(first).contains(QDir::rootPath()));
    auto *path = first->findChild<QLineEdit *>();
    // The path field holds focus, so typing goes straight into it.
    EXPECT_EQ(first->focusWidget(), path) << "the path field takes what is typed";
    // Enter on a typed folder only goes into it. Enter on a typed file chooses it, which sets the
    // key's remembered folder to "trip".
    path->setText(dir.filePath("trip"));
    emit path->returnPressed();
    EXPECT_FALSE(response) << "a typed folder opens";
    path->setText(dir.filePath("a.JPG"));
    emit path->returnPressed();
    EXPECT_EQ(response, OpenPanel::OK);
    QCoreApplication::processEvents();

    // The next one opens in the folder the user chose in, which the
    // places list among the recent folders.
    OpenPanel *second = addDialog();
    // The remembered "trip" wins over the home default, even though the first panel was opened in
    // dir.
    EXPECT_EQ(second->directoryUrl(), url("trip"));
    second->beginSheet(&host, [](int) {});
    // The remembered folder appears once among the places, not once per source that lists it.
    EXPECT_EQ(placePaths(second).count(dir.filePath("trip")), 1);
    second->endPanel(OpenPanel::Cancel);
    QCoreApplication::processEvents();
}

TEST_F(OpenPanelTest, AChoiceOfOneFolderIsTheDesktopsFolderDialogWithTheAccessoryBelow)
{
    testsupport::ScopedConfigHome config;
    auto *panel = new OpenPanel;
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setCanCreateDirectories(true);
    panel->setWindowTitle(QStringLiteral("Choose the Folder for the Copies"));
    panel->setPrompt(QStringLiteral("Copy Here"));
    panel->setDirectoryUrl(QUrl::fromLocalFile(dir.path()));
    // A panel that chooses only folders and is not a destination picker hands over to the
    // desktop's QFileDialog. The panel stays hidden and passes on its title and starting folder.
    // It answers OK with the folder the dialog was accepted in.
    ASSERT_TRUE(panel->usesFolderDialog());
    QList<QUrl> chosen;
    std::optional<int> response;
    panel->beginSheet(&host, [&, panel](int answer) {
        response = answer;
        chosen = panel->urls();
    });
    EXPECT_FALSE(panel->isVisible()) << "the folder dialog stands in for it";
    auto *dialog = host.findChild<QFileDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose the Folder for the Copies"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog->directory().absolutePath(), dir.path());
    dialog->setDirectory(dir.filePath("trip"));
    static_cast<QDialog *>(dialog)->accept();
    EXPECT_EQ(response, OpenPanel::OK);
    EXPECT_EQ(chosen, QList<QUrl>({ url("trip") }));
    QCoreApplication::processEvents();

    // An accessory's own button ends it: it sits in the dialog.
    auto *withButton = new OpenPanel;
    withButton->setCanChooseFiles(false);
    withButton->setCanChooseDirectories(true);
    auto *inPlace = new QPushButton(QStringLiteral("Change in Place"));
    QObject::connect(inPlace, &QPushButton::clicked, withButton,
        [withButton] { withButton->endPanel(OpenPanel::Cancel); });
    withButton->setAccessoryWidget(inPlace);
    response.reset();
    withButton->beginSheet(&host, [&](int answer) { response = answer; });
    QFileDialog *second = nullptr;
    // The first folder dialog may still be a child of host, so only a visible one is taken as the
    // second panel's dialog.
    for (QFileDialog *each : host.findChildren<QFileDialog *>()) {
        if (each->isVisible())
            second = each;
    }
    ASSERT_NE(second, nullptr);
    // The accessory is placed inside the folder dialog, so its own button can end the panel with
    // Cancel.
    EXPECT_TRUE(second->isAncestorOf(inPlace));
    inPlace->click();
    EXPECT_EQ(response, OpenPanel::Cancel);
    QCoreApplication::processEvents();
}

// Where the panel chooses the folder new files go to, it is our own dialog
// even for one folder: Enter on a typed folder goes into it, as in the add
// dialog, and only the default button chooses; a typed folder that does
// not exist greys the button, which says why, and the button beside the
// field makes it on request and shows it.
TEST_F(OpenPanelTest, ADestinationIsChosenOnlyByTheButtonAndATypedNewFolderIsMadeOnRequest)
{
    testsupport::ScopedConfigHome config;
    auto *panel = new OpenPanel;
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setCanCreateDirectories(true);
    panel->setChoosesDestination(true);
    panel->setPrompt(QStringLiteral("Copy Here"));
    panel->setDirectoryUrl(QUrl::fromLocalFile(dir.path()));
    auto *inPlace = new QPushButton(QStringLiteral("Change in Place"));
    panel->setAccessoryWidget(inPlace);
    // Choosing a destination keeps the panel's own dialog, even for a single folder.
    EXPECT_FALSE(panel->usesFolderDialog());
    QList<QUrl> chosen;
    std::optional<int> response;
    panel->beginSheet(&host, [&, panel](int answer) {
        response = answer;
        chosen = panel->urls();
    });
    ASSERT_TRUE(panel->isVisible()) << "our own dialog";
    EXPECT_TRUE(panel->isAncestorOf(inPlace));
    // The field, default button and problem label are found by their object names "path",
    // "defaultButton" and "pathProblem".
    auto *path = panel->findChild<QLineEdit *>(QStringLiteral("path"));
    auto *copyHere = panel->findChild<QPushButton *>(QStringLiteral("defaultButton"));
    ASSERT_TRUE(path && copyHere);
    // The folder button is found by its "New Folder" text. It reads "Create Folder" while the
    // typed folder is missing, as checked below.
    QPushButton *make = nullptr;
    for (QPushButton *button : panel->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("New Folder"))
            make = button;
    }
    ASSERT_NE(make, nullptr);

    // Enter on a typed folder goes into it; nothing is chosen.
    path->setText(dir.filePath("trip"));
    emit path->returnPressed();
    EXPECT_FALSE(response);
    EXPECT_EQ(panel->directoryUrl(), url("trip"));

    // A folder that does not exist yet: the button is greyed and says why,
    // Enter says so too and makes nothing.
    path->setText(dir.filePath("trip/Holiday copies"));
    // The button is greyed while the typed folder does not exist. Its tooltip names only the last
    // path part ("Holiday copies") and points to Create Folder.
    EXPECT_FALSE(copyHere->isEnabled());
    EXPECT_EQ(copyHere->toolTip(),
        QStringLiteral("The folder “Holiday copies” does not exist yet: Create Folder makes it."));
    EXPECT_EQ(make->text(), QStringLiteral("Create Folder"));
    emit path->returnPressed();
    EXPECT_FALSE(response);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("trip/Holiday copies")));
    EXPECT_TRUE(panel->findChild<QLabel *>(QStringLiteral("pathProblem"))->isVisibleTo(panel));

    // Made on request, shown, and chosen with the button.
    make->click();
    // Creating the folder also moves into it, re-enables the default button and clears its
    // tooltip. The folder button reads "New Folder" again, and nothing has been chosen yet.
    EXPECT_TRUE(QFileInfo(dir.filePath("trip/Holiday copies")).isDir());
    EXPECT_EQ(panel->directoryUrl(), url("trip/Holiday copies"));
    EXPECT_TRUE(copyHere->isEnabled());
    EXPECT_TRUE(copyHere->toolTip().isEmpty());
    EXPECT_EQ(make->text(), QStringLiteral("New Folder"));
    EXPECT_FALSE(response);
    copyHere->click();
    EXPECT_EQ(response, OpenPanel::OK);
    EXPECT_EQ(chosen, QList<QUrl>({ url("trip/Holiday copies") }));
    QCoreApplication::processEvents();
}

// The folder shown in the destination dialog is removed by another program
// before the button is pressed: the press says so, greys the button, and
// offers to make the folder again, which the button then chooses.
TEST_F(OpenPanelTest, ADestinationRemovedAfterItWasOpenedIsSaidAndMadeAgainOnRequest)
{
    testsupport::ScopedConfigHome config;
    auto *panel = new OpenPanel;
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setCanCreateDirectories(true);
    panel->setChoosesDestination(true);
    panel->setPrompt(QStringLiteral("Copy Here"));
    panel->setDirectoryUrl(QUrl::fromLocalFile(dir.path()));
    QList<QUrl> chosen;
    std::optional<int> response;
    panel->beginSheet(&host, [&, panel](int answer) {
        response = answer;
        chosen = panel->urls();
    });
    auto *path = panel->findChild<QLineEdit *>(QStringLiteral("path"));
    auto *copyHere = panel->findChild<QPushButton *>(QStringLiteral("defaultButton"));
    auto *problem = panel->findChild<QLabel *>(QStringLiteral("pathProblem"));
    ASSERT_TRUE(path && copyHere && problem);
    QPushButton *make = nullptr;
    for (QPushButton *button : panel->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("New Folder"))
            make = button;
    }
    ASSERT_NE(make, nullptr);
    path->setText(dir.filePath("trip"));
    emit path->returnPressed();
    ASSERT_EQ(panel->directoryUrl(), url("trip"));
    ASSERT_TRUE(copyHere->isEnabled());

    // Stands in for another program removing the shown folder after the button was enabled; the
    // press checks again for the folder.
    ASSERT_TRUE(QDir(dir.filePath("trip")).removeRecursively());
    copyHere->click();
    EXPECT_FALSE(response);
    EXPECT_TRUE(problem->isVisibleTo(panel));
    // The press shows the same missing-folder message in the problem label and greys the button
    // instead of answering.
    EXPECT_EQ(
        problem->text(), QStringLiteral("The folder “trip” does not exist yet: Create Folder makes it."));
    EXPECT_FALSE(copyHere->isEnabled());
    EXPECT_EQ(make->text(), QStringLiteral("Create Folder"));

    // Making the folder again re-enables the button, which then chooses the recreated "trip".
    make->click();
    EXPECT_TRUE(QFileInfo(dir.filePath("trip")).isDir());
    EXPECT_TRUE(copyHere->isEnabled());
    copyHere->click();
    EXPECT_EQ(response, OpenPanel::OK);
    EXPECT_EQ(chosen, QList<QUrl>({ url("trip") }));
    QCoreApplication::processEvents();
}
