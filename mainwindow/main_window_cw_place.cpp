// Where the CW Decoder and CW Keyboard windows open, and where the operator
// left them.
#include "mainwindow/main_window_cw_place.h"

#include "core/settings.h"
#include "mainwindow/cw_window_place.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLCDNumber>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>

namespace {

bool is_control(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSlider *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QLCDNumber *>(w);
}

QRect on_screen(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

}  // namespace

void remember_cw_window(const QWidget *window, int &x, int &y)
{
    if (!window->isVisible())
        return;
    // Kept within what the settings file takes, so the next start reads it.
    x = std::clamp(window->pos().x(), -kLargestWindowSide, kLargestWindowSide);
    y = std::clamp(window->pos().y(), -kLargestWindowSide, kLargestWindowSide);
}

void MainWindow::place_cw_window(QWidget *window, int stored_x, int stored_y, const QWidget *other)
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    CwWindowPlace in;
    in.screen = screen->availableGeometry();
    // The window's frame is as wide as the console's, which has been shown.
    const QSize margins = frameGeometry().size() - size();
    in.frame = window->size() + margins;
    in.console = frameGeometry();
    // Only the part of the form the scroll area shows can be covered.
    const QWidget *view = ui->centralWidget->parentWidget();
    const QRect seen = view ? on_screen(view) : in.console;
    for (const QWidget *w : ui->centralWidget->findChildren<QWidget *>())
        if (is_control(w) && w->isVisibleTo(this) && !w->objectName().isEmpty()) {
            const QRect r = on_screen(w).intersected(seen);
            if (!r.isEmpty())
                in.controls.push_back(r);
        }
    if (other && other->isVisible())
        in.other = other->frameGeometry();
    in.stored = QPoint(stored_x, stored_y);
    window->move(cw_window_place(in));
}
