// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DateTime.h"

#include "engine/DateTexts.h"
#include "engine/edits/PropertyList.h"
#include "platform/Calendar.h"

#include <array>

using platform::Calendar;

namespace {

// One step of the date or time modes: an amount of a unit, unless its keep
// flag is set.
struct UnitStep
{
    // The unit this step adds in: steppedDate passes Day, Month, Year and steppedTime Hour,
    // Minute, Second, and stepped applies them in that order.
    Calendar::Unit unit;
    bool keep;
    // A reference into the rule's own field, not a copy; the array lives only for the call to
    // stepped inside steppedDate or steppedTime, so the rule outlives it.
    const std::optional<qint64> &amount;
};

// The wall clock moved by each step in turn, as the calendar adds: each
// carries into the larger units (an hour on 23:37 is 00:37 of the next
// day), and a month or year step onto a day the target month lacks gives
// its last day (31 January plus one month is the end of February). A step
// the calendar cannot take is left out. Whole seconds.
std::optional<QDateTime> stepped(const QDateTime &original, const std::array<UnitStep, 3> &steps)
{
    QDateTime working = original;
    for (const UnitStep &s : steps) {
        // A kept unit, an unset amount and an amount of zero all leave the wall clock where it is,
        // so a rule with every amount empty still reaches the rebuild below.
        if (s.keep || !s.amount || *s.amount == 0)
            continue;
        // When the calendar refuses a step, working keeps its earlier value and the later steps
        // apply to that.
        if (const auto moved = Calendar::adding(s.unit, *s.amount, working))
            working = *moved;
    }
    // The result is always rebuilt from its parts, even when no step moved it; a wall clock that
    // cannot be split makes the whole result absent.
    const auto parts = Calendar::parts(working);
    return parts ? Calendar::compose(*parts) : std::nullopt;
}

// The dictionary form, by kind of field. Keys are the field names.
template <typename Member> struct Entry
{
    const char *key;
    Member DateTime::*member;
};

constexpr Entry<bool> booleanEntries[] = {
    { "isKeepOriginal", &DateTime::isKeepOriginal },
    { "isEmptyValue", &DateTime::isEmptyValue },
    { "isSelectDate", &DateTime::isSelectDate },
    { "isUpdateDate", &DateTime::isUpdateDate },
    { "isIDOriginalDate", &DateTime::isIDOriginalDate },
    { "isIDOriginalTime", &DateTime::isIDOriginalTime },
    { "isKeepOriginalDayUpdateDate", &DateTime::isKeepOriginalDayUpdateDate },
    { "isKeepOriginalMonthUpdateDate", &DateTime::isKeepOriginalMonthUpdateDate },
    { "isKeepOriginalYearUpdateDate", &DateTime::isKeepOriginalYearUpdateDate },
    { "isKeepOriginalTimeUpdateDate", &DateTime::isKeepOriginalTimeUpdateDate },
    { "isKeepOriginalDayIDOriginalDate", &DateTime::isKeepOriginalDayIDOriginalDate },
    { "isKeepOriginalMonthIDOriginalDate", &DateTime::isKeepOriginalMonthIDOriginalDate },
    { "isKeepOriginalYearIDOriginalDate", &DateTime::isKeepOriginalYearIDOriginalDate },
    { "isKeepOriginalHourIDOriginalTime", &DateTime::isKeepOriginalHourIDOriginalTime },
    { "isKeepOriginalMinuteIDOriginalTime", &DateTime::isKeepOriginalMinuteIDOriginalTime },
    { "isKeepOriginalSecondIDOriginalTime", &DateTime::isKeepOriginalSecondIDOriginalTime },
};

constexpr Entry<QString> textEntries[] = {
    { "textFieldEditorString", &DateTime::textFieldEditorString },
    { "dayIDOriginalDateString", &DateTime::dayIDOriginalDateString },
    { "monthIDOriginalDateString", &DateTime::monthIDOriginalDateString },
    { "yearIDOriginalDateString", &DateTime::yearIDOriginalDateString },
    { "hourIDOriginalTimeString", &DateTime::hourIDOriginalTimeString },
    { "minuteIDOriginalTimeString", &DateTime::minuteIDOriginalTimeString },
    { "secondIDOriginalTimeString", &DateTime::secondIDOriginalTimeString },
};

constexpr Entry<std::optional<qint64>> integerEntries[] = {
    { "dayUpdateDate", &DateTime::dayUpdateDate },
    { "monthUpdateDate", &DateTime::monthUpdateDate },
    { "yearUpdateDate", &DateTime::yearUpdateDate },
    { "dayIDOriginalDate", &DateTime::dayIDOriginalDate },
    { "monthIDOriginalDate", &DateTime::monthIDOriginalDate },
    { "yearIDOriginalDate", &DateTime::yearIDOriginalDate },
    { "hourIDOriginalTime", &DateTime::hourIDOriginalTime },
    { "minuteIDOriginalTime", &DateTime::minuteIDOriginalTime },
    { "secondIDOriginalTime", &DateTime::secondIDOriginalTime },
};

constexpr Entry<std::optional<QDateTime>> dateEntries[] = {
    { "originalDate", &DateTime::originalDate },
    { "selectDate", &DateTime::selectDate },
    { "timeUpdateDate", &DateTime::timeUpdateDate },
};

// 16 flags, 7 texts, 9 amounts and 3 dates give one entry per public field, with m_tempDate left
// out; a new field needs its entry here and a raised count.
static_assert(
    std::size(booleanEntries) + std::size(textEntries) + std::size(integerEntries) + std::size(dateEntries)
    == 35);

template <typename Entries, typename Read>
void readEntries(DateTime &rule, const QVariantMap &dictionary, const Entries &entries, Read read)
{
    for (const auto &entry : entries) {
        const auto found = dictionary.constFind(QLatin1String(entry.key));
        if (found == dictionary.constEnd())
            continue;
        // An empty read leaves the member as it was, so a bad value neither clears the default nor
        // stops the later entries.
        if (const auto value = read(*found))
            rule.*entry.member = *value;
    }
}

template <typename Entries>
void writeOptionals(const DateTime &rule, QVariantMap &dictionary, const Entries &entries)
{
    // An unset optional gets no key at all, which fromDictionary reads back as the same unset
    // default.
    for (const auto &entry : entries)
        if (const auto &value = rule.*entry.member)
            dictionary.insert(QLatin1String(entry.key), QVariant::fromValue(*value));
}

} // namespace

