// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormStandIn.h"

#include "common/Globals.h"
#include "common/Localization.h"
#include "editor/DateTimeViewController.h"
#include "editor/Stepper.h"
#include "engine/DateTexts.h"
#include "engine/FileInfo.h"
#include "platform/Calendar.h"
#include "platform/DateFormat.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A wall clock, as the engine holds a photo's dates: the pickers show it
// as it is, whatever the user's zone.
QDateTime wall(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// Each test gets a fresh FormStandIn and a DateTimeViewController wired to it. The zone and locale
// are pinned so that summaries such as "09:30:05 AM" come out the same on every machine.
class DateTimeViewControllerTest : public ::testing::Test
{
protected:
    // The dictionary is loaded once for the suite, because the titles and summaries compared below
    // ("Keep Original", "Update:", "Inc/Dec:") are localized texts.
    static void SetUpTestSuite() { loadLocalizationDictionary(); }
    void SetUp() override
    {
        // The zone and locale are set before any rule is shown. The expected summaries use the
        // 12-hour form with AM/PM, which matches en_US.
        platform::DateFormat::setTimeZone(QStringLiteral("Europe/Berlin"));
        platform::DateFormat::setUserLocale(QStringLiteral("en_US"));
        // The controller writes its summary into the form's original-date field and reports each
        // change to the form through metadataEditorVC. fieldChanges counts those reports.
        screen.textFieldEditor = form.txtFieldOriginalDate;
        screen.metadataEditorVC = &form;
    }
    void TearDown() override
    {
        // displayedFiles() is shared state that markFiles fills. Clearing it, and resetting zone
        // and locale to empty, keeps one test's setup from reaching the next.
        displayedFiles().clear();
        platform::DateFormat::setTimeZone(QString());
        platform::DateFormat::setUserLocale(QString());
    }

    // Selects what the field shows and types text over it, key by key.
    static void type(QLineEdit *field, const QString &text)
    {
        // Selecting first makes the key clicks replace the whole text, so each typed character
        // passes through the field's per-keystroke handling.
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // Adds count marked files plus one unmarked file, so the marked count always differs from the
    // displayed count. For example, markFiles(1) gives two files, of which only the first is
    // marked.
    static void markFiles(int count)
    {
        displayedFiles().clear();
        for (int i = 0; i < count + 1; ++i) {
            auto file = std::make_shared<FileInfo>();
            file->isMark = i < count;
            displayedFiles().append(file);
        }
    }
    // Shows a rule for a file dated 14 July 2019, 09:30:05 in Berlin.
    std::shared_ptr<DateTime> showDatedRule()
    {
        // The rule is built from the original date, so parts left unset in the update and
        // select-date modes show 14 July 2019, 09:30:05.
        auto rule = std::make_shared<DateTime>(original);
        screen.showDateTime(rule);
        return rule;
    }
    // The order matches the flags list in EachModeButtonSetsExactlyItsOwnFlag: index 0 is keep
    // original, through index 5 for the time shift.
    QList<QRadioButton *> modeButtons() const
    {
        return { screen.btnKeepOriginal, screen.btnEmptyValue, screen.btnSelectDate, screen.btnUpdateDate,
            screen.btnIDOriginalDate, screen.btnIDOriginalTime };
    }
    // Counts the form's reports about its original-date field. A new rule must send none, and
    // every mode click must send at least one.
    int fieldChanges() const { return int(form.calls.count(form.txtFieldOriginalDate)); }

    // Held as a wall clock through wall(), so it compares equal to picker values with no zone
    // offset applied.
    const QDateTime original = wall(2019, 7, 14, 9, 30, 5);
    FormStandIn form;
    DateTimeViewController screen;
};

// Showing a rule that has no mode and no date must leave the form untouched. No button is checked,
// every input group is disabled, the field keeps its old text and no report is sent.
TEST_F(DateTimeViewControllerTest, ANewRuleChoosesNothingAndLeavesTheFieldAlone)
{
    // Text placed in the field beforehand shows whether the controller wrote over it.
    form.txtFieldOriginalDate->setText(QStringLiteral("what the form showed"));
    auto rule = std::make_shared<DateTime>();
    screen.showDateTime(rule);

    EXPECT_EQ(screen.dateTime, rule);
    for (QRadioButton *button : modeButtons())
        EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(screen.selectDatePicker->isEnabled());
    EXPECT_FALSE(screen.txtFieldDayUpdateDate->isEnabled());
    EXPECT_FALSE(screen.stepperDayIDOriginalDate->isEnabled());
    EXPECT_FALSE(screen.btnKeepOriginalSecondOriginalTime->isEnabled());
    EXPECT_EQ(form.txtFieldOriginalDate->text(), QStringLiteral("what the form showed"));
    // The rule's summary text stays empty because no mode produced one.
    EXPECT_TRUE(rule->textFieldEditorString.isEmpty());
    EXPECT_EQ(fieldChanges(), 0);
}

TEST_F(DateTimeViewControllerTest, EachModeButtonSetsExactlyItsOwnFlag)
{
    auto rule = showDatedRule();
    // Pointers to members let the loop check all six flags of one rule against the clicked index.
    const QList<bool DateTime::*> flags
        = { &DateTime::isKeepOriginal, &DateTime::isEmptyValue, &DateTime::isSelectDate,
              &DateTime::isUpdateDate, &DateTime::isIDOriginalDate, &DateTime::isIDOriginalTime };
    // Backwards, so each click has another mode to clear.
    for (int i = 5; i >= 0; --i) {
        modeButtons()[i]->click();
        for (int j = 0; j < 6; ++j) {
            // Exactly one flag holds after each click, the one at the clicked index. For example,
            // after clicking index 3 only isUpdateDate is true.
            EXPECT_EQ((*rule).*flags[j], i == j) << "mode " << i << ", flag " << j;
            EXPECT_EQ(modeButtons()[j]->isChecked(), i == j);
        }
    }
    // The loop ends on index 0, keep original, so its title is what both the field and the rule
    // hold.
    EXPECT_EQ(form.txtFieldOriginalDate->text(), QStringLiteral("Keep Original"));
    EXPECT_EQ(rule->textFieldEditorString, QStringLiteral("Keep Original"));

    screen.btnEmptyValue->click();
    EXPECT_EQ(form.txtFieldOriginalDate->text(), QStringLiteral("Empty Value"));
    // An empty-value rule yields no date at all, not the original one.
    EXPECT_FALSE(rule->newDate(original).has_value());
    // Six clicks in the loop plus this one give at least seven reports.
    EXPECT_GE(fieldChanges(), 7) << "the form re-evaluates its field after every change";

    // Clicking the mode that is on keeps it on.
    screen.btnEmptyValue->click();
    EXPECT_TRUE(rule->isEmptyValue);
    EXPECT_TRUE(screen.btnEmptyValue->isChecked());
}

TEST_F(DateTimeViewControllerTest, UpdateSummaryNamesOnlyThePartsNotKept)
{
    auto rule = showDatedRule();
    // In update mode the summary lists every part not kept. Parts not typed show the original's
    // values.
    screen.btnUpdateDate->click();
    // Unset parts show the original's, and so does the summary.
    EXPECT_EQ(screen.txtFieldDayUpdateDate->text(), QStringLiteral("14"));
    EXPECT_EQ(screen.txtFieldMonthUpdateDate->text(), QStringLiteral("7"));
    EXPECT_EQ(screen.txtFieldYearUpdateDate->text(), QStringLiteral("2019"));
    // Two spaces separate the parts, and the time uses the en_US 12-hour form.
    EXPECT_EQ(form.txtFieldOriginalDate->text(),
        QStringLiteral("Update:  Day: 14  Month: 7  Year: 2019  Time: 09:30:05 AM"));

    // Keeping month and time drops them from the summary and disables their inputs, so only the
    // typed day 5 and year 2020 remain.
    screen.btnKeepOriginalMonthUpdateDate->click();
    screen.btnKeepOriginalTimeUpdateDate->click();
    type(screen.txtFieldDayUpdateDate, QStringLiteral("5"));
    type(screen.txtFieldYearUpdateDate, QStringLiteral("2020"));
    EXPECT_EQ(form.txtFieldOriginalDate->text(), QStringLiteral("Update:  Day: 5  Year: 2020"));
    EXPECT_FALSE(screen.txtFieldMonthUpdateDate->isEnabled()) << "a kept part cannot be typed";
    EXPECT_FALSE(screen.timeUpdateDatePicker->isEnabled());
    EXPECT_TRUE(screen.txtFieldDayUpdateDate->isEnabled());
    // Applied to 14 July 2019 09:30:05, day 5 and year 2020 replace their parts while the kept
    // month and time stay, giving 5 July 2020 09:30:05.
    EXPECT_EQ(rule->newDate(original), wall(2020, 7, 5, 9, 30, 5));

    screen.btnKeepOriginalDayUpdateDate->click();
    EXPECT_EQ(form.txtFieldOriginalDate->text(), QStringLiteral("Update:  Year: 2020"));
    screen.btnKeepOriginalYearUpdateDate->click();
    // Once every part is kept the update changes nothing, so the summary reads as keep original
    // even though the update mode is still checked.
    EXPECT_EQ(form.txtFieldOriginalDate->text(), QStringLiteral("Keep Original"));
    EXPECT_TRUE(screen.btnUpdateDate->isChecked()) << "the mode stays chosen";
    EXPECT_TRUE(rule->isUpdateDate);
}

TEST_F(DateTimeViewControllerTest, TypedUpdatePartsAreHeldWithinTheirRange)
{
    auto rule = showDatedRule();
    screen.btnUpdateDate->click();
    // Typing past a part's range clamps it in both the field and the rule: day 45 becomes 31, and
    // day 0 becomes 1.
    type(screen.txtFieldDayUpdateDate, QStringLiteral("45"));
    EXPECT_EQ(screen.txtFieldDayUpdateDate->text(), QStringLiteral("31"));
    EXPECT_EQ(rule->dayUpdateDate, 31);
    type(screen.txtFieldDayUpdateDate, QStringLiteral("0"));
    EXPECT_EQ(screen.txtFieldDayUpdateDate->text(), QStringLiteral("1"));
    EXPECT_EQ(rule->dayUpdateDate, 1);
    type(screen.txtFieldMonthUpdateDate, QStringLiteral("13"));
    // Month 13 is held at 12.
    EXPECT_EQ(rule->monthUpdateDate, 12);

    // The year limit is the current year, read at run time so the test holds in any year. Typing
    // five years ahead stores and shows this year.
    const qint64 thisYear = platform::Calendar::parts(QDateTime::currentDateTimeUtc())->year;
    type(screen.txtFieldYearUpdateDate, QString::number(thisYear + 5));
    EXPECT_EQ(rule->yearUpdateDate, thisYear);
    EXPECT_EQ(screen.txtFieldYearUpdateDate->text(), QString::number(thisYear));
    // The summary carries the clamped year as well.
    EXPECT_TRUE(form.txtFieldOriginalDate->text().contains(QStringLiteral("  Year: %1").arg(thisYear)));
}

TEST_F(DateTimeViewControllerTest, ShiftSummariesAndTheirEffect)
{
    auto rule = showDatedRule();
    // In date-shift mode with day and year kept, only the month amount shows. Plus 3 months moves
    // 14 July to 14 October, and the time is unchanged.
    screen.btnIDOriginalDate->click();
    screen.btnKeepOriginalDayIDOriginalDate->click();
    screen.btnKeepOriginalYearIDOriginalDate->click();
    type(screen.txtFieldMonthIDOriginalDate, QStringLiteral("3"));
    EXPECT_EQ(form.txtFieldOriginalDate->text(), QStringLiteral("Inc/Dec:  Month: 3"));
    EXPECT_EQ(rule->newDate(original), wall(2019, 10, 14, 9, 30, 5));
    // The kept day's stepper is disabled along with its field, while the month's stepper stays
    // usable.
    EXPECT_FALSE(screen.stepperDayIDOriginalDate->isEnabled());
    EXPECT_TRUE(screen.stepperMonthIDOriginalDate->isEnabled());

    screen.btnIDOriginalTime->click();
    // Switching to the time shift starts every amount at zero and lists all three.
    EXPECT_EQ(form.txtFieldOriginalDate->text(), QStringLiteral("Inc/Dec:  Hour: 0  Minute: 0  Second: 0"));
    EXPECT_EQ(screen.txtFieldHourIDOriginalTime->text(), QStringLiteral("0"));
    type(screen.txtFieldHourIDOriginalTime, QStringLiteral("-2"));
    // Minus 2 hours on 09:30:05 gives 07:30:05 on the same day. The 3-month date shift is not
    // applied while the time mode is chosen.
    EXPECT_EQ(rule->newDate(original), wall(2019, 7, 14, 7, 30, 5));
    type(screen.txtFieldMinuteIDOriginalTime, QStringLiteral("30"));
    screen.btnKeepOriginalSecondOriginalTime->click();
    // Keeping the second removes it from the summary, leaving the hour and minute amounts.
    EXPECT_EQ(form.txtFieldOriginalDate->text(), QStringLiteral("Inc/Dec:  Hour: -2  Minute: 30"));
    EXPECT_TRUE(rule->isKeepOriginalSecondIDOriginalTime);

    // The date shift's values wait for the mode to come back.
    screen.btnIDOriginalDate->click();
    EXPECT_EQ(screen.txtFieldMonthIDOriginalDate->text(), QStringLiteral("3"));
    EXPECT_EQ(form.txtFieldOriginalDate->text(), QStringLiteral("Inc/Dec:  Month: 3"));
}

TEST_F(DateTimeViewControllerTest, ALoneMinusIsKeptWhileTheAmountIsTyped)
{
    auto rule = showDatedRule();
    screen.btnIDOriginalDate->click();
    QLineEdit *day = screen.txtFieldDayIDOriginalDate;
    // A lone minus sign is not yet a number. The rule's amount stays 0, while its raw string and
    // the field keep "-" so the next key can complete it.
    type(day, QStringLiteral("-"));
    EXPECT_EQ(rule->dayIDOriginalDate, 0);
    EXPECT_EQ(rule->dayIDOriginalDateString, QStringLiteral("-"));
    EXPECT_EQ(day->text(), QStringLiteral("-"));
    // Adding 5 after the minus gives -5. The untouched month and year amounts show as 0 in the
    // summary.
    QTest::keyClick(day, Qt::Key_5);
    EXPECT_EQ(rule->dayIDOriginalDate, -5);
    EXPECT_EQ(day->text(), QStringLiteral("-5"));
    EXPECT_EQ(form.txtFieldOriginalDate->text(), QStringLiteral("Inc/Dec:  Day: -5  Month: 0  Year: 0"));

    // Minus 45 days is out of range and is held at -30 in the rule, the field and the stepper. The
    // raw string keeps -45.
    type(day, QStringLiteral("-45"));
    EXPECT_EQ(rule->dayIDOriginalDate, -30);
    EXPECT_EQ(rule->dayIDOriginalDateString, QStringLiteral("-45")) << "the raw text is what was typed";
    EXPECT_EQ(day->text(), QStringLiteral("-30"));
    EXPECT_EQ(screen.stepperDayIDOriginalDate->value(), -30);

    // Text that reads as no number resets the amount to 0 and the field to "0".
    type(day, QStringLiteral("x"));
    EXPECT_EQ(rule->dayIDOriginalDate, 0);
    EXPECT_EQ(day->text(), QStringLiteral("0"));
}

TEST_F(DateTimeViewControllerTest, ASteppedAmountIsStoredAndShown)
{
    auto rule = showDatedRule();
    screen.btnIDOriginalTime->click();
    // Seven clicks on the up button, one step each, give an amount of 7.
    for (int i = 0; i < 7; ++i)
        screen.stepperMinuteIDOriginalTime->upButton()->click();
    EXPECT_EQ(rule->minuteIDOriginalTime, 7);
    EXPECT_TRUE(rule->minuteIDOriginalTimeString.isEmpty()) << "stepping leaves the typed text";
    EXPECT_EQ(screen.txtFieldMinuteIDOriginalTime->text(), QStringLiteral("7"));
    EXPECT_EQ(form.txtFieldOriginalDate->text(), QStringLiteral("Inc/Dec:  Hour: 0  Minute: 7  Second: 0"));

    // Stepping by -100 from 0 stops at the stepper's minimum of -59.
    screen.stepperSecondIDOriginalTime->stepBy(-100);
    EXPECT_EQ(rule->secondIDOriginalTime, -59) << "the stepper stops at its range";

    // Typed text follows into the stepper.
    type(screen.txtFieldHourIDOriginalTime, QStringLiteral("5"));
    // The typed 5 is passed on to the hour stepper.
    EXPECT_EQ(screen.stepperHourIDOriginalTime->value(), 5);
}

TEST_F(DateTimeViewControllerTest, DateChangesNeedAnOriginalDateWhenOneFileIsMarked)
{
    // These three modes change parts of an existing date.
    const QList<QRadioButton *> changing
        = { screen.btnUpdateDate, screen.btnIDOriginalDate, screen.btnIDOriginalTime };
    // Counts how many of the three modes are enabled.
    const auto enabledCount = [&] {
        return std::count_if(
            changing.begin(), changing.end(), [](QRadioButton *b) { return b->isEnabled(); });
    };

    // With one marked file and a rule without an original date, all three part-changing modes are
    // disabled. Keep, empty and select date stay available.
    markFiles(1);
    auto undated = std::make_shared<DateTime>();
    screen.showDateTime(undated);
    EXPECT_EQ(enabledCount(), 0);
    EXPECT_TRUE(screen.btnKeepOriginal->isEnabled());
    EXPECT_TRUE(screen.btnEmptyValue->isEnabled());
    EXPECT_TRUE(screen.btnSelectDate->isEnabled());

    // A rule already changing parts still shows its mode and group.
    undated->isUpdateDate = true;
    screen.showDateTime(undated);
    EXPECT_TRUE(screen.btnUpdateDate->isChecked());
    // The mode shows checked even though its button is disabled, and its input group stays enabled
    // so the rule can still be edited.
    EXPECT_FALSE(screen.btnUpdateDate->isEnabled());
    EXPECT_TRUE(screen.txtFieldDayUpdateDate->isEnabled());

    // The same single marked file with a dated rule enables all three.
    screen.showDateTime(std::make_shared<DateTime>(original));
    EXPECT_EQ(enabledCount(), 3);

    // With two marked files or none, an undated rule still enables all three, so the check applies
    // only when exactly one file is marked.
    markFiles(2);
    screen.showDateTime(std::make_shared<DateTime>());
    EXPECT_EQ(enabledCount(), 3);
    markFiles(0);
    screen.showDateTime(std::make_shared<DateTime>());
    EXPECT_EQ(enabledCount(), 3);

    markFiles(1);
    // A preset lifts the check even with one marked file.
    screen.isPreset = true;
    screen.showDateTime(std::make_shared<DateTime>());
    EXPECT_EQ(enabledCount(), 3);
}

TEST_F(DateTimeViewControllerTest, SelectingADateTakesThePickersWallClock)
{
    auto rule = showDatedRule();
    // Choosing select date starts the picker, the rule's selectDate and the summary at the
    // original date.
    screen.btnSelectDate->click();
    EXPECT_EQ(rule->selectDate, original) << "the picker starts at the original date";
    EXPECT_EQ(form.txtFieldOriginalDate->text(), displayText(original));

    // The picker's UTC value is taken as its wall clock. 4 March 2021 05:06:07 is stored unchanged
    // and becomes the new date whatever the original was.
    screen.selectDatePicker->setDateTime(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC));
    EXPECT_EQ(rule->selectDate, wall(2021, 3, 4, 5, 6, 7));
    EXPECT_EQ(form.txtFieldOriginalDate->text(), displayText(wall(2021, 3, 4, 5, 6, 7)));
    EXPECT_EQ(rule->newDate(original), wall(2021, 3, 4, 5, 6, 7));

    // Without a chosen date the summary falls back on the original date,
    // then on the moment the rule was made.
    DateTime unchosen(original);
    unchosen.isSelectDate = true;
    // summary() works on any rule passed to it, not only on the one shown.
    EXPECT_EQ(screen.summary(unchosen), displayText(original));
    DateTime undated;
    undated.isSelectDate = true;
    // Comparing against undated.tempDate() rather than the clock keeps the check exact.
    EXPECT_EQ(screen.summary(undated), displayText(undated.tempDate()));
}

TEST_F(DateTimeViewControllerTest, TheTimePickerSetsOnlyTheTimeOfDay)
{
    auto rule = showDatedRule();
    screen.btnUpdateDate->click();
    // With day, month and year all kept, only the picker's time is applied.
    screen.btnKeepOriginalDayUpdateDate->click();
    screen.btnKeepOriginalMonthUpdateDate->click();
    screen.btnKeepOriginalYearUpdateDate->click();
    screen.timeUpdateDatePicker->setTime(QTime(18, 45, 0));
    // 18:45 shows as 06:45:00 PM in the en_US summary.
    EXPECT_EQ(form.txtFieldOriginalDate->text(), QStringLiteral("Update:  Time: 06:45:00 PM"));
    // Any date keeps its day: 3 February 2001 04:05:06 becomes 3 February 2001 18:45:00.
    EXPECT_EQ(rule->newDate(wall(2001, 2, 3, 4, 5, 6)), wall(2001, 2, 3, 18, 45, 0));
}

TEST_F(DateTimeViewControllerTest, TheFormIsToldOnlyWhenItsFieldIsSet)
{
    // With no field set, a mode click still stores the summary in the rule but sends nothing to
    // the form.
    screen.textFieldEditor = nullptr;
    auto rule = showDatedRule();
    screen.btnKeepOriginal->click();
    EXPECT_EQ(rule->textFieldEditorString, QStringLiteral("Keep Original"));
    EXPECT_TRUE(form.calls.isEmpty());

    // The form fills its date fields through the same hand-back.
    screen.textFieldEditor = form.txtFieldOriginalDate;
    // updateEditorField writes the summary of the rule it is given into the field and into that
    // rule. With metadataEditorVC cleared, no report is sent.
    screen.metadataEditorVC = nullptr;
    auto other = std::make_shared<DateTime>(original);
    other->isEmptyValue = true;
    screen.updateEditorField(other);
    EXPECT_EQ(form.txtFieldOriginalDate->text(), QStringLiteral("Empty Value"));
    EXPECT_EQ(other->textFieldEditorString, QStringLiteral("Empty Value"));
    EXPECT_TRUE(form.calls.isEmpty());
    EXPECT_EQ(screen.dateTime, rule) << "the hand-back does not change the rule shown";
}

TEST_F(DateTimeViewControllerTest, TitlesComeFromTheTextDictionary)
{
    EXPECT_FALSE(screen.lblDateTimeConfiguration->text().isEmpty());
    // The keep-original box of each part reads the same as the keep-original mode, and the day
    // label is the same in both groups.
    EXPECT_EQ(screen.btnKeepOriginalHourIDOriginalTime->text(), screen.btnKeepOriginal->text());
    EXPECT_EQ(screen.lblDayIDOriginalDate->text(), screen.lblDayUpdateDate->text());
    // Stepper ranges: year amounts go up to 100 and hour amounts down to -23.
    EXPECT_EQ(screen.stepperYearIDOriginalDate->maximum(), 100);
    EXPECT_EQ(screen.stepperHourIDOriginalTime->minimum(), -23);
}

} // namespace

