// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellFixture.h"

#include "app/GeneralPreferencesVC.h"
#include "app/PreferencesTabViewController.h"
#include "app/PreferencesWindowController.h"
#include "common/AppSettings.h"
#include "common/Localization.h"
#include "platform/LoginItem.h"
#include "platform/Settings.h"
#include "support/AlertScript.h"

#include <QCheckBox>
#include <QLabel>

using platform::Settings;

namespace {

// Fixture for the General preferences tests: every test opens the window through open(), then
// checks the boxes against what Settings stores.
class PreferencesTest : public shelltest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The texts at the end of the first test are compared with localizedString results, so the
        // dictionary is loaded before any window is opened.
        loadLocalizationDictionary();
    }

    // Opens the window the way the menu does, with the test's helper.
    GeneralPreferencesVC *open(const QString &helperProgram = QString())
    {
        GeneralPreferencesVC *general
            = PreferencesWindowController::shared()->contentViewController()->general();
        // The handshake is set before the menu click so the window uses it when it opens; an empty
        // argument keeps the fixture's helper.
        general->setHelperHandshake(HelperHandshake(helperProgram.isEmpty() ? helper : helperProgram));
        delegate->clickedPreferencesMenuItem();
        return general;
    }

    // The login entry for the helper ID, whose content and presence show what the start-at-login
    // box did.
    static QString entry() { return platform::LoginItem::entryPath(QStringLiteral(CALVORN_HELPER_ID)); }
};

} // namespace

TEST_F(PreferencesTest, WithNothingStoredTheBoxesShowTheDefaults)
{
    GeneralPreferencesVC *general = open();
    EXPECT_EQ(GeneralPreferencesVC::current(), general);
    // With no stored value, start at login is off and the other two boxes are on.
    EXPECT_FALSE(general->btnLaunchAutomaticallyAtMacStartup->isChecked());
    EXPECT_TRUE(general->btnAskForSavingSettingsAsAPreset->isChecked());
    EXPECT_TRUE(general->btnAllowToEditFile->isChecked());
    EXPECT_EQ(
        general->lblStartupLaunch->text(), localizedString(QStringLiteral("QX_ID_62")) + QLatin1Char(':'));
    EXPECT_EQ(general->btnAllowToEditFile->text(), localizedString(QStringLiteral("QX_ID_273")));
}

TEST_F(PreferencesTest, EachBoxWritesItsSettingAtOnce)
{
    GeneralPreferencesVC *general = open();
    general->btnAskForSavingSettingsAsAPreset->click();
    EXPECT_EQ(Settings::boolValue(SettingsKey::isSavePresetBeforeProceed), false);
    general->btnAllowToEditFile->click();
    EXPECT_EQ(Settings::boolValue(SettingsKey::isEditSystemAttributeDate), false);
    // A second click on the same box shows that it also writes true back, not only false.
    general->btnAllowToEditFile->click();
    EXPECT_EQ(Settings::boolValue(SettingsKey::isEditSystemAttributeDate), true);
}

TEST_F(PreferencesTest, StartAtLoginWritesAndRemovesTheLoginItem)
{
    GeneralPreferencesVC *general = open();
    general->btnLaunchAutomaticallyAtMacStartup->click();
    EXPECT_EQ(Settings::boolValue(SettingsKey::isLaunchAutomaticallyAtMacStartup), true);
    QFile file(entry());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The newlines on both sides make the match a whole TryExec line naming the helper, not a
    // prefix of a longer path.
    EXPECT_TRUE(file.readAll().contains("\nTryExec=" + helper.toUtf8() + '\n'));
    file.close();

    general->btnLaunchAutomaticallyAtMacStartup->click();
    EXPECT_EQ(Settings::boolValue(SettingsKey::isLaunchAutomaticallyAtMacStartup), false);
    EXPECT_FALSE(QFileInfo::exists(entry()));
}

TEST_F(PreferencesTest, ALoginItemThatCannotBeMadeLeavesBoxAndSettingAndSaysWhy)
{
    // The helper lies in a folder that was never made, so the login entry cannot be written.
    GeneralPreferencesVC *general = open(m_dir.filePath(QStringLiteral("gone/Calvorn_Helper")));
    testsupport::AlertScript alerts;
    alerts.answer(1000);
    general->btnLaunchAutomaticallyAtMacStartup->click();

    EXPECT_FALSE(general->btnLaunchAutomaticallyAtMacStartup->isChecked());
    // A failed attempt stores nothing at all, not even false.
    EXPECT_FALSE(Settings::contains(SettingsKey::isLaunchAutomaticallyAtMacStartup));
    EXPECT_FALSE(QFileInfo::exists(entry()));
    ASSERT_EQ(alerts.shown().size(), 1u);
    // What is wrong and what to do, in words; the path is for the console.
    EXPECT_TRUE(alerts.shown()[0].informative.startsWith(
        QStringLiteral("The small program that starts Calvorn at login is missing")));
    // The path goes to the console only, so the alert's text must not contain it.
    EXPECT_FALSE(alerts.shown()[0].informative.contains(QStringLiteral("gone/Calvorn_Helper")));
    EXPECT_EQ(alerts.shown()[0].buttons, QStringList { QStringLiteral("OK") });
}

TEST_F(PreferencesTest, ALoginItemThatCannotBeRemovedStaysOnInBoxAndSetting)
{
    // Stored as on before opening, so the box starts checked.
    Settings::setBool(SettingsKey::isLaunchAutomaticallyAtMacStartup, true);
    // Something that is no file stands where the entry would be removed.
    ASSERT_TRUE(QDir().mkpath(entry() + QStringLiteral("/inside")));
    GeneralPreferencesVC *general = open();
    ASSERT_TRUE(general->btnLaunchAutomaticallyAtMacStartup->isChecked());

    testsupport::AlertScript alerts;
    alerts.answer(1000);
    // Removing the entry fails because a folder with content stands in its place.
    general->btnLaunchAutomaticallyAtMacStartup->click();

    // After the failure, both the box and the setting stay on, and a single alert explains it.
    EXPECT_TRUE(general->btnLaunchAutomaticallyAtMacStartup->isChecked());
    EXPECT_EQ(Settings::boolValue(SettingsKey::isLaunchAutomaticallyAtMacStartup), true);
    EXPECT_EQ(alerts.shown().size(), 1u);
}

TEST_F(PreferencesTest, TheBoxesFollowSettingsChangedElsewhere)
{
    GeneralPreferencesVC *general = open();
    // The main screen stops asking about presets while the window is open.
    Settings::setBool(SettingsKey::isSavePresetBeforeProceed, false);
    // The test writes the setting directly, then calls updateButtons on current() to make the open
    // window read it again.
    GeneralPreferencesVC::current()->updateButtons();
    EXPECT_FALSE(general->btnAskForSavingSettingsAsAPreset->isChecked());

    // Reopening reads them afresh.
    Settings::setBool(SettingsKey::isEditSystemAttributeDate, false);
    PreferencesWindowController::shared()->close();
    open();
    // The old pointer is checked after reopening, so the test expects the shared window to return
    // the same view controller, now reading the settings afresh.
    EXPECT_FALSE(general->btnAllowToEditFile->isChecked());
}