DateTime::DateTime(const std::optional<QDateTime> &originalDate)
    : DateTime(originalDate, QDateTime::currentDateTimeUtc())
{ }

DateTime::DateTime(const std::optional<QDateTime> &originalDate, const QDateTime &madeAt)
    : originalDate(originalDate)
    , m_tempDate(Calendar::wallClock(madeAt))
{
    if (originalDate)
        textFieldEditorString = displayText(*originalDate);
}

DateTime DateTime::fromDictionary(const QVariantMap &dictionary)
{
    // Built through the public constructor without a date, so m_tempDate is the moment of loading;
    // dictionary does not carry it.
    DateTime rule;
    readEntries(rule, dictionary, booleanEntries, plist::boolean);
    readEntries(rule, dictionary, textEntries, plist::text);
    readEntries(rule, dictionary, integerEntries, plist::integer);
    readEntries(rule, dictionary, dateEntries, plist::date);
    return rule;
}

QVariantMap DateTime::dictionary() const
{
    QVariantMap dictionary;
    // Flags and texts are written even when false or empty, so all 23 of their keys are always
    // present.
    for (const auto &entry : booleanEntries)
        dictionary.insert(QLatin1String(entry.key), this->*entry.member);
    for (const auto &entry : textEntries)
        dictionary.insert(QLatin1String(entry.key), this->*entry.member);
    writeOptionals(*this, dictionary, integerEntries);
    writeOptionals(*this, dictionary, dateEntries);
    return dictionary;
}

QDateTime DateTime::originalDateOrNow() const
{
    return originalDate ? *originalDate : m_tempDate;
}

std::optional<QDateTime> DateTime::newDateFromOriginal() const
{
    return newDate(originalDate);
}

bool DateTime::isAnyOptionSelected() const
{
    // Only the six mode flags count; amounts or dates filled in under an unset mode select
    // nothing.
    return isKeepOriginal || isEmptyValue || isSelectDate || isUpdateDate || isIDOriginalDate
        || isIDOriginalTime;
}

