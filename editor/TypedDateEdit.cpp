// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/TypedDateEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>

namespace {

// A two-digit year names the year of that number nearest to now, up to ten
// years ahead: "21" is 2021, "99" 1999.
int fullYear(int parsed)
{
    // Qt reads "yy" as a year in the 1900s. Centuries are then added for as long as the next step
    // stays at most ten years past the current year.
    const int ahead = QDate::currentDate().year() + 10;
    int year = parsed;
    while (year + 100 <= ahead)
        year += 100;
    return year;
}

QString withoutSeconds(const QString &pattern)
{
    QString shorter = pattern;
    // Both ":ss" and ".ss" are dropped, so "dd.MM.yyyy HH:mm:ss" becomes "dd.MM.yyyy HH:mm".
    return shorter.remove(QRegularExpression(QStringLiteral("[:.]ss")));
}

} // namespace

TypedDateEdit::TypedDateEdit(QWidget *parent)
    : QDateTimeEdit(parent)
    , m_typed(new QLineEdit(this))
{
    m_typed->setObjectName(QStringLiteral("typedDate"));
    m_typed->setFrame(false);
    m_typed->hide();
    m_typed->installEventFilter(this);
    connect(m_typed, &QLineEdit::returnPressed, this, [this] { endTyping(true); });
    connect(m_typed, &QLineEdit::editingFinished, this, [this] { endTyping(true); });
}

std::optional<QDateTime> TypedDateEdit::dateOfText(const QString &text) const
{
    const QString typed = text.simplified();
    const bool hasDay = displayedSections() & DateSections_Mask;
    const bool hasTime = displayedSections() & TimeSections_Mask;
    // The pattern in full, without its seconds, and the date alone, which
    // keeps the time of day shown; each also with a two-digit year.
    const QString pattern = displayFormat();
    QStringList patterns { pattern, withoutSeconds(pattern) };
    QString dayAlone;
    if (hasDay && hasTime) {
        // The date part ends at the first space after the last 'y'. For example, "dd.MM.yyyy
        // HH:mm" gives "dd.MM.yyyy". A pattern with no such space adds no date-only pattern.
        const qsizetype gap = pattern.indexOf(QLatin1Char(' '), pattern.lastIndexOf(QLatin1Char('y')));
        if (gap > 0)
            patterns << (dayAlone = pattern.left(gap));
    }
    for (const QString &full : std::as_const(patterns)) {
        // Each pattern is tried with its four-digit year first, then with "yy". Patterns without
        // "yyyy" have no short variant.
        for (const bool twoDigits : { false, true }) {
            if (twoDigits && !full.contains(QStringLiteral("yyyy")))
                continue;
            const QString format
                = twoDigits ? QString(full).replace(QStringLiteral("yyyy"), QStringLiteral("yy")) : full;
            if (!hasDay) {
                // A picker that shows only a time keeps its current date.
                if (const QTime time = locale().toTime(typed, format); time.isValid())
                    return QDateTime(date(), time, Qt::UTC);
                continue;
            }
            // The date-only pattern takes the picker's current time of day, and the other patterns
            // take the time that was typed.
            const QDateTime read = full == dayAlone
                ? QDateTime(locale().toDate(typed, format), time(), Qt::UTC)
                : locale().toDateTime(typed, format);
            if (!read.isValid())
                continue;
            const QDate day = read.date();
            return QDateTime(
                twoDigits ? QDate(fullYear(day.year()), day.month(), day.day()) : day, read.time(), Qt::UTC);
        }
    }
    return std::nullopt;
}

bool TypedDateEdit::isAllSelected() const
{
    const QLineEdit *edit = lineEdit();
    // Empty text never counts as all selected, so typing into an empty picker goes the usual way.
    return !edit->text().isEmpty() && edit->selectedText() == edit->text();
}

void TypedDateEdit::keyPressEvent(QKeyEvent *event)
{
    // Only a printable character, typed without Ctrl, Alt or Meta, over fully selected text in an
    // enabled picker starts typing. Every other key is handled by QDateTimeEdit.
    const bool typesText = !event->text().isEmpty() && event->text().at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!typesText || !isAllSelected() || !isEnabled()) {
        QDateTimeEdit::keyPressEvent(event);
        return;
    }
    // The overlay covers the inner line edit exactly and starts with the character just typed.
    m_typed->setGeometry(lineEdit()->geometry());
    m_typed->setFont(lineEdit()->font());
    m_typed->setText(event->text());
    m_typed->show();
    m_typed->setFocus(Qt::OtherFocusReason);
}

void TypedDateEdit::resizeEvent(QResizeEvent *event)
{
    QDateTimeEdit::resizeEvent(event);
    m_typed->setGeometry(lineEdit()->geometry());
}

bool TypedDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Escape is caught here before the line edit can handle it, and ends the typing without taking
    // the date.
    if (watched == m_typed && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        endTyping(false);
        return true;
    }
    return QDateTimeEdit::eventFilter(watched, event);
}

void TypedDateEdit::endTyping(bool taken)
{
    // Enter raises both returnPressed and editingFinished, and hiding the field can raise
    // editingFinished again. The hidden check turns every call after the first into no-op.
    if (m_typed->isHidden())
        return;
    const std::optional<QDateTime> typed = taken ? dateOfText(m_typed->text()) : std::nullopt;
    // Enter and Escape leave the keyboard with the picker; a click
    // elsewhere leaves it there.
    const bool keyboard = m_typed->hasFocus();
    m_typed->hide();
    // A date outside the picker's range is dropped, and the shown date stays.
    if (typed && *typed >= minimumDateTime() && *typed <= maximumDateTime())
        setDateTime(*typed);
    if (keyboard)
        setFocus(Qt::OtherFocusReason);
}
