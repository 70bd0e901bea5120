/*
 * Works the main window from a test by building mouse and wheel events and passing them straight
 * to its handlers, and sets up and winds down what such a window needs around it. Preparation
 * writes the settings before the window exists; the release waits run after it is destroyed.
 */
#include "tests/mainwindow/status_window.h"

#include "core/settings.h"
#include "core/settings_file.h"
#include "core/worker.h"
#include "mainwindow/device_closer.h"
#include "mainwindow/sdr_thread.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QFile>
#include <QLCDNumber>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cstring>

QString StatusWindow::status_text() const
{
    return status_line->text();
}

void StatusWindow::wheel_over_vfo_a_digit(int digit, int notches)
{
    auto *lcd = findChild<QLCDNumber *>("VfoAFrequency");
    const QRect content = lcd->contentsRect();
    const LcdCell cell = lcd_cell(content.width(), content.height(), lcd->digitCount(), vfo_digit_cell(digit));
    // The middle of the digit's cell, a quarter of the way down, which keeps the point in the
    // upper half.
    const QPoint at = lcd->mapTo(this, content.topLeft() + QPoint(cell.left + cell.width / 2, content.height() / 4));
    QMouseEvent move(QEvent::MouseMove, at, mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    mouseMoveEvent(&move);
    // Qt counts 120 per wheel notch, so -2 notches give -240.
    QWheelEvent turn(at, mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    wheelEvent(&turn);
}

bool StatusWindow::press_power(int timeout_ms)
{
    const bool was_running = running();
    RunButtonPressed();
    // A start that fails leaves running() unchanged, so the wait runs out and returns false.
    return wait_until([&] { return running() != was_running && !starting(); }, timeout_ms);
}

void status_window_wait_released(int timeout_ms)
{
    // timeout_ms bounds only the workers' wait below; a failed expectation does not stop the steps
    // after it.
    EXPECT_TRUE(DeviceCloser::instance().wait(60000));
    EXPECT_TRUE(worker_wait_detached(timeout_ms));
    sdr_thread_register();
}

void status_window_prepare(const ScopedHome &home, const char *device)
{
    // Static because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "status_window";
    static char *argv[] = {name, nullptr};
    QFile rc(home.path() + "/.asoundrc");
    if (rc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        rc.write("pcm.!default { type null }\n");
    rc.close();
    if (!qApp)
        new QApplication(argc, argv);
    settings_folder_create();
    settings_load("orvex.ini", sdr_settings);
    sdr_settings.MidiEnabled = false;
    sdr_settings.Tx[0].TxEnabled = false;
    sdr_settings.BpfPresent = false;
    std::strncpy(sdr_settings.DeviceName, device, sizeof sdr_settings.DeviceName - 1);
    settings_save("orvex.ini", sdr_settings);
}
