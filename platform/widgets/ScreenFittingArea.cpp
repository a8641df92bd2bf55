// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ScreenFittingArea.h"

#include "platform/widgets/Window.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QWindow>

#include <algorithm>

namespace platform {

// The area has no frame and resizes the content to fill it, so the content scrolls only where the
// area is bounded below the content's own size.
ScreenFittingArea::ScreenFittingArea(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(content);
    // A page switched or grown changes the least size: the window follows.
    content->installEventFilter(this);
}

QSize ScreenFittingArea::minimumSizeHint() const
{
    const QWidget *content = widget();
    // The content's hint, raised to any minimum set on it by hand and then bounded by the screen's
    // room; without content, the scroll area's own hint.
    return content ? withinScreen(content->minimumSizeHint().expandedTo(content->minimumSize()))
                   : QScrollArea::minimumSizeHint();
}

QSize ScreenFittingArea::sizeHint() const
{
    const QWidget *content = widget();
    return content ? withinScreen(content->sizeHint().expandedTo(content->minimumSize()))
                   : QScrollArea::sizeHint();
}

QSize ScreenFittingArea::withinScreen(QSize size) const
{
    const QWidget *top = window();
    const QScreen *screen = top->screen();
    // Before the window has a screen there is no room to measure, and the size passes unbounded.
    if (!screen)
        return size;
    // What the window holds beside the area (a menu bar, its layout's
    // margins), and its frame.
    QSize beside(0, 0);
    if (const auto *main = qobject_cast<const QMainWindow *>(top)) {
        for (const QWidget *bar :
            { main->menuWidget(), static_cast<QWidget *>(main->findChild<QStatusBar *>()) }) {
            if (bar && !bar->isHidden())
                beside.rheight() += bar->sizeHint().height();
        }
    } else if (const QLayout *layout = top != this ? top->layout() : nullptr) {
        const QMargins margins = layout->contentsMargins();
        beside = QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }
    const QMargins frame = Window::frameOf(top);
    const QSize room = screen->availableGeometry().size() - beside
        - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QSize fitted = size.boundedTo(room);
    // Example: size 800×600 in room 700×900 bounds the width to 700, so a horizontal bar shows and
    // the height grows to min(600 + bar, 900), 616 with a 16-pixel bar.
    if (fitted.width() < size.width())
        fitted.rheight() = std::min(size.height() + bar, room.height());
    if (fitted.height() < size.height())
        fitted.rwidth() = std::min(size.width() + bar, room.width());
    // A room made negative by a tiny screen still gives a size of at least 1×1.
    return fitted.expandedTo(QSize(1, 1));
}

bool ScreenFittingArea::eventFilter(QObject *watched, QEvent *event)
{
    // A layout request from the content means its hints changed; updateGeometry() makes the
    // window's layout ask this area again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void ScreenFittingArea::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // On another screen, or at another scale, the room is another.
    if (QWindow *native = window()->windowHandle()) {
        // A unique connection keeps repeated shows from connecting the same signal twice.
        connect(native, &QWindow::screenChanged, this, &QWidget::updateGeometry, Qt::UniqueConnection);
    }
    updateGeometry();
}

} // namespace platform
