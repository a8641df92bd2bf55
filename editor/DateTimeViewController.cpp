// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/DateTimeViewController.h"

#include "common/Globals.h"
#include "common/Localization.h"
#include "controls/NumberFormatters.h"
#include "editor/EditorWidgets.h"
#include "editor/FormLink.h"
#include "editor/NumberText.h"
#include "editor/Stepper.h"
#include "editor/TypedDateEdit.h"
#include "engine/DateTexts.h"
#include "engine/FileInfo.h"
#include "platform/Calendar.h"
#include "platform/DateFormat.h"
#include "platform/widgets/ThemeIcon.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <span>

using platform::Calendar;
using C = DateTimeViewController;

namespace {

using Label = QPointer<QLabel> C::*;
using Field = QPointer<QLineEdit> C::*;
using Box = QPointer<QCheckBox> C::*;
using Step = QPointer<Stepper> C::*;
using Amount = std::optional<qint64> DateTime::*;
using Flag = bool DateTime::*;

// A part of the date that the update mode replaces. An upper bound of 0
// stands for the current year.
struct UpdateUnit
{
    // Every member is a pointer to a member. One table row can therefore reach a unit's widgets on
    // this screen and the matching values in a DateTime rule.
    Label label;
    Field field;
    Box keepBox;
    // This is the rule's own number for the unit. While it is empty, refresh fills the field with
    // the reference date's part, and summary reads the number back from that field.
    Amount value;
    // When set, refresh checks the keep box and disables the unit's label and field, and summary
    // leaves the unit out.
    Flag keep;
    // This is the word used in the summary text. It is not passed through localization.
    const char *word;
    // These are the bounds that controlTextDidChange clamps typed numbers into. A zero upper bound
    // is resolved by upperBound at the moment of typing.
    qint64 lower;
    qint64 upper;
};

// The rows must stay in day, month, year order, because refresh pairs row i with the i-th entry of
// its day, month, year reference parts.
constexpr UpdateUnit updateUnits[] = {
    { &C::lblDayUpdateDate, &C::txtFieldDayUpdateDate, &C::btnKeepOriginalDayUpdateDate,
        &DateTime::dayUpdateDate, &DateTime::isKeepOriginalDayUpdateDate, "Day", 1, 31 },
    { &C::lblMonthUpdateDate, &C::txtFieldMonthUpdateDate, &C::btnKeepOriginalMonthUpdateDate,
        &DateTime::monthUpdateDate, &DateTime::isKeepOriginalMonthUpdateDate, "Month", 1, 12 },
    { &C::lblYearUpdateDate, &C::txtFieldYearUpdateDate, &C::btnKeepOriginalYearUpdateDate,
        &DateTime::yearUpdateDate, &DateTime::isKeepOriginalYearUpdateDate, "Year", 1, 0 },
};

// A unit the shift modes add to the date or the time, from -bound to bound.
struct ShiftUnit
{
    Label label;
    Field field;
    Step stepper;
    Box keepBox;
    Amount value;
    // This is the field's text as last typed. refresh uses it to put back a lone "-" that the
    // stored number cannot express.
    QString DateTime::*raw;
    Flag keep;
    const char *word;
    // This is the localization key for the unit's label. setUpTexts reads it from here rather than
    // naming each label.
    const char *titleKey;
    // The same bound sets the stepper's range and the typing clamp. For example, a day typed as 45
    // is stored as 30, and -45 is stored as -30.
    int bound;
};

// These rows feed shiftGroup, setUpTexts, refresh, summary and controlTextDidChange alike. A new
// unit needs a row here plus its members on the screen and in DateTime.
constexpr ShiftUnit dateUnits[] = {
    { &C::lblDayIDOriginalDate, &C::txtFieldDayIDOriginalDate, &C::stepperDayIDOriginalDate,
        &C::btnKeepOriginalDayIDOriginalDate, &DateTime::dayIDOriginalDate,
        &DateTime::dayIDOriginalDateString, &DateTime::isKeepOriginalDayIDOriginalDate, "Day", "QX_ID_34",
        30 },
    { &C::lblMonthIDOriginalDate, &C::txtFieldMonthIDOriginalDate, &C::stepperMonthIDOriginalDate,
        &C::btnKeepOriginalMonthIDOriginalDate, &DateTime::monthIDOriginalDate,
        &DateTime::monthIDOriginalDateString, &DateTime::isKeepOriginalMonthIDOriginalDate, "Month",
        "QX_ID_35", 11 },
    { &C::lblYearIDOriginalDate, &C::txtFieldYearIDOriginalDate, &C::stepperYearIDOriginalDate,
        &C::btnKeepOriginalYearIDOriginalDate, &DateTime::yearIDOriginalDate,
        &DateTime::yearIDOriginalDateString, &DateTime::isKeepOriginalYearIDOriginalDate, "Year", "QX_ID_36",
        100 },
};

// These are the time-shift rows, laid out like dateUnits and used by the same loops.
constexpr ShiftUnit timeUnits[] = {
    { &C::lblHourIDOriginalTime, &C::txtFieldHourIDOriginalTime, &C::stepperHourIDOriginalTime,
        &C::btnKeepOriginalHourIDOriginalTime, &DateTime::hourIDOriginalTime,
        &DateTime::hourIDOriginalTimeString, &DateTime::isKeepOriginalHourIDOriginalTime, "Hour", "QX_ID_40",
        23 },
    { &C::lblMinuteIDOriginalTime, &C::txtFieldMinuteIDOriginalTime, &C::stepperMinuteIDOriginalTime,
        &C::btnKeepOriginalMinuteIDOriginalTime, &DateTime::minuteIDOriginalTime,
        &DateTime::minuteIDOriginalTimeString, &DateTime::isKeepOriginalMinuteIDOriginalTime, "Minute",
        "QX_ID_41", 59 },
    { &C::lblSecondIDOriginalTime, &C::txtFieldSecondIDOriginalTime, &C::stepperSecondIDOriginalTime,
        &C::btnKeepOriginalSecondOriginalTime, &DateTime::secondIDOriginalTime,
        &DateTime::secondIDOriginalTimeString, &DateTime::isKeepOriginalSecondIDOriginalTime, "Second",
        "QX_ID_42", 59 },
};

// The order must match the buttons array in refresh. refresh turns the index of the first set flag
// into the mode it shows, with 2 to 5 picking the groups it enables.
constexpr Flag modes[] = { &DateTime::isKeepOriginal, &DateTime::isEmptyValue, &DateTime::isSelectDate,
    &DateTime::isUpdateDate, &DateTime::isIDOriginalDate, &DateTime::isIDOriginalTime };

// This fixed pattern is used only for the time piece of the summary. The picker itself follows the
// user's locale.
const QString timePattern = QStringLiteral("hh:mm:ss a");

// When the current moment cannot be split into calendar parts, the year bound falls back to 9999,
// so typed years are still clamped to something.
qint64 currentYear()
{
    const auto now = Calendar::parts(Calendar::now());
    return now ? now->year : 9999;
}

// For example, Day and Month return their fixed 31 and 12, while Year returns the current year.
qint64 upperBound(const UpdateUnit &unit)
{
    return unit.upper > 0 ? unit.upper : currentYear();
}

// The engine's dates are wall clocks in UTC fields, as the pickers (set to
// UTC) show them; the pickers take whole seconds.
QDateTime pickerDate(const QDateTime &date)
{
    // The date is split into calendar parts and composed again. A date that cannot be split shows
    // as midnight on 2000-01-01 UTC, and one that cannot be recomposed is shown as given.
    const auto parts = Calendar::parts(date);
    if (!parts)
        return QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    return Calendar::compose(*parts).value_or(date);
}

// The date-and-time and time patterns of the user's locale, with seconds.
QString timeFormatWithSeconds()
{
    // The locale's short time pattern is searched for an AM/PM marker in either case. For example,
    // "h:mm a" gives "h:mm:ss AP", while "HH:mm" gives "HH:mm:ss".
    const QString shortTime = QLocale().timeFormat(QLocale::ShortFormat);
    const bool twelveHour = shortTime.contains(QLatin1Char('a'), Qt::CaseInsensitive);
    return twelveHour ? QStringLiteral("h:mm:ss AP") : QStringLiteral("HH:mm:ss");
}

QString number(qint64 value)
{
    return QString::number(value);
}

// Shows value in field unless it already reads so, which keeps the caret
// where the user is typing.
void showNumber(QLineEdit *field, qint64 value)
{
    if (field->text() != number(value))
        field->setText(number(value));
}

// The same for a picker: a date typed into it reaches the rule at each step
// that reads as a date, and comes back here; setting it again would put the
// text being typed, and the caret, back as the picker last read it. A time
// picker shows the time of day alone.
void showDate(QDateTimeEdit *picker, const QDateTime &date)
{
    // DateSections_Mask tells a full date-and-time picker from a time-only one. The time-only one
    // is compared on its time of day alone, so a different reference day does not count as a
    // change.
    const bool showsDay = picker->displayedSections() & QDateTimeEdit::DateSections_Mask;
    if (showsDay ? picker->dateTime() == date : picker->time() == date.time())
        return;
    // Without the blocker, setDateTime would emit dateTimeChanged. That would re-enter
    // clickedSelectDatePicker or clickedTimeUpdateDatePicker, write the picker back into the rule
    // and refresh again.
    const QSignalBlocker blocker(picker);
    picker->setDateTime(date);
}

// The user's short date pattern with the year in full, so that a typed
// year names one year ("21" would be 1921).
QString withFullYear(const QString &pattern)
{
    // The lookarounds match only a pair of y's with no y on either side. For example, "M/d/yy"
    // becomes "M/d/yyyy", while "yyyy" is left alone.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    QString full = pattern;
    return full.replace(twoDigitYear, QStringLiteral("yyyy"));
}

// The first piece gets the prefix, and later pieces are separated by two spaces. For example, day
// 5 and then month 3 give "Update:  Day: 5  Month: 3".
void appendPiece(QString &text, const QString &prefix, const char *word, const QString &value)
{
    text += text.isEmpty() ? prefix : QStringLiteral("  ");
    text += QLatin1String(word) + QLatin1String(": ") + value;
}

QLineEdit *numberField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setAlignment(Qt::AlignRight);
    field->setMaximumWidth(70);
    return field;
}

} // namespace