// A date typed over the whole picker, as a person types one, is taken when
// it reads as a date in the picker's pattern (also without its seconds,
// with a two-digit year, or the day alone, which keeps the time), as the
// arrow keys' steps are; what reads as no date, and Escape, leave the date
// as it was.
TEST_F(DateTimeViewControllerTest, ADateTypedOverThePickerIsTaken)
{
    auto rule = showDatedRule();
    screen.btnSelectDate->click();
    // The screen is shown and activated so that keyboard focus moves as in a real window, which
    // the typing below depends on.
    screen.show();
    // Focus moves as in a window the user works in.
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    QDateTimeEdit *picker = screen.selectDatePicker;
    // As the user's keyboard types: to whichever field of the screen has it.
    const auto typeOver = [&](const QDateTime &date, const QString &format, bool enter = true) {
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
        // Formatting with the picker's own locale makes names and AM/PM match what the picker
        // reads back.
        const QString text = picker->locale().toString(date, format);
        for (const QChar c : text)
            QTest::keyClicks(screen.focusWidget() ? screen.focusWidget() : picker, QString(c));
        if (enter)
            QTest::keyClick(screen.focusWidget(), Qt::Key_Return);
    };
    // The pattern typed is the picker's current display format, altered below to drop seconds or
    // shorten the year.
    const QString pattern = picker->displayFormat();
    ASSERT_TRUE(pattern.contains(QStringLiteral("yyyy"))) << "a typed year names one year";

    // A full date in the pattern reaches the rule, the summary and the picker.
    typeOver(wall(2021, 3, 4, 5, 6, 7), pattern);
    EXPECT_EQ(rule->selectDate, wall(2021, 3, 4, 5, 6, 7));
    EXPECT_EQ(form.txtFieldOriginalDate->text(), displayText(wall(2021, 3, 4, 5, 6, 7)));
    EXPECT_EQ(picker->dateTime(), wall(2021, 3, 4, 5, 6, 7));

    // Removing ":ss" types the time without seconds, which then come out as 0.
    typeOver(wall(1999, 12, 31, 23, 59, 0), QString(pattern).remove(QStringLiteral(":ss")));
    EXPECT_EQ(rule->selectDate, wall(1999, 12, 31, 23, 59, 0)) << "without its seconds";
    // With "yy" the year is typed as 22 and taken as 2022.
    typeOver(
        wall(2022, 6, 1, 23, 59, 0), QString(pattern).replace(QStringLiteral("yyyy"), QStringLiteral("yy")));
    EXPECT_EQ(rule->selectDate, wall(2022, 6, 1, 23, 59, 0)) << "a two-digit year";

    // Leaving the field takes it too.
    typeOver(wall(2020, 2, 29, 12, 0, 0), pattern, false);
    // Moving focus to another button commits the typed date without Return.
    screen.btnKeepOriginal->setFocus();
    EXPECT_EQ(rule->selectDate, wall(2020, 2, 29, 12, 0, 0));

    // The quoted format types only literal text, which reads as no date, so the rule and picker
    // keep 29 February 2020 at noon.
    typeOver(wall(2020, 2, 29, 12, 0, 0), QStringLiteral("'no date at all'"));
    EXPECT_EQ(rule->selectDate, wall(2020, 2, 29, 12, 0, 0));
    EXPECT_EQ(picker->dateTime(), wall(2020, 2, 29, 12, 0, 0));
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
    // A partial "1" followed by Escape is dropped.
    QTest::keyClicks(picker, QStringLiteral("1"));
    QTest::keyClick(screen.focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(rule->selectDate, wall(2020, 2, 29, 12, 0, 0)) << "Escape leaves it";

    // The arrow keys step a part of it, as before.
    picker->setFocus();
    // Stepping the year section up from 29 February 2020 gives 28 February 2021, with the day held
    // within the shorter month.
    picker->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClick(picker, Qt::Key_Up);
    EXPECT_EQ(rule->selectDate, wall(2021, 2, 28, 12, 0, 0));
}
