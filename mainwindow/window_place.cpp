#include "mainwindow/window_place.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

QRect fit_on_screen(const QRect &inside, const QMargins &frame, const QRect &area)
{
    const QSize room = area.size().shrunkBy(frame);
    QRect framed = QRect(inside.topLeft(), inside.size().boundedTo(room)).marginsAdded(frame);
    framed.moveLeft(std::clamp(framed.left(), area.left(), area.right() + 1 - framed.width()));
    framed.moveTop(std::clamp(framed.top(), area.top(), area.bottom() + 1 - framed.height()));
    return framed.marginsRemoved(frame);
}

namespace {

class FrameKeeper : public QObject {
public:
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
        return false;
    }

private:
    // The platform's window exists from the first show on.
    void watch_handle()
    {
        if (QWindow *handle = window_->windowHandle())
            handle->installEventFilter(this);
    }

    void fit()
    {
        if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)
            || !window_->isVisible())
            return;
        const QRect inside = window_->geometry();
        const QRect framed = window_->frameGeometry();
        if (framed == inside)
            return;  // not framed yet
        const QMargins frame(inside.left() - framed.left(), inside.top() - framed.top(),
                             framed.right() - inside.right(), framed.bottom() - inside.bottom());
        const QRect fitted = fit_on_screen(inside, frame, window_->screen()->availableGeometry());
        if (fitted != inside)
            window_->setGeometry(fitted);
        deleteLater();
    }

    QWidget *window_;
};

}  // namespace

void keep_frame_on_screen(QWidget *window)
{
    new FrameKeeper(window);
}