// The widgets must exist before connectActions and setUpTexts use them. The rule is only installed
// by showDateTime, which refresh and every handler read through.
DateTimeViewController::DateTimeViewController(QWidget *parent)
    : QWidget(parent)
{
    buildControls();
    connectActions();
    setUpTexts();
}

void DateTimeViewController::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);

    // The heading's text is filled in later by setUpTexts, like every other label built here.
    lblDateTimeConfiguration = headingLabel(this);
    layout->addLayout(platform::withIcon(QStringLiteral("view-calendar"), 22, lblDateTimeConfiguration));

    // Each button is added straight to the vertical layout. The group frame built right after it
    // therefore sits below it.
    const auto radio = [this, layout](QPointer<QRadioButton> &button) {
        button = new QRadioButton(this);
        // The six behave as one group that may also have none on.
        button->setAutoExclusive(false);
        layout->addWidget(button);
    };
    // Column 4 takes all the spare width, so the used columns 0 to 3 stay packed to the left.
    const auto group = [this, layout] {
        auto *frame = new QFrame(this);
        auto *grid = new QGridLayout(frame);
        grid->setContentsMargins(24, 0, 0, 4);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(4);
        grid->setColumnStretch(4, 1);
        // The same columns in every group, so the groups line up.
        grid->setColumnMinimumWidth(0, 64);
        grid->setColumnMinimumWidth(1, 72);
        grid->setColumnMinimumWidth(2, 18);
        layout->addWidget(frame);
        return std::pair { frame, grid };
    };

    radio(btnKeepOriginal);
    radio(btnEmptyValue);
    radio(btnSelectDate);
    {
        // The frame of the select-date group is not stored. Only the picker inside it is enabled
        // and disabled later.
        auto [frame, grid] = group();
        selectDatePicker = new TypedDateEdit(frame);
        selectDatePicker->setTimeSpec(Qt::UTC);
        // The picker runs in UTC, matching how pickerDate builds the dates it is handed, and it
        // starts from year 100.
        selectDatePicker->setMinimumDateTime(QDateTime(QDate(100, 1, 1), QTime(0, 0), Qt::UTC));
        selectDatePicker->setCalendarPopup(true);
        selectDatePicker->setDisplayFormat(withFullYear(QLocale().dateFormat(QLocale::ShortFormat))
            + QLatin1Char(' ') + timeFormatWithSeconds());
        // The picker spans columns 0 to 3, the full width of the columns shared with the other
        // groups.
        grid->addWidget(selectDatePicker, 0, 0, 1, 4);
    }

    radio(btnUpdateDate);
    {
        auto [frame, grid] = group();
        // The frame of the update group is kept in boxUpdateDate. The other group frames are not
        // stored.
        boxUpdateDate = frame;
        int row = 0;
        // Each row has the label in column 0, the field in column 1 and the keep box in column 3.
        // Column 2 stays empty here because the shift groups put their stepper there.
        for (const UpdateUnit &unit : updateUnits) {
            this->*unit.label = new QLabel(frame);
            this->*unit.field = numberField(frame);
            this->*unit.keepBox = new QCheckBox(frame);
            grid->addWidget(this->*unit.label, row, 0);
            grid->addWidget(this->*unit.field, row, 1);
            grid->addWidget(this->*unit.keepBox, row, 3);
            ++row;
        }
        lblTimeUpdateDate = new QLabel(frame);
        timeUpdateDatePicker = new QTimeEdit(frame);
        timeUpdateDatePicker->setTimeSpec(Qt::UTC);
        timeUpdateDatePicker->setDisplayFormat(timeFormatWithSeconds());
        btnKeepOriginalTimeUpdateDate = new QCheckBox(frame);
        grid->addWidget(lblTimeUpdateDate, row, 0);
        // The time picker spans columns 1 and 2 because this row has no stepper.
        grid->addWidget(timeUpdateDatePicker, row, 1, 1, 2);
        grid->addWidget(btnKeepOriginalTimeUpdateDate, row, 3);
    }

    // This builds the mode button first and then its group, one row per unit with a stepper in
    // column 2 limited to the unit's bound.
    const auto shiftGroup = [&](QPointer<QRadioButton> &button, std::span<const ShiftUnit> units) {
        radio(button);
        auto [frame, grid] = group();
        int row = 0;
        for (const ShiftUnit &unit : units) {
            this->*unit.label = new QLabel(frame);
            this->*unit.field = numberField(frame);
            this->*unit.stepper = new Stepper(frame);
            (this->*unit.stepper)->setRange(-unit.bound, unit.bound);
            this->*unit.keepBox = new QCheckBox(frame);
            grid->addWidget(this->*unit.label, row, 0);
            grid->addWidget(this->*unit.field, row, 1);
            grid->addWidget(this->*unit.stepper, row, 2);
            grid->addWidget(this->*unit.keepBox, row, 3);
            ++row;
        }
    };
    shiftGroup(btnIDOriginalDate, dateUnits);
    shiftGroup(btnIDOriginalTime, timeUnits);

    // Only the update fields refuse what is not a whole number while typing;
    // the shift fields take a lone "-" on the way to a negative amount.
    for (const UpdateUnit &unit : updateUnits)
        (this->*unit.field)->setValidator(new OnlyIntegerValueFormatter(this->*unit.field));
}

