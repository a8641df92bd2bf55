// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPointer>

#include <optional>

// A date (or time) picker that also takes a date typed over it whole: with
// all of its text selected (Ctrl+A, or selected with the mouse), what the
// user types replaces it as plain text, in a field laid over the picker's,
// and Enter or leaving the field takes it where it reads as a date in the
// picker's pattern (also without its seconds, without its time of day,
// which then stays, or with a two-digit year); Escape, or a text that reads
// as no date, puts back the date shown. A plain date picker takes typing
// only a part at a time, and a whole date typed over it comes out garbled.
// The arrow keys, the calendar and typing into one part work as in any
// picker. Its dates are wall clocks in UTC fields.
class TypedDateEdit : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit TypedDateEdit(QWidget *parent = nullptr);

    // The date text reads as in this picker's patterns; none where it
    // reads as none.
    std::optional<QDateTime> dateOfText(const QString &text) const;

    // The field a whole date is typed into; shown only while one is.
    QLineEdit *typingField() const { return m_typed; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isAllSelected() const;
    // Ends the typing: takes the date typed where taken, and gives the
    // keyboard back to the picker.
    void endTyping(bool taken);

    QPointer<QLineEdit> m_typed;
};
