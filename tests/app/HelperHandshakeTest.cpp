// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HelperHandshake.h"
#include "ShellFixture.h"
#include "launcher/Handshake.h"
#include "platform/BusNotifications.h"
#include "platform/LoginItem.h"
#include "platform/Presence.h"
#include "platform/Settings.h"
#include "support/ScopedIsolation.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using platform::Settings;
namespace BusNotifications = platform::BusNotifications;

namespace {

// The name the kill and sentinel notifications are posted and observed under.
const QString CalvornId = QStringLiteral(CALVORN_APP_ID);
const QString HelperId = QStringLiteral(CALVORN_HELPER_ID);
// The settings key the handshake reads; the tests write it as a boolean, as text, or not at all.
const QString StartAtLogin = QStringLiteral("isLaunchAutomaticallyAtMacStartup");

// A settings file and a helper program of the test's own; notes every
// "killLauncherLOW" that Calvorn sends.
class HelperHandshakeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Notifications and the helper's presence both go over the session bus, so without it
        // nothing here can run.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        ASSERT_TRUE(m_dir.isValid());

        m_helper = shelltest::makeHelperProgram(m_dir);
        ASSERT_FALSE(m_helper.isEmpty());

        // Each test starts with both counters at zero, as the fixture is made anew for it.
        ASSERT_TRUE(BusNotifications::observe(
            QLatin1String(launcher::KillNotification), CalvornId, &m_context, [this] { ++m_kills; }));
        ASSERT_TRUE(BusNotifications::observe(
            QStringLiteral("testSentinel"), CalvornId, &m_context, [this] { ++m_sentinels; }));
    }

    // Closes the connection helperIsRunning opens under this name, so a claim made in one test
    // does not last into the next.
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("helper")); }

    // Everything Calvorn sent before this has arrived once it returns.
    int killsSent()
    {
        // The sentinel is posted after any kill, so once it arrives every kill sent before it has
        // arrived too, as long as notifications arrive in the order sent. If it never comes within
        // 30 seconds, the expectation fails but the count is still returned.
        BusNotifications::post(QStringLiteral("testSentinel"), CalvornId);
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_sentinels > 0; }, 30000));
        return m_kills;
    }

    static void helperIsRunning()
    {
        // A claim on a connection of its own, so the handshake finds the helper's id taken, as
        // when the helper runs.
        ASSERT_TRUE(platform::Presence::claim(
            HelperId, QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("helper"))));
    }

    static QString entry() { return platform::LoginItem::entryPath(HelperId); }

    testsupport::ScopedConfigHome m_config;
    testsupport::ConsoleCapture m_console;
    QTemporaryDir m_dir;
    QString m_helper;
    QObject m_context;
    int m_kills = 0;
    int m_sentinels = 0;
};

} // namespace

TEST_F(HelperHandshakeTest, SettingOnAndNoHelperWritesTheLoginItemAndSendsNothing)
{
    Settings::setBool(StartAtLogin, true);
    // No helper is running, so the only effect is the entry, whose TryExec line names the helper's
    // path.
    HelperHandshake(m_helper).atLaunch();

    QFile file(entry());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\nTryExec=" + m_helper.toUtf8() + '\n'));
    EXPECT_EQ(killsSent(), 0);
}

TEST_F(HelperHandshakeTest, SettingOffLeavesTheLoginItemAndStillTellsTheHelper)
{
    Settings::setBool(StartAtLogin, false);
    // Makes the directory the entry lives in, as the write below would fail without it.
    QDir().mkpath(QFileInfo(entry()).absolutePath());
    QFile old(entry());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[Desktop Entry]\nName=left as it was\n");
    old.close();
    helperIsRunning();

    HelperHandshake(m_helper).atLaunch();

    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("[Desktop Entry]\nName=left as it was\n"));
    EXPECT_EQ(killsSent(), 1);
}

TEST_F(HelperHandshakeTest, SettingAbsentOrUnreadableMeansOff)
{
    // No value stored at all: no entry is written.
    HelperHandshake(m_helper).atLaunch();
    EXPECT_FALSE(QFileInfo::exists(entry()));

    // A text that is not a boolean counts as off too.
    Settings::setText(StartAtLogin, QStringLiteral("sometimes"));
    HelperHandshake(m_helper).atLaunch();
    EXPECT_FALSE(QFileInfo::exists(entry()));
    EXPECT_EQ(killsSent(), 0);
}

TEST_F(HelperHandshakeTest, MissingHelperIsReportedAndStartUpGoesOn)
{
    Settings::setBool(StartAtLogin, true);
    helperIsRunning();
    // The path lies in a directory that does not exist: one console line names it, no entry is
    // written, and the running helper still gets its kill.
    HelperHandshake(m_dir.filePath(QStringLiteral("gone/Calvorn_Helper"))).atLaunch();

    EXPECT_FALSE(QFileInfo::exists(entry()));
    ASSERT_EQ(m_console.lines().size(), 1);
    EXPECT_TRUE(m_console.lines().first().contains(QStringLiteral("gone/Calvorn_Helper")));
    EXPECT_EQ(killsSent(), 1);
}

TEST_F(HelperHandshakeTest, LoginItemGoesOnAndOffWithReasons)
{
    const HelperHandshake handshake(m_helper);
    ASSERT_TRUE(handshake.setLoginItemEnabled(true));
    EXPECT_TRUE(QFileInfo::exists(entry()));
    ASSERT_TRUE(handshake.setLoginItemEnabled(false));
    EXPECT_FALSE(QFileInfo::exists(entry()));

    QString why;
    // On failure the reason is written into why.
    EXPECT_FALSE(HelperHandshake(QStringLiteral("/nowhere/Calvorn_Helper")).setLoginItemEnabled(true, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("is missing"))) << qPrintable(why);
}