void DateTimeViewController::connectActions()
{
    // Each button's clicked signal runs one handler on this screen.
    const auto onClick = [this](QAbstractButton *button, void (C::*action)()) {
        connect(button, &QAbstractButton::clicked, this, action);
    };
    onClick(btnKeepOriginal, &C::clickedKeepOriginal);
    onClick(btnEmptyValue, &C::clickedEmptyValue);
    onClick(btnSelectDate, &C::clickedSelectDate);
    onClick(btnUpdateDate, &C::clickedUpdateDate);
    onClick(btnKeepOriginalDayUpdateDate, &C::clickedKeepOriginalDayUpdateDate);
    onClick(btnKeepOriginalMonthUpdateDate, &C::clickedKeepOriginalMonthUpdateDate);
    onClick(btnKeepOriginalYearUpdateDate, &C::clickedKeepOriginalYearUpdateDate);
    onClick(btnKeepOriginalTimeUpdateDate, &C::clickedKeepOriginalTimeUpdateDate);
    onClick(btnIDOriginalDate, &C::clickedIDOriginalDate);
    onClick(btnKeepOriginalDayIDOriginalDate, &C::clickedKeepOriginalDayIDOriginalDate);
    onClick(btnKeepOriginalMonthIDOriginalDate, &C::clickedKeepOriginalMonthIDOriginalDate);
    onClick(btnKeepOriginalYearIDOriginalDate, &C::clickedKeepOriginalYearIDOriginalDate);
    onClick(btnIDOriginalTime, &C::clickedIDOriginalTime);
    onClick(btnKeepOriginalHourIDOriginalTime, &C::clickedKeepOriginalHourIDOriginalTime);
    onClick(btnKeepOriginalMinuteIDOriginalTime, &C::clickedKeepOriginalMinuteIDOriginalTime);
    onClick(btnKeepOriginalSecondOriginalTime, &C::clickedKeepOriginalSecondIDOriginalTime);

    // Stepper clicks go to takeStep through these handlers. They copy the stepper's value into the
    // rule as the new amount.
    connect(stepperDayIDOriginalDate, &Stepper::clicked, this, &C::clickedStepperDayIDOriginalDate);
    connect(stepperMonthIDOriginalDate, &Stepper::clicked, this, &C::clickedMonthIDOriginalDate);
    connect(stepperYearIDOriginalDate, &Stepper::clicked, this, &C::clickedStepperYearIDOriginalDate);
    connect(stepperHourIDOriginalTime, &Stepper::clicked, this, &C::clickedStepperHourIDOriginalTime);
    connect(stepperMinuteIDOriginalTime, &Stepper::clicked, this, &C::clickedStepperMinuteIDOriginalTime);
    connect(stepperSecondIDOriginalTime, &Stepper::clicked, this, &C::clickedStepperSecondIDOriginalTime);

    // dateTimeChanged fires on every edit that yields a valid date. The handler writes the rule
    // and refreshes, and showDate then skips rewriting the picker.
    connect(selectDatePicker, &QDateTimeEdit::dateTimeChanged, this, &C::clickedSelectDatePicker);
    connect(timeUpdateDatePicker, &QDateTimeEdit::dateTimeChanged, this, &C::clickedTimeUpdateDatePicker);

    // The user's typing only; the screen's own writes are not typing.
    for (QLineEdit *field :
        { txtFieldDayUpdateDate.data(), txtFieldMonthUpdateDate.data(), txtFieldYearUpdateDate.data(),
            txtFieldDayIDOriginalDate.data(), txtFieldMonthIDOriginalDate.data(),
            txtFieldYearIDOriginalDate.data(), txtFieldHourIDOriginalTime.data(),
            txtFieldMinuteIDOriginalTime.data(), txtFieldSecondIDOriginalTime.data() })
        connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(field); });
}

