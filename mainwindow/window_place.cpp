/*
 * Fits a window with its frame into a screen area, one axis at a time, and applies that once to a
 * live window. FrameKeeper listens to the window's events until a frame size can be measured,
 * corrects the geometry if needed and then removes itself.
 */
#include "mainwindow/window_place.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

// One axis: the inside's start and length fitted between `low` and `high`
// (the area's edges less the frame's), the start at `low` when even the
// least length does not fit.
std::pair<int, int> fit_axis(long long start, long long length, long long low, long long high, long long least)
{
    // Zero when the frame alone fills the area, so the length never turns negative.
    const long long room = std::max(0LL, high - low);
    // Capping least at room keeps clamp's lower bound from passing its upper one.
    const long long size = std::clamp(length, std::min(least, room), room);
    // For an area of 0 to 1000, a start of 900 and a length of 400, far is 600 and the start moves
    // there.
    const long long far = std::max(low, high - size);
    return {static_cast<int>(std::clamp(start, low, far)), static_cast<int>(size)};
}

}  // namespace

QRect fit_on_screen(const QPoint &corner, const QSize &size, const QMargins &frame, const QRect &area,
                    const QSize &least)
{
    // Edges are built from start and width, since QRect::right() is one less than their sum.
    const long long area_left = area.x(), area_top = area.y();
    const auto [x, width] = fit_axis(corner.x(), size.width(), area_left + frame.left(),
                                     area_left + area.width() - frame.right(), least.width());
    const auto [y, height] = fit_axis(corner.y(), size.height(), area_top + frame.top(),
                                      area_top + area.height() - frame.bottom(), least.height());
    return QRect(x, y, width, height);
}

QRect fit_on_screen(const QRect &inside, const QMargins &frame, const QRect &area, const QSize &least)
{
    return fit_on_screen(inside.topLeft(), inside.size(), frame, area, least);
}

namespace {

class FrameKeeper : public QObject {
public:
    // The window is the parent, so a keeper that never gets to its fit is deleted with it.
    explicit FrameKeeper(QWidget *window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
        watch_handle();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            watch_handle();
            break;
        case QEvent::Expose:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            if (watched == window_ || watched == window_->windowHandle())
                fit();
            break;
        default:
            break;
        }
        // Events are only observed and go on to their receiver.
        return false;
    }

private:
    // The platform's window exists from the first show on.
    void watch_handle()
    {
        // Installing the same filter again does not double it, so calling this on each show does
        // no harm.
        if (QWindow *handle = window_->windowHandle())
            handle->installEventFilter(this);
    }

    void fit()
    {
        // The keeper stays installed here, waiting for a later event in the normal state.
        if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)
            || !window_->isVisible())
            return;
        const QRect inside = window_->geometry();
        const QRect framed = window_->frameGeometry();
        if (framed == inside)
            return;  // not framed yet
        // Both rectangles give inclusive right and bottom edges, so the differences are the exact
        // frame widths.
        const QMargins frame(inside.left() - framed.left(), inside.top() - framed.top(),
                             framed.right() - inside.right(), framed.bottom() - inside.bottom());
        const QRect fitted = fit_on_screen(inside, frame, window_->screen()->availableGeometry());
        if (fitted != inside)
            window_->setGeometry(fitted);
        // Deferred because eventFilter is still running on this object. Events caused by
        // setGeometry may bring another fit() before the deletion.
        deleteLater();
    }

    QWidget *window_;
};

}  // namespace

void keep_frame_on_screen(QWidget *window)
{
    new FrameKeeper(window);
}