std::optional<QDateTime> DateTime::dateFor(const std::optional<QDateTime> &own) const
{
    // Asked ahead of newDate's own order, so a rule with both isKeepOriginal and isEmptyValue set
    // empties the field here while newDate would keep the original.
    if (isEmptyValue)
        return std::nullopt;
    return newDate(own);
}

bool DateTime::keepsSubSeconds() const
{
    if (isKeepOriginal)
        return true;
    if (isEmptyValue)
        return false;
    // A select mode with no chosen date falls back to the original, so its sub-seconds still
    // belong to it.
    if (isSelectDate)
        return !selectDate;
    if (isUpdateDate)
        return isKeepOriginalTimeUpdateDate || !timeUpdateDate;
    // The step modes move by whole calendar units, and with no mode set the original stays as it
    // is.
    return true;
}

std::optional<QDateTime> DateTime::newDate(const std::optional<QDateTime> &original) const
{
    if (isKeepOriginal)
        return original;
    if (isEmptyValue)
        return std::nullopt;
    if (isSelectDate)
        return selectDate ? selectDate : original;
    // In the update and both step modes, a field that held no date keeps holding none.
    if (isUpdateDate)
        return original ? updatedDate(*original) : std::nullopt;
    if (isIDOriginalDate)
        return original ? steppedDate(*original) : std::nullopt;
    if (isIDOriginalTime)
        return original ? steppedTime(*original) : std::nullopt;
    return original;
}

std::optional<QDateTime> DateTime::updatedDate(const QDateTime &original) const
{
    const auto parts = Calendar::parts(original);
    if (!parts)
        return std::nullopt;
    // Each part comes from the rule unless its keep flag is set or no value was given:
    // dayUpdateDate 15 with month and year unset turns 3 May into 15 May of the same year.
    const qint64 day = isKeepOriginalDayUpdateDate || !dayUpdateDate ? parts->day : *dayUpdateDate;
    const qint64 month = isKeepOriginalMonthUpdateDate || !monthUpdateDate ? parts->month : *monthUpdateDate;
    const qint64 year = isKeepOriginalYearUpdateDate || !yearUpdateDate ? parts->year : *yearUpdateDate;
    // Keeping the original's time wins over a chosen timeUpdateDate; with neither, timeSource is
    // absent and the original's own time is used below.
    const std::optional<QDateTime> timeSource = isKeepOriginalTimeUpdateDate ? original : timeUpdateDate;
    // When all three parts come out zero and no time is taken, the original is returned as it is,
    // sub-seconds included, instead of being composed.
    if (day == 0 && month == 0 && year == 0 && !timeSource)
        return original;

    const auto time = timeSource ? Calendar::parts(*timeSource) : parts;
    if (!time)
        return std::nullopt;
    // The date parts and the time parts may come from different dates; whatever compose returns,
    // absent included, is the result.
    return Calendar::compose({ year, month, day, time->hour, time->minute, time->second });
}

std::optional<QDateTime> DateTime::steppedDate(const QDateTime &original) const
{
    // Day before month matters: 30 January plus one day and one month is 31 January, then the end
    // of February; month first would give the end of February, then 1 March.
    return stepped(original,
        { { { Calendar::Unit::Day, isKeepOriginalDayIDOriginalDate, dayIDOriginalDate },
            { Calendar::Unit::Month, isKeepOriginalMonthIDOriginalDate, monthIDOriginalDate },
            { Calendar::Unit::Year, isKeepOriginalYearIDOriginalDate, yearIDOriginalDate } } });
}

std::optional<QDateTime> DateTime::steppedTime(const QDateTime &original) const
{
    // Time steps carry across midnight, so they can change the date: minus 30 minutes on 00:10
    // gives 23:40 of the day before.
    return stepped(original,
        { { { Calendar::Unit::Hour, isKeepOriginalHourIDOriginalTime, hourIDOriginalTime },
            { Calendar::Unit::Minute, isKeepOriginalMinuteIDOriginalTime, minuteIDOriginalTime },
            { Calendar::Unit::Second, isKeepOriginalSecondIDOriginalTime, secondIDOriginalTime } } });
}