void DateTimeViewController::setUpTexts()
{
    // localizedString is looked up once per key as each text is set. Calling setUpTexts again
    // would reread every key.
    const auto text = [](const char *key) { return localizedString(QLatin1String(key)); };
    lblDateTimeConfiguration->setText(text("QX_ID_29"));
    btnKeepOriginal->setText(text("QX_ID_30"));
    btnEmptyValue->setText(text("QX_ID_31"));
    btnSelectDate->setText(text("QX_ID_32"));
    btnUpdateDate->setText(text("QX_ID_33"));
    lblDayUpdateDate->setText(text("QX_ID_34"));
    lblMonthUpdateDate->setText(text("QX_ID_35"));
    lblYearUpdateDate->setText(text("QX_ID_36"));
    lblTimeUpdateDate->setText(text("QX_ID_37"));
    btnIDOriginalDate->setText(text("QX_ID_38"));
    btnIDOriginalTime->setText(text("QX_ID_39"));
    // The shift labels take their keys from the unit tables, while the update labels are set one
    // by one above.
    for (std::span<const ShiftUnit> units : { std::span(dateUnits), std::span(timeUnits) })
        for (const ShiftUnit &unit : units)
            (this->*unit.label)->setText(text(unit.titleKey));
    // Every keep box uses the same key as the keep-original mode button.
    for (QCheckBox *box : { btnKeepOriginalDayUpdateDate.data(), btnKeepOriginalMonthUpdateDate.data(),
             btnKeepOriginalYearUpdateDate.data(), btnKeepOriginalTimeUpdateDate.data(),
             btnKeepOriginalDayIDOriginalDate.data(), btnKeepOriginalMonthIDOriginalDate.data(),
             btnKeepOriginalYearIDOriginalDate.data(), btnKeepOriginalHourIDOriginalTime.data(),
             btnKeepOriginalMinuteIDOriginalTime.data(), btnKeepOriginalSecondOriginalTime.data() })
        box->setText(text("QX_ID_30"));
}

