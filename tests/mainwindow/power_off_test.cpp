// Power-off with a device whose close does not return (a driver waiting on
// its USB device or its own threads): the window goes on at once, power-on
// pressed meanwhile waits for the close without holding the window, and the
// radio opens only once the close has ended.
#include "core/settings.h"
#include "mainwindow/device_closer.h"
#include "mainwindow/main_window.h"
#include "mainwindow/run_control_calls.h"
#include "radio/drivers/demo.h"
#include "radio/sdrio_families.h"
#include "tests/mainwindow/status_window.h"
#include "tests/support/test_home.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

constexpr int kBoundMs = 60000;
// A press or a window close that took this long has stalled; one that waited
// for the held close would never return at all.
constexpr qint64 kStallMs = 10000;

// The demo device, except that its close is held until the test opens it.
struct HeldClose {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;  // the closer is inside the close
    bool open = true;
    int opens_while_held = 0;
    int driver_calls_while_held = 0;  // any other call that reached the driver

    bool inside()
    {
        std::lock_guard lock(mutex);
        return held;
    }
    void set_open(bool value)
    {
        {
            std::lock_guard lock(mutex);
            open = value;
        }
        changed.notify_all();
    }
};

HeldClose gate;

// The demo device whose close is held until the gate opens.
class HeldCloseDevice final : public DemoDevice {
public:
    int set_rx_frequency(int, double) override
    {
        std::lock_guard lock(gate.mutex);
        gate.driver_calls_while_held += gate.held ? 1 : 0;
        return 0;
    }
    int close() override
    {
        std::unique_lock lock(gate.mutex);
        gate.held = true;
        gate.changed.wait(lock, [] { return gate.open; });
        gate.held = false;
        return 0;
    }
};

SdrioOpened open_held_close_device(int, const char *)
{
    {
        std::lock_guard lock(gate.mutex);
        gate.opens_while_held += gate.held ? 1 : 0;
    }
    return sdrio_opened(0, std::make_unique<HeldCloseDevice>());
}

class PowerWindow : public MainWindow {
public:
    bool running() const { return run_state.running; }
};

// Times one press of the power button on the GUI thread.
qint64 press_timed(PowerWindow &window)
{
    QElapsedTimer timer;
    timer.start();
    window.RunButtonPressed();
    return timer.elapsed();
}

class PowerOff : public ::testing::Test {
protected:
    void SetUp() override
    {
        status_window_prepare(home, "demo");
        sdrio_registry().set_factory(SDRIO_DEMO, open_held_close_device);
        gate.set_open(true);
        gate.opens_while_held = 0;
        gate.driver_calls_while_held = 0;
    }
    void TearDown() override
    {
        gate.set_open(true);
        window.reset();
        EXPECT_TRUE(DeviceCloser::instance().wait(60000));
        sdrio_registry().set_factory(SDRIO_DEMO, open_demo_device);
    }

    void make_window()
    {
        window = std::make_unique<PowerWindow>();
        sdr_settings.DeviceChosen = 1;
        sdr_settings.SdrDevice = SDRIO_DEMO;
    }

    ScopedHome home;
    std::unique_ptr<PowerWindow> window;
};

struct PressCase {
    const char *name;
    int presses_while_closing;
    bool runs_after_close;
};

const PressCase kPressCases[] = {
    {"OnePressStartsOnceClosed", 1, true},
    {"SecondPressCallsTheStartOff", 2, false},
};

class PowerOffPresses : public PowerOff, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PowerOffPresses, PowerOffNeverWaitsForTheCloseAndPowerOnFollowsIt)
{
    const PressCase &c = GetParam();
    make_window();
    window->RunButtonPressed();
    ASSERT_TRUE(wait_until([&] { return window->running(); }, kBoundMs));

    gate.set_open(false);
    const qint64 off_ms = press_timed(*window);
    // The SDR thread may take a moment past the window's stop wait; the close
    // then follows when its thread ends.
    ASSERT_TRUE(wait_until([&] { return gate.inside(); }, kBoundMs));
    EXPECT_FALSE(window->running());
    std::printf("power-off with a held close: the GUI thread was held %lld ms\n", static_cast<long long>(off_ms));
    // The close never returns on its own, so any wait on it would never end;
    // the figure is printed, the bound here only catches a gross stall.
    EXPECT_LT(off_ms, kStallMs);

    for (int p = 0; p < c.presses_while_closing; ++p) {
        const qint64 on_ms = press_timed(*window);
        std::printf("power-on during the close: the GUI thread was held %lld ms\n", static_cast<long long>(on_ms));
        EXPECT_LT(on_ms, kStallMs);
        EXPECT_FALSE(window->running());
    }
    EXPECT_TRUE(gate.inside());
    // Nothing reaches a device that is being closed: a retune meanwhile is
    // refused instead.
    EXPECT_EQ(radio_calls_live().sdrio_set_rx_frequency(0, 7.1e6), SDRIO_ERROR);

    bool closed_seen = false;
    QObject::connect(&DeviceCloser::instance(), &DeviceCloser::closed, window.get(), [&] { closed_seen = true; },
                     static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    gate.set_open(true);
    // The window's own handler was connected first, so it has run by the
    // time the test's has.
    ASSERT_TRUE(wait_until([&] { return closed_seen; }, kBoundMs));
    if (c.runs_after_close) {
        EXPECT_TRUE(wait_until([&] { return window->running(); }, kBoundMs));
    }
    EXPECT_EQ(window->running(), c.runs_after_close);
    EXPECT_EQ(gate.opens_while_held, 0);
    EXPECT_EQ(gate.driver_calls_while_held, 0);
    if (window->running()) {
        window->RunButtonPressed();
        EXPECT_TRUE(wait_until([&] { return !window->running(); }, kBoundMs));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PowerOffPresses, ::testing::ValuesIn(kPressCases),
                         [](const ::testing::TestParamInfo<PressCase> &info) { return std::string(info.param.name); });

// Closing the window while a close is held: the window goes at once and the
// close still ends afterwards.
TEST_F(PowerOff, ClosingTheWindowDuringAHeldCloseDoesNotWaitForIt)
{
    make_window();
    window->RunButtonPressed();
    ASSERT_TRUE(wait_until([&] { return window->running(); }, kBoundMs));
    gate.set_open(false);
    QElapsedTimer timer;
    timer.start();
    window.reset();
    const qint64 took = timer.elapsed();
    std::printf("window closed with a held close: %lld ms\n", static_cast<long long>(took));
    EXPECT_LT(took, kStallMs);
    EXPECT_TRUE(wait_until([] { return gate.inside() || !DeviceCloser::instance().pending(); }, kBoundMs));
    gate.set_open(true);
    EXPECT_TRUE(DeviceCloser::instance().wait(60000));
}

}  // namespace
