// A USB radio that does not open, from the front panel: the window says
// which radio and gives the vendor library's own error (here the fake
// libhackrf's), and the next press clears it.
#include "core/worker.h"
#include "mainwindow/device_closer.h"
#include "tests/mainwindow/status_window.h"
#include "tests/radio/usb/fake_hackrf.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kBoundMs = 20000;

TEST(UsbOpenMessage, FailedHackrfOpenShowsTheLibrarysErrorAndTheNextPressClearsIt)
{
    ScopedHome home;
    status_window_prepare(home, "hackrf");
    auto window = std::make_unique<StatusWindow>();
    window->show();
    const QString failed = QStringLiteral("Power-on failed: The HackRF did not open: HACKRF_ERROR_FAKE");

    fake_hackrf_set_present(false);
    window->RunButtonPressed();
    EXPECT_TRUE(wait_until([&] { return window->status_text().contains(failed); }, kBoundMs))
        << window->status_text().toStdString();
    EXPECT_FALSE(window->running());
    EXPECT_TRUE(fake_hackrf().called("hackrf_exit"));

    fake_hackrf_set_present(true);
    window->RunButtonPressed();
    EXPECT_FALSE(window->status_text().contains(failed));
    EXPECT_TRUE(wait_until([&] { return window->running(); }, kBoundMs)) << window->status_text().toStdString();
    EXPECT_FALSE(window->status_text().contains(QStringLiteral("Power-on failed")));
    // The SDR thread may still be in its last read of the silent fake: the
    // power-off ends when that thread has, and only then the window goes.
    window->RunButtonPressed();
    EXPECT_TRUE(wait_until([&] { return !window->running(); }, kBoundMs));
    window.reset();
    EXPECT_TRUE(DeviceCloser::instance().wait(60000));
    EXPECT_TRUE(worker_wait_detached(kBoundMs));
}

}  // namespace