void DateTimeViewController::setSelectDatePickerEnabled(bool enabled)
{
    selectDatePicker->setEnabled(enabled);
}

// This sets the group's enabled state for all three unit rows and the time row. refresh then
// applies the keep boxes on top.
void DateTimeViewController::setUpdateDateControlsEnabled(bool enabled)
{
    for (const UpdateUnit &unit : updateUnits)
        for (QWidget *w : { static_cast<QWidget *>(this->*unit.label),
                 static_cast<QWidget *>(this->*unit.field), static_cast<QWidget *>(this->*unit.keepBox) })
            w->setEnabled(enabled);
    lblTimeUpdateDate->setEnabled(enabled);
    timeUpdateDatePicker->setEnabled(enabled);
    btnKeepOriginalTimeUpdateDate->setEnabled(enabled);
}

namespace {

// This is a free function because it reaches the widgets through pointers to members of the screen
// that is passed in.
void setShiftControlsEnabled(C *screen, std::span<const ShiftUnit> units, bool enabled)
{
    for (const ShiftUnit &unit : units)
        for (QWidget *w : { static_cast<QWidget *>(screen->*unit.label),
                 static_cast<QWidget *>(screen->*unit.field), static_cast<QWidget *>(screen->*unit.stepper),
                 static_cast<QWidget *>(screen->*unit.keepBox) })
            w->setEnabled(enabled);
}

} // namespace

void DateTimeViewController::setIncDecDateControlsEnabled(bool enabled)
{
    setShiftControlsEnabled(this, dateUnits, enabled);
}

void DateTimeViewController::setIncDecTimeControlsEnabled(bool enabled)
{
    setShiftControlsEnabled(this, timeUnits, enabled);
}

// A null rule is replaced by a fresh default DateTime. Every handler ends up here, so the widgets
// and the editor summary are rebuilt after each change.
void DateTimeViewController::showDateTime(std::shared_ptr<DateTime> rule)
{
    dateTime = rule ? std::move(rule) : std::make_shared<DateTime>();
    refresh();
    updateEditorField(dateTime);
}

// A checked box always disables its controls. An unchecked box enables them only when the group is
// active, and otherwise leaves what the group-wide call in refresh set. That is why refresh calls
// this only after those calls.
void DateTimeViewController::refreshKeepBox(
    QCheckBox *box, bool keep, bool groupActive, std::initializer_list<QWidget *> controls)
{
    box->setChecked(keep);
    for (QWidget *control : controls) {
        if (keep)
            control->setEnabled(false);
        else if (groupActive)
            control->setEnabled(true);
    }
}

