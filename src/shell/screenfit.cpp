// Keeping windows on the screen.
#include "shell/screenfit.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

QRect ScreenFit::place(const QRect &geometry, const QMargins &frame, const QSize &minimum, const QRect &available)
{
    const QRect inner = available.marginsRemoved(frame);
    if (inner.isEmpty())
        return geometry;
    QRect r = geometry;
    r.setSize(r.size().boundedTo(inner.size()).expandedTo(minimum));
    // The title bar first: a window that still does not fit hangs off the bottom and right.
    r.moveLeft(std::max(inner.left(), std::min(r.left(), inner.right() - r.width() + 1)));
    r.moveTop(std::max(inner.top(), std::min(r.top(), inner.bottom() - r.height() + 1)));
    return r;
}

void ScreenFit::fit(QWidget *window)
{
    if (!window || !window->isWindow() || window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    QScreen *screen = window->screen();
    if (!screen)
        return;
    // The frame is known once the window system has one; before that a title bar is assumed.
    QMargins frame;
    if (QWindow *handle = window->windowHandle())
        frame = handle->frameMargins();
    if (frame.isNull())
        frame.setTop(window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QRect before = window->geometry();
    const QRect after = place(before, frame, window->minimumSize(), screen->availableGeometry());
    if (after.size() != before.size())
        window->resize(after.size());
    if (after.topLeft() != before.topLeft())
        window->move(after.topLeft());
}
