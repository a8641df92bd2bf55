// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollArea>

namespace platform {

// A window's content that scrolls where the screen is too small for it. On
// a screen with room for the content's least size it is the content as it
// is, and that least size is the window's; on a smaller one (a small
// screen at a large display scale) the window's least size is the room the
// screen's available area leaves, and the content scrolls within it rather
// than standing past the screen's edge with the window's buttons.
class ScreenFittingArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit ScreenFittingArea(QWidget *content, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The size, bounded by the room the screen leaves the area, and wider
    // or higher by a scroll bar where the other way scrolls.
    QSize withinScreen(QSize size) const;
};

} // namespace platform