void DateTimeViewController::refresh()
{
    const DateTime &rule = *dateTime;

    // Mode buttons: the first mode set is on, every other off.
    QRadioButton *const buttons[] = { btnKeepOriginal, btnEmptyValue, btnSelectDate, btnUpdateDate,
        btnIDOriginalDate, btnIDOriginalTime };
    // The first set flag wins. For example, a rule with both isSelectDate and isUpdateDate set
    // shows Select Date. With no flag set, shownMode is -1, and every button is unchecked and
    // every group disabled.
    const auto first
        = std::find_if(std::begin(modes), std::end(modes), [&](Flag mode) { return rule.*mode; });
    const auto shownMode = first == std::end(modes) ? -1 : int(first - std::begin(modes));
    for (int i = 0; i < 6; ++i)
        buttons[i]->setChecked(i == shownMode);

    const bool selecting = shownMode == 2;
    const bool updating = shownMode == 3;
    const bool shiftingDate = shownMode == 4;
    const bool shiftingTime = shownMode == 5;
    setSelectDatePickerEnabled(selecting);
    setUpdateDateControlsEnabled(updating);
    setIncDecDateControlsEnabled(shiftingDate);
    setIncDecTimeControlsEnabled(shiftingTime);

    // Without an original date the date-changing modes have nothing to
    // change while one file is marked.
    bool changesAvailable = true;
    // Preset rules are never limited. Null entries in the displayed files are skipped, and zero or
    // two marked files leave the three buttons enabled.
    if (!isPreset && !rule.originalDate) {
        const auto marked = std::count_if(displayedFiles().cbegin(), displayedFiles().cend(),
            [](const auto &file) { return file && file->isMark; });
        changesAvailable = marked != 1;
    }
    for (QRadioButton *button : { btnUpdateDate.data(), btnIDOriginalDate.data(), btnIDOriginalTime.data() })
        button->setEnabled(changesAvailable);

    // The reference is the original date when there is one, and otherwise the current time. Empty
    // values on the screen are shown from it.
    const QDateTime reference = rule.originalDateOrNow();
    showDate(selectDatePicker, pickerDate(rule.selectDate.value_or(reference)));

    // A reference that cannot be split yields default-constructed parts.
    const auto referenceParts = Calendar::parts(reference).value_or(Calendar::Parts {});
    const qint64 referenceUnits[] = { referenceParts.day, referenceParts.month, referenceParts.year };
    for (int i = 0; i < 3; ++i) {
        const UpdateUnit &unit = updateUnits[i];
        // For example, with no own month and a reference in March, the month field shows 3.
        // summary later reads that 3 back from the field.
        showNumber(this->*unit.field, (rule.*unit.value).value_or(referenceUnits[i]));
    }
    // The time picker also falls back to the reference when the rule holds no time.
    showDate(timeUpdateDatePicker, pickerDate(rule.timeUpdateDate.value_or(reference)));
    // The keep boxes come after the group-wide enabling above, so a kept unit stays disabled even
    // in the active group.
    for (const UpdateUnit &unit : updateUnits)
        refreshKeepBox(
            this->*unit.keepBox, rule.*unit.keep, updating, { this->*unit.label, this->*unit.field });
    refreshKeepBox(btnKeepOriginalTimeUpdateDate, rule.isKeepOriginalTimeUpdateDate, updating,
        { lblTimeUpdateDate, timeUpdateDatePicker });

    for (const auto &[units, active] : { std::pair { std::span(dateUnits), shiftingDate },
             std::pair { std::span(timeUnits), shiftingTime } }) {
        for (const ShiftUnit &unit : units) {
            // An empty amount shows as 0 in both the field and the stepper.
            const qint64 value = (rule.*unit.value).value_or(0);
            QLineEdit *field = this->*unit.field;
            showNumber(field, value);
            (this->*unit.stepper)->setValue(int(std::clamp<qint64>(value, -unit.bound, unit.bound)));
            // When the user has typed just "-", showNumber has written the stored number. The dash
            // is put back so that typing can continue toward a negative amount.
            if (rule.*unit.raw == QLatin1String("-"))
                field->setText(QStringLiteral("-"));
        }
        // A separate loop enables and disables the units after all their values are shown.
        for (const ShiftUnit &unit : units) {
            refreshKeepBox(this->*unit.keepBox, rule.*unit.keep, active,
                { this->*unit.label, this->*unit.field, this->*unit.stepper });
        }
    }
}

// The date part comes from the reference day after pickerDate, and the time part from the picker,
// all in UTC.
QDateTime DateTimeViewController::timePickerDate() const
{
    // Only the time of day counts; the day is the rule's reference day.
    const QDateTime day = pickerDate(dateTime->originalDateOrNow());
    return QDateTime(day.date(), timeUpdateDatePicker->time(), Qt::UTC);
}

