// The console's place on the desktop, kept in the settings between runs.
#include "core/settings.h"
#include "mainwindow/main_window.h"
#include "mainwindow/window_place.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace {

// A stored size below this is no use for the console: it opens at least this
// large, as far as its screen holds it.
constexpr QSize kLeastConsoleSize(640, 360);

// The middle of a stored place, worked in 64 bits: a place near the int's end
// would overflow QRect's own sums.
QPoint middle_of(int x, int y, int width, int height)
{
    const auto mid = [](int start, int length) {
        const long long m = static_cast<long long>(start) + length / 2;
        return static_cast<int>(std::clamp<long long>(m, INT_MIN, INT_MAX));
    };
    return {mid(x, width), mid(y, height)};
}

}  // namespace

// Before the window is shown its frame is not known: the place is fitted
// without it here, and with it once the window manager has framed it.
void MainWindow::open_where_left()
{
    const SdrSettings &s = sdr_settings;
    const bool placed = s.MainWindowWidth > 0 && s.MainWindowHeight > 0;
    // A place on a screen that has gone is taken to this one.
    const QScreen *on =
        placed ? QGuiApplication::screenAt(middle_of(s.MainWindowX, s.MainWindowY, s.MainWindowWidth,
                                                     s.MainWindowHeight))
               : nullptr;
    const QRect area = (on ? on : screen())->availableGeometry();
    const QSize least = kLeastConsoleSize.expandedTo(minimumSize());
    if (placed)
        setGeometry(fit_on_screen(QPoint(s.MainWindowX, s.MainWindowY), QSize(s.MainWindowWidth, s.MainWindowHeight),
                                  {}, area, least));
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
    // Kept within what the settings file takes, so the next start reads it.
    const QRect normal = normalGeometry();
    const auto place = [](int v) { return std::clamp(v, -kLargestWindowSide, kLargestWindowSide); };
    sdr_settings.MainWindowX = place(normal.x());
    sdr_settings.MainWindowY = place(normal.y());
    sdr_settings.MainWindowWidth = std::clamp(normal.width(), 0, kLargestWindowSide);
    sdr_settings.MainWindowHeight = std::clamp(normal.height(), 0, kLargestWindowSide);
    sdr_settings.MainWindowMaximized = isMaximized();
}
