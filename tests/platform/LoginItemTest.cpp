// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LoginItem.h"
#include "support/ScopedIsolation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace LoginItem = platform::LoginItem;

namespace {

// The id names the entry file: entryPath puts "<id>.desktop" in the autostart folder of the config
// home, as the first test checks.
const QString HelperId = QStringLiteral("org.calvorn.TestHelper");

// Each test gets its own config folder and a helper program to point at.
class LoginItemTest : public testing::Test
{
protected:
    // Every helper program is made inside m_dir, so a temporary folder that failed to appear would
    // leave each later path pointing nowhere.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Writes a one-line shell script at the relative path, creating its parent folders first. It
    // gives the script owner read, write and execute rights, so setEnabled finds an existing,
    // runnable helper. The absolute path comes back, and callers put spaces, quotes, $ and % in
    // it.
    QString makeProgram(const QString &relativePath)
    {
        const QString path = m_dir.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Gives an empty string when the entry is absent or cannot be opened, so checks on its text
    // fail instead of reading a missing file.
    static QString readEntry()
    {
        QFile file(LoginItem::entryPath(HelperId));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Lines printed to the console during the test: a success must leave none, and each refusal
    // exactly one.
    const QStringList &errors() const { return m_console.lines(); }

    // entryPath resolves under m_config.path(), so every entry written or removed here lands in
    // this throwaway config home.
    testsupport::ScopedConfigHome m_config;
    testsupport::ConsoleCapture m_console;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LoginItemTest, EntryLivesInTheAutostartFolderOfTheConfigHome)
{
    EXPECT_EQ(LoginItem::entryPath(HelperId),
        m_config.path() + QStringLiteral("/autostart/org.calvorn.TestHelper.desktop"));
}

TEST_F(LoginItemTest, OnWritesAnEntryThatStartsTheHelper)
{
    // The space and the percent sign test the quoting and the %-doubling of Exec in one path.
    const QString program = makeProgram(QStringLiteral("My Apps/50% off/Calvorn_Helper"));
    ASSERT_TRUE(LoginItem::setEnabled(HelperId, true, program));

    // The entry parser reads % in Exec as the start of a field code, so each % is doubled there
    // ("50% off" becomes "50%% off"). TryExec takes no field codes and keeps the path unchanged.
    const QString quoted = QString(program).replace(QStringLiteral("%"), QStringLiteral("%%"));
    EXPECT_EQ(readEntry(),
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Calvorn\n"
                       "Comment=Starts Calvorn when you log in\n"
                       "Icon=" CALVORN_APP_ID "\n"
                       "Exec=\"%1\"\n"
                       "TryExec=%2\n"
                       "NoDisplay=true\n"
                       "X-GNOME-Autostart-enabled=true\n")
            .arg(quoted, program));
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(LoginItemTest, ExecSurvivesEveryCharacterAShellOrTheEntryParserWouldTake)
{
    // Quoting escapes " ` $ \ with a backslash; the string layer then
    // doubles every backslash and writes line breaks as \n.
    EXPECT_EQ(LoginItem::execValue(QStringLiteral("/a b/\"q\"/`c`/$HOME/x\\y/100%/l\nm")),
        QStringLiteral("\"/a b/\\\\\"q\\\\\"/\\\\`c\\\\`/\\\\$HOME/x\\\\\\\\y/100%%/l\\nm\""));
    // A path with nothing to escape only gains the outer double quotes.
    EXPECT_EQ(LoginItem::execValue(QStringLiteral("/plain/Calvorn_Helper")),
        QStringLiteral("\"/plain/Calvorn_Helper\""));
}

TEST_F(LoginItemTest, EntryPassesTheDesktopFileValidator)
{
    // The check runs only where the desktop-file-validate tool is installed; elsewhere the test is
    // skipped, not failed.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    // $, double quotes, & and % are each characters that a shell or the entry parser would
    // otherwise interpret.
    const QString program = makeProgram(QStringLiteral("odd $place/with \"quotes\" & 5%/Calvorn_Helper"));
    ASSERT_TRUE(LoginItem::setEnabled(HelperId, true, program));

    QProcess validate;
    validate.start(validator, { LoginItem::entryPath(HelperId) });
    ASSERT_TRUE(validate.waitForFinished(30000));
    const QString report
        = QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
    EXPECT_EQ(validate.exitCode(), 0) << qPrintable(report);
    // Besides the exit code, any line mentioning an error fails the test, and the whole report is
    // printed with it.
    EXPECT_FALSE(report.contains(QStringLiteral("error"))) << qPrintable(report);
}

TEST_F(LoginItemTest, OnAgainReplacesTheEntryAndLeavesNothingElse)
{
    const QString first = makeProgram(QStringLiteral("one/Calvorn_Helper"));
    const QString second = makeProgram(QStringLiteral("two/Calvorn_Helper"));
    // Another program's entry is put in the same folder, to prove that enabling and disabling
    // touch only this helper's file.
    const QString autostart = QFileInfo(LoginItem::entryPath(HelperId)).absolutePath();
    QDir().mkpath(autostart);
    QFile other(autostart + QStringLiteral("/someone-else.desktop"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Desktop Entry]\n");
    other.close();

    ASSERT_TRUE(LoginItem::setEnabled(HelperId, true, first));
    ASSERT_TRUE(LoginItem::setEnabled(HelperId, true, second));
    EXPECT_TRUE(readEntry().contains(QStringLiteral("TryExec=") + second + QLatin1Char('\n')));
    EXPECT_FALSE(readEntry().contains(first));
    // Hidden files are listed too, so any extra file left beside the entry would break this exact
    // list of two.
    EXPECT_EQ(QDir(autostart).entryList(QDir::Files | QDir::Hidden),
        QStringList(
            { QStringLiteral("org.calvorn.TestHelper.desktop"), QStringLiteral("someone-else.desktop") }));

    ASSERT_TRUE(LoginItem::setEnabled(HelperId, false, second));
    EXPECT_FALSE(QFileInfo::exists(LoginItem::entryPath(HelperId)));
    EXPECT_TRUE(QFileInfo::exists(other.fileName()));
}

TEST_F(LoginItemTest, OffWithoutAnEntryIsSuccess)
{
    // Turning off needs neither an existing entry nor an existing helper, and logs nothing.
    EXPECT_TRUE(LoginItem::setEnabled(HelperId, false, QStringLiteral("/nowhere/Calvorn_Helper")));
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(LoginItemTest, MissingOrRelativeHelperIsRefusedWithAReason)
{
    QString why;
    EXPECT_FALSE(
        LoginItem::setEnabled(HelperId, true, m_dir.filePath(QStringLiteral("absent/Calvorn_Helper")), &why));
    // The user reads what is wrong and what to do; the path is for the console.
    EXPECT_TRUE(why.startsWith(QStringLiteral("The small program that starts Calvorn at login is missing")));
    EXPECT_FALSE(why.contains(u'/'));
    // The reason pointer is optional; a relative helper path is refused even without one, and it
    // also logs a line.
    EXPECT_FALSE(LoginItem::setEnabled(HelperId, true, QStringLiteral("libexec/calvorn/Calvorn_Helper")));
    EXPECT_FALSE(QFileInfo::exists(LoginItem::entryPath(HelperId)));
    // One console line per refusal. The first line names the missing helper's path, which the
    // user-facing reason leaves out.
    ASSERT_EQ(errors().size(), 2);
    EXPECT_TRUE(errors().first().startsWith(QStringLiteral("Could not turn on start at login: ")));
    EXPECT_TRUE(errors().first().contains(QStringLiteral("absent/Calvorn_Helper")));
}

TEST_F(LoginItemTest, UnwritableFolderFailsInsteadOfClaimingSuccess)
{
    const QString program = makeProgram(QStringLiteral("Calvorn_Helper"));
    // A file where the autostart folder should be.
    QFile blocker(m_config.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QString why;
    EXPECT_FALSE(LoginItem::setEnabled(HelperId, true, program, &why));
    EXPECT_TRUE(
        why.startsWith(QStringLiteral("The desktop's list of programs to start at login cannot be changed")));
    EXPECT_FALSE(why.contains(u'/'));
    EXPECT_EQ(errors().size(), 1);
}