// The checks run in the same order as modes, so the summary agrees with the button that refresh
// shows.
QString DateTimeViewController::summary(const DateTime &rule) const
{
    if (rule.isKeepOriginal)
        return QStringLiteral("Keep Original");
    if (rule.isEmptyValue)
        return QStringLiteral("Empty Value");
    if (rule.isSelectDate) {
        // The summary uses the chosen date, else the original date, else the rule's temporary
        // date.
        const QDateTime date = rule.selectDate ? *rule.selectDate
            : rule.originalDate                ? *rule.originalDate
                                               : rule.tempDate();
        return displayText(date);
    }

    QString text;
    // A unit with no own amount is read from its field. For update units that field holds the
    // reference part, and for shift units it holds the 0 that refresh wrote.
    const auto unitValue = [this, &rule](Amount value, Field field) {
        const auto own = rule.*value;
        return number(own ? *own : leadingInteger((this->*field)->text()));
    };
    if (rule.isUpdateDate) {
        const QString prefix = QStringLiteral("Update:  ");
        for (const UpdateUnit &unit : updateUnits)
            if (!(rule.*unit.keep))
                appendPiece(text, prefix, unit.word, unitValue(unit.value, unit.field));
        if (!rule.isKeepOriginalTimeUpdateDate) {
            // Without a stored time, the picker's current time on the reference day is used.
            const QDateTime time = rule.timeUpdateDate ? *rule.timeUpdateDate : timePickerDate();
            appendPiece(text, prefix, "Time", platform::DateFormat::format(time, timePattern));
        }
    } else if (rule.isIDOriginalDate || rule.isIDOriginalTime) {
        const QString prefix = QStringLiteral("Inc/Dec:  ");
        // When both shift flags are set, only the date units are summarized.
        for (const ShiftUnit &unit : rule.isIDOriginalDate ? std::span(dateUnits) : std::span(timeUnits))
            if (!(rule.*unit.keep))
                appendPiece(text, prefix, unit.word, unitValue(unit.value, unit.field));
    } else {
        // With no mode set there is nothing to summarize. updateEditorField then leaves the rule's
        // stored text and the editor as they were.
        return {};
    }
    // Every unit being kept means no change, so the text reads the same as the keep-original mode.
    return text.isEmpty() ? QStringLiteral("Keep Original") : text;
}

// The text is saved on the rule even when there is no editor field to show it in.
void DateTimeViewController::updateEditorField(const std::shared_ptr<DateTime> &rule)
{
    if (!rule)
        return;
    const QString text = summary(*rule);
    if (text.isEmpty())
        return;
    rule->textFieldEditorString = text;
    if (!textFieldEditor)
        return;
    textFieldEditor->setText(text);
    // A long summary reads from its start; the whole of it on hovering.
    textFieldEditor->setCursorPosition(0);
    textFieldEditor->setToolTip(text);
    // The metadata editor is told that the field changed, after its text has been set.
    runFieldChanged(metadataEditorVC, textFieldEditor);
}

// This runs only on textEdited, so the setText calls made by refresh and clampInto do not bring it
// back.
void DateTimeViewController::controlTextDidChange(QLineEdit *field)
{
    if (!field)
        return;
    const QString raw = field->text();
    // The field is rewritten only when clamping changed the number. For example, month "15"
    // becomes 12 and the field reads "12", while "7" is left as typed with the caret in place.
    const auto clampInto = [field, &raw](qint64 lower, qint64 upper) {
        const qint64 value = leadingInteger(raw);
        const qint64 clamped = std::clamp(value, lower, upper);
        if (clamped != value)
            field->setText(number(clamped));
        return clamped;
    };
    // For update units, the clamped number becomes the rule's own value. A typed year above the
    // current year is stored as the current year.
    for (const UpdateUnit &unit : updateUnits) {
        if (this->*unit.field == field) {
            (*dateTime).*unit.value = clampInto(unit.lower, upperBound(unit));
            showDateTime(dateTime);
            return;
        }
    }
    // For shift units, the raw text is stored beside the clamped amount so that refresh can tell a
    // lone "-" from a real number.
    for (std::span<const ShiftUnit> units : { std::span(dateUnits), std::span(timeUnits) }) {
        for (const ShiftUnit &unit : units) {
            if (this->*unit.field == field) {
                (*dateTime).*unit.value = clampInto(-unit.bound, unit.bound);
                (*dateTime).*unit.raw = raw;
                showDateTime(dateTime);
                return;
            }
        }
    }
}

// After this call exactly the given mode flag is set and all the others are cleared. A pointer
// outside modes clears them all.
void DateTimeViewController::setMode(bool DateTime::*mode)
{
    for (Flag each : modes)
        (*dateTime).*each = each == mode;
}

// This switches the mode and rebuilds the screen and the summary from the rule.
void DateTimeViewController::chooseMode(bool DateTime::*mode)
{
    setMode(mode);
    showDateTime(dateTime);
}

// The box's state is read after Qt has already toggled it on click, so the rule takes the new
// state.
void DateTimeViewController::takeKeep(QCheckBox *box, bool DateTime::*keep)
{
    (*dateTime).*keep = box->isChecked();
    showDateTime(dateTime);
}

// The stepper's value, already within its bound, replaces the rule's amount for that unit.
void DateTimeViewController::takeStep(Stepper *stepper, std::optional<qint64> DateTime::*amount)
{
    (*dateTime).*amount = stepper->value();
    showDateTime(dateTime);
}

void DateTimeViewController::clickedKeepOriginal()
{
    chooseMode(&DateTime::isKeepOriginal);
}

