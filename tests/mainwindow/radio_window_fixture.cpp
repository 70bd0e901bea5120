/*
 * Tests call make() first, because start_radio() and power_on_until_running() use the pointers it
 * fills. TearDown runs the reverse path and also copes with a window the test has already
 * released.
 */
#include "tests/mainwindow/radio_window_fixture.h"

#include "core/settings.h"
#include "core/settings_file.h"
#include "mainwindow/device_closer.h"
#include "tests/support/wait_until.h"

namespace {

constexpr int kBoundMs = 20000;

}  // namespace

void RadioWindowTest::make(hermes_sim::Options options, const std::function<void()> &edit)
{
    status_window_prepare(home, "hermes");
    // The edit works on the global sdr_settings and is saved before the window is built.
    if (edit) {
        edit();
        settings_save("orvex.ini", sdr_settings);
    }
    radio = std::make_unique<LoopbackRadio>(options);
    window = std::make_unique<StatusWindow>();
    window->show();
}

void RadioWindowTest::start_radio()
{
    std::string error;
    ASSERT_TRUE(radio->start(&error)) << error;
}

void RadioWindowTest::power_on_until_running()
{
    window->RunButtonPressed();
    ASSERT_TRUE(wait_until([&] { return window->running(); }, kBoundMs)) << window->status_text().toStdString();
    ASSERT_TRUE(wait_until([&] { return (*radio)->streaming(); }, kBoundMs));
}

void RadioWindowTest::TearDown()
{
    // The run button toggles, so it is pressed only when there is something to stop.
    if (window && (window->running() || window->starting()))
        window->RunButtonPressed();
    window.reset();
    EXPECT_TRUE(DeviceCloser::instance().wait(60000));
    radio.reset();
}
