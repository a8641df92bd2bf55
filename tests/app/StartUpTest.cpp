// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellFixture.h"

#include "app/AboutWindow.h"
#include "app/InitialWindowController.h"
#include "app/PreferencesTabViewController.h"
#include "app/PreferencesWindowController.h"
#include "app/ViewController.h"
#include "common/Localization.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QTest>

using shelltest::ShellFixture;

namespace {

using StartUpTest = ShellFixture;

// Gathers the items of every menu on the window's menu bar, one level deep; an action placed
// straight on the bar, with no menu of its own, adds nothing.
QList<QAction *> menuActions(QMainWindow *window)
{
    QList<QAction *> actions;
    for (QAction *menu : window->menuBar()->actions()) {
        if (menu->menu())
            actions << menu->menu()->actions();
    }
    return actions;
}

} // namespace

TEST_F(StartUpTest, ShowsTheMainWindowWithTheContainerOnTheDashboard)
{
    // Clearing the dictionary first means the texts found afterwards can only have been loaded by
    // start-up itself.
    setLocalizationDictionary(std::nullopt);
    // The container exists only once start-up has run, so it is still null here.
    EXPECT_EQ(ViewController::current(), nullptr) << "no container before start-up";

    delegate->applicationWillFinishLaunching();

    InitialWindowController *window = InitialWindowController::shared();
    ASSERT_TRUE(window->isVisible());
    ASSERT_NE(ViewController::current(), nullptr);
    EXPECT_EQ(ViewController::current()->window(), window);
    // The dashboard is checked by identity against the page the shared screens hold for its
    // identifier, not by type.
    EXPECT_EQ(ViewController::current()->shownPage(),
        screens.shared(ViewController::pageIdentifier(ContainerPage::dashboard)));
    EXPECT_TRUE(localizationDictionary().has_value()) << "the container loads the interface texts";
    // A loaded dictionary turns this key into the tab name the preferences test expects.
    EXPECT_EQ(localizedString(QStringLiteral("QX_ID_15")), QStringLiteral("General"));
}

TEST_F(StartUpTest, TheMenuHoldsItsItemsWithLinuxShortcuts)
{
    delegate->applicationWillFinishLaunching();
    const QList<QAction *> actions = menuActions(InitialWindowController::shared());
    // Each of the four items must have been built and placed in some menu; the failure message
    // names the missing one by its text.
    for (QAction *item : { delegate->menuItemShowApp.data(), delegate->menuItemPreferences.data(),
             delegate->menuItemRate.data(), delegate->menuItemQuit.data() }) {
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(actions.contains(item)) << qPrintable(item->text());
    }
    // The Linux shortcuts are Ctrl with a comma for the preferences and Ctrl+Q to quit.
    EXPECT_EQ(delegate->menuItemPreferences->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(delegate->menuItemQuit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    // File, Edit, View and Help; installing twice adds none again.
    delegate->applicationWillFinishLaunching();
    // The second start-up above must not add menus again, so the bar still holds exactly four.
    EXPECT_EQ(InitialWindowController::shared()->menuBar()->actions().size(), 4);
}

TEST_F(StartUpTest, CtrlCommaOpensThePreferencesOnTheGeneralTab)
{
    delegate->applicationWillFinishLaunching();
    InitialWindowController *window = InitialWindowController::shared();
    window->activateWindow();
    // The key press below reaches the menu's shortcut only once the main window is active, so the
    // test waits for that first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);

    PreferencesWindowController *preferences = PreferencesWindowController::shared();
    ASSERT_TRUE(preferences->isVisible());
    // The preferences open on the first tab, index 0, which is the General one.
    EXPECT_EQ(preferences->contentViewController()->currentIndex(), 0);
    EXPECT_EQ(preferences->contentViewController()->tabText(0), QStringLiteral("General"));
    // The quit action is also added to the preferences window, so its shortcut still works while
    // that window has focus.
    EXPECT_TRUE(preferences->actions().contains(delegate->menuItemQuit.data()))
        << "Ctrl+Q also works from the preferences window";
}

TEST_F(StartUpTest, ReopeningShowsTheSameMainWindowAgain)
{
    delegate->applicationWillFinishLaunching();
    InitialWindowController *window = InitialWindowController::shared();
    ViewController *container = ViewController::current();
    window->close();
    ASSERT_FALSE(window->isVisible());

    // Reopening must show the same window again and keep the same container, not build new ones.
    EXPECT_TRUE(delegate->applicationShouldHandleReopen(true));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(InitialWindowController::shared(), window);
    EXPECT_EQ(ViewController::current(), container);

    // Show App must also bring back a window that was minimized, not just a closed one.
    window->showMinimized();
    delegate->clickedShowApp();
    EXPECT_FALSE(window->isMinimized());
}

TEST_F(StartUpTest, HelpAboutNamesTheVersionTheLicenceAndTheLibrariesWithTheirVersions)
{
    delegate->applicationWillFinishLaunching();
    ASSERT_NE(delegate->menuItemAbout, nullptr);
    EXPECT_TRUE(menuActions(InitialWindowController::shared()).contains(delegate->menuItemAbout.data()));
    delegate->menuItemAbout->trigger();

    AboutWindow *about = delegate->aboutWindow;
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(about->isModal());
    EXPECT_TRUE(about->lblVersion->text().contains(QStringLiteral(CALVORN_VERSION)));
    EXPECT_TRUE(about->lblLicence->text().contains(QStringLiteral("GPL-3.0-or-later")));
    QStringList names;
    // The libraries come in a fixed order; each version must be non-empty and appear in the label
    // text.
    for (const auto &[library, version] : AboutWindow::libraries()) {
        names << library;
        EXPECT_FALSE(version.isEmpty()) << qPrintable(library);
        EXPECT_TRUE(about->lblLibraries->text().contains(version)) << qPrintable(library);
    }
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("Qt"), QStringLiteral("Exiv2"), QStringLiteral("SQLite"),
            QStringLiteral("ICU"), QStringLiteral("OpenJPEG") }));
    // Qt's version is taken from the running library, so it matches qVersion.
    EXPECT_EQ(AboutWindow::libraries().first().second, QString::fromLatin1(qVersion()));

    // Once open, the menu brings the same window forward.
    delegate->menuItemAbout->trigger();
    // A second trigger brings the window already open forward instead of making another.
    EXPECT_EQ(delegate->aboutWindow, about);
}