void DateTimeViewController::clickedEmptyValue()
{
    chooseMode(&DateTime::isEmptyValue);
}

// Besides switching the mode, this stores the picker's current date as the chosen date, so the
// rule has one before the picker is ever touched.
void DateTimeViewController::clickedSelectDate()
{
    setMode(&DateTime::isSelectDate);
    clickedSelectDatePicker();
}

void DateTimeViewController::clickedSelectDatePicker()
{
    // The picker's moment is stored in UTC, the spec that refresh and summary read it back in.
    dateTime->selectDate = selectDatePicker->dateTime().toUTC();
    showDateTime(dateTime);
}

void DateTimeViewController::clickedUpdateDate()
{
    chooseMode(&DateTime::isUpdateDate);
}

void DateTimeViewController::clickedKeepOriginalDayUpdateDate()
{
    takeKeep(btnKeepOriginalDayUpdateDate, &DateTime::isKeepOriginalDayUpdateDate);
}

void DateTimeViewController::clickedKeepOriginalMonthUpdateDate()
{
    takeKeep(btnKeepOriginalMonthUpdateDate, &DateTime::isKeepOriginalMonthUpdateDate);
}

void DateTimeViewController::clickedKeepOriginalYearUpdateDate()
{
    takeKeep(btnKeepOriginalYearUpdateDate, &DateTime::isKeepOriginalYearUpdateDate);
}

void DateTimeViewController::clickedKeepOriginalTimeUpdateDate()
{
    takeKeep(btnKeepOriginalTimeUpdateDate, &DateTime::isKeepOriginalTimeUpdateDate);
}

void DateTimeViewController::clickedTimeUpdateDatePicker()
{
    // Only the time of day is taken from the picker. The day comes from the reference date through
    // timePickerDate.
    dateTime->timeUpdateDate = timePickerDate();
    showDateTime(dateTime);
}

void DateTimeViewController::clickedIDOriginalDate()
{
    chooseMode(&DateTime::isIDOriginalDate);
}

void DateTimeViewController::clickedStepperDayIDOriginalDate()
{
    // The day stepper's value becomes the rule's day shift, and the screen is rebuilt.
    takeStep(stepperDayIDOriginalDate, &DateTime::dayIDOriginalDate);
}

void DateTimeViewController::clickedMonthIDOriginalDate()
{
    takeStep(stepperMonthIDOriginalDate, &DateTime::monthIDOriginalDate);
}

void DateTimeViewController::clickedStepperYearIDOriginalDate()
{
    takeStep(stepperYearIDOriginalDate, &DateTime::yearIDOriginalDate);
}

void DateTimeViewController::clickedKeepOriginalDayIDOriginalDate()
{
    takeKeep(btnKeepOriginalDayIDOriginalDate, &DateTime::isKeepOriginalDayIDOriginalDate);
}

void DateTimeViewController::clickedKeepOriginalMonthIDOriginalDate()
{
    takeKeep(btnKeepOriginalMonthIDOriginalDate, &DateTime::isKeepOriginalMonthIDOriginalDate);
}

void DateTimeViewController::clickedKeepOriginalYearIDOriginalDate()
{
    takeKeep(btnKeepOriginalYearIDOriginalDate, &DateTime::isKeepOriginalYearIDOriginalDate);
}

void DateTimeViewController::clickedIDOriginalTime()
{
    // This switches to the time-shift mode. It clears the date-shift flag, among the others,
    // through setMode.
    chooseMode(&DateTime::isIDOriginalTime);
}

void DateTimeViewController::clickedStepperHourIDOriginalTime()
{
    takeStep(stepperHourIDOriginalTime, &DateTime::hourIDOriginalTime);
}

void DateTimeViewController::clickedStepperMinuteIDOriginalTime()
{
    takeStep(stepperMinuteIDOriginalTime, &DateTime::minuteIDOriginalTime);
}

void DateTimeViewController::clickedStepperSecondIDOriginalTime()
{
    // The second stepper feeds the rule's second shift, bounded to ±59 like the minute.
    takeStep(stepperSecondIDOriginalTime, &DateTime::secondIDOriginalTime);
}

void DateTimeViewController::clickedKeepOriginalHourIDOriginalTime()
{
    takeKeep(btnKeepOriginalHourIDOriginalTime, &DateTime::isKeepOriginalHourIDOriginalTime);
}

void DateTimeViewController::clickedKeepOriginalMinuteIDOriginalTime()
{
    takeKeep(btnKeepOriginalMinuteIDOriginalTime, &DateTime::isKeepOriginalMinuteIDOriginalTime);
}

void DateTimeViewController::clickedKeepOriginalSecondIDOriginalTime()
{
    // This box member's name lacks "ID", unlike the rule flag it sets. The pair must stay matched
    // here and in the tables.
    takeKeep(btnKeepOriginalSecondOriginalTime, &DateTime::isKeepOriginalSecondIDOriginalTime);
}
