/*
 * Titles and sizes the window, reading the device name at construction.
 */
#include "mainwindow/placeholder_window.h"

#include "core/settings.h"

PlaceholderWindow::PlaceholderWindow()
{
    setWindowTitle(QStringLiteral("Orvex v1.56 August 3, 2025 (%1)").arg(sdr_settings.DeviceName));
    resize(1390, 900);
}
