// The console's place on the desktop, kept in the settings between runs.
#include "core/settings.h"
#include "mainwindow/main_window.h"
#include "mainwindow/window_place.h"

#include <QGuiApplication>
#include <QScreen>

// Before the window is shown its frame is not known: the place is fitted
// without it here, and with it once the window manager has framed it.
void MainWindow::open_where_left()
{
    const QRect left(sdr_settings.MainWindowX, sdr_settings.MainWindowY, sdr_settings.MainWindowWidth,
                     sdr_settings.MainWindowHeight);
    const bool placed = left.width() > 0 && left.height() > 0;
    // A place on a screen that has gone is taken to this one.
    const QScreen *on = placed ? QGuiApplication::screenAt(left.center()) : nullptr;
    const QRect area = (on ? on : screen())->availableGeometry();
    if (placed)
        setGeometry(fit_on_screen(left, {}, area));
    else
        resize(fit_on_screen(QRect(area.topLeft(), size()), {}, area).size());
    if (sdr_settings.MainWindowMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    keep_frame_on_screen(this);
}

// A window never shown has no place of its own to keep.
void MainWindow::remember_place()
{
    if (!windowHandle())
        return;
    const QRect normal = normalGeometry();
    sdr_settings.MainWindowX = normal.x();
    sdr_settings.MainWindowY = normal.y();
    sdr_settings.MainWindowWidth = normal.width();
    sdr_settings.MainWindowHeight = normal.height();
    sdr_settings.MainWindowMaximized = isMaximized();
}
