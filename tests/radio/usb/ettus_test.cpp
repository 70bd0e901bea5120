/*
 * Runs the Ettus driver against a fake UHD library and checks what it returns, what it logs and
 * which library calls it makes, compared as argument text. The fixture resets the fake and opens a
 * new radio for each test, so records and scripted failures do not leak between tests. That open
 * is itself recorded, so a test that needs an exact list asks for one function's calls or clears
 * the record first. Streaming tests also steer how the fake delivers samples, and one runs a read
 * and a stop on separate threads.
 */
#include "radio/drivers/ettus.h"

#include "fake_uhd.h"
#include "tests/support/log_capture.h"

#include <uhd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <limits>
#include <thread>

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

namespace {

class EttusDriver : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the open: a reset after it would wipe the open's own calls, which the
        // first test checks.
        fake_uhd_reset();
        SdrioOpened opened = open_ettus_device(0, "type=b200");
        ASSERT_EQ(opened.status, 0);
        radio = std::move(opened.device);
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp failed, and then radio is null; a test
        // may also have destroyed it. The result of the close is not checked, since a test may
        // have closed the radio already.
        if (radio)
            radio->close();
    }
    FakeCalls &calls = fake_uhd_calls();
    // Built with the fixture, before SetUp, so it also catches the lines logged by the open. Being
    // declared before radio, it is destroyed after it.
    LogCapture log;
    std::unique_ptr<SdrioDevice> radio;
};

TEST_F(EttusDriver, OpenRaisesThePriorityAndMakesTheRadioFromTheArguments)
{
    EXPECT_EQ(calls.args_of("uhd_set_thread_priority"), Strings{"0.5 realtime"});
    EXPECT_EQ(calls.args_of("uhd_usrp_make"), Strings{"type=b200"});
    EXPECT_TRUE(log.has_line("Ettus open status=0"));
}

TEST_F(EttusDriver, GpioConfigurationAndChannelModeDriveTheRelayLines)
{
    EXPECT_EQ(radio->gpio_config(0), 0);
    // The mask 0x300 covers bits 8 and 9. Both become outputs under manual control, and the start
    // value 0x200 sets bit 9 alone, the same value that mode 0 writes below.
    EXPECT_EQ(calls.args_of("uhd_usrp_set_gpio_attr"),
              (Strings{"FP0 DDR 0x300 0x300 0", "FP0 CTRL 0x0 0x300 0", "FP0 OUT 0x200 0x300 0"}));
    // Drops the three configuration calls, so the next list holds the two mode changes alone.
    calls.reset();
    EXPECT_EQ(radio->set_channel_mode(0, 1), 0);
    EXPECT_EQ(radio->set_channel_mode(0, 0), 0);
    EXPECT_EQ(calls.args_of("uhd_usrp_set_gpio_attr"), (Strings{"FP0 OUT 0x100 0x300 0", "FP0 OUT 0x200 0x300 0"}));
    EXPECT_TRUE(log.has_line("Setting to Transmit Mode, status=0"));
    EXPECT_EQ(radio->gpio_write(0, 3), 0);
}

TEST_F(EttusDriver, SettingsLogTheRequestAndTheReadBackAndReturnTheReadBack)
{
    // The read-back differs from the request so the two log lines can be told apart: 2.1e6 prints
    // as 2.10 and 1999999.5 rounds to 2.00.
    fake_uhd().actual["uhd_usrp_set_rx_rate"] = 1999999.5;
    EXPECT_EQ(radio->set_rx_sample_rate(0, 2.1e6), 0);
    EXPECT_TRUE(log.has_line("Setting Rx sample rate: 2.10Mhz, status=0"));
    EXPECT_TRUE(log.has_line("Actual Rx sample rate: 2.00Mhz, status=0"));

    // A failed set shows in the log alone: the read-back after it succeeds, so the method still
    // returns 0.
    calls.fail("uhd_usrp_set_tx_gain", UHD_ERROR_VALUE);
    EXPECT_EQ(radio->set_tx_gain(0, 30), 0);
    EXPECT_TRUE(log.has_line("Setting Tx Gain: 30.00dB, status=43"));

    // Here the read-back is what fails, and its status becomes the result.
    calls.fail("uhd_usrp_get_rx_bandwidth", UHD_ERROR_RUNTIME);
    EXPECT_EQ(radio->set_rx_bandwidth(0, 1e6), UHD_ERROR_RUNTIME);
}

TEST_F(EttusDriver, GainCoversAllStagesAndTuningIsAutomatic)
{
    EXPECT_EQ(radio->set_rx_gain(1, 40), 0);
    EXPECT_EQ(calls.args_of("uhd_usrp_set_rx_gain"), Strings{"40.0 1"});
    EXPECT_EQ(radio->set_rx_frequency(0, 14.2e6), 0);
    EXPECT_EQ(calls.args_of("uhd_usrp_set_rx_freq"), Strings{"14200000.0 0"});
    EXPECT_TRUE(log.has_line("Actual Rx frequency is 14.2000Mhz, status=0"));
}

TEST_F(EttusDriver, UnknownAntennaReturnsUhdsError)
{
    EXPECT_EQ(radio->set_rx_antenna(0, "RX2"), 0);
    EXPECT_EQ(radio->set_rx_antenna(0, "J7"), UHD_ERROR_LOOKUP);
}

TEST_F(EttusDriver, ReadIssuesOneCommandForTheCountThenReceives)
{
    ASSERT_EQ(radio->start_rx_stream(1, 262144), 0);
    EXPECT_EQ(calls.args_of("uhd_usrp_get_rx_stream"), Strings{"fc32 sc16 1 1"});
    // The command issued by the start carries 2040, not the 262144 passed to it; the read below
    // issues another with its own count.
    EXPECT_EQ(calls.args_of("uhd_rx_streamer_issue_stream_cmd"), Strings{"a 2040 now"});
    calls.reset();
    std::vector<sdrio_sample> out(2048);
    ASSERT_EQ(radio->read(1, out.data(), 2048), 0);
    EXPECT_EQ(calls.args_of("uhd_rx_streamer_issue_stream_cmd"), Strings{"m 2048 now"});
    EXPECT_EQ(calls.args_of("uhd_rx_streamer_recv"), Strings{"2048 3.0 many"});
    // Checks the last of the 2048 samples, so a buffer filled only in part would fail.
    EXPECT_EQ(out[2047].i, 2047.0f);
    EXPECT_EQ(out[2047].q, -2047.0f);
    EXPECT_EQ(radio->stop_rx_stream(1), 0);
    // The record still holds the read's command, so only the last entry belongs to the stop.
    EXPECT_EQ(calls.args_of("uhd_rx_streamer_issue_stream_cmd").back(), "o 0 later");
    EXPECT_EQ(radio->read(1, out.data(), 2048), -1);
}

TEST_F(EttusDriver, ReadThatTimesOutFails)
{
    ASSERT_EQ(radio->start_rx_stream(0, 4096), 0);
    fake_uhd().delivery = FakeUhd::Delivery::Timeout;
    std::vector<sdrio_sample> out(1024);
    EXPECT_EQ(radio->read(0, out.data(), 1024), -1);
    // The log carries the receive's error code 1, while the caller gets the driver's general -1.
    EXPECT_TRUE(log.has_line("Rx IQ Data receive failed, error=1"));
}

TEST_F(EttusDriver, StopWaitsForAReadInProgress)
{
    ASSERT_EQ(radio->start_rx_stream(0, 4096), 0);
    fake_uhd().delivery = FakeUhd::Delivery::Blocked;
    std::vector<sdrio_sample> out(1024);
    auto read = std::async(std::launch::async, [&] { return radio->read(0, out.data(), 1024); });
    // The stop must not start until the read is inside the library; otherwise it could win the
    // race and the overlap would not be tested.
    while (!fake_uhd().in_receive)
        std::this_thread::yield();
    auto stop = std::async(std::launch::async, [this] { return radio->stop_rx_stream(0); });
    // A stop still pending after 50 ms is waiting for the read. This is EXPECT and not ASSERT
    // because leaving the test here would skip the release below, and the destructor of a
    // std::async future waits for its task.
    EXPECT_EQ(stop.wait_for(50ms), std::future_status::timeout);
    fake_uhd().release = true;
    EXPECT_EQ(read.get(), -1);
    EXPECT_EQ(stop.get(), 0);
    EXPECT_FALSE(fake_uhd().freed_during_receive);
}

TEST_F(EttusDriver, TransmitSaturatesAndSendsWithStartOfBurst)
{
    ASSERT_EQ(radio->start_tx_stream(0, 4096), 0);
    // In the order of uhd_tx_metadata_make: no time spec, 0 whole seconds, a fraction of 0.1,
    // start of burst set, end of burst clear.
    EXPECT_EQ(calls.args_of("uhd_tx_metadata_make"), Strings{"0 0 0.1 1 0"});
    EXPECT_EQ(calls.args_of("uhd_usrp_get_tx_stream"), Strings{"fc32 sc16 0 1"});
    sdrio_sample samples[2] = {{2.0f, -2.0f}, {0.25f, std::numeric_limits<float>::quiet_NaN()}};
    EXPECT_EQ(radio->write(0, samples, 2), 0);
    // 2.0 and -2.0 are clamped to 1.0 and -1.0, 0.25 passes unchanged and NaN is sent as 0.
    EXPECT_EQ(fake_uhd().sent, (std::vector<float>{1.0f, -1.0f, 0.25f, 0.0f}));
    EXPECT_EQ(calls.args_of("uhd_tx_streamer_send"), Strings{"2 0.1"});
}

// Does not use the fixture, whose SetUp requires an open that succeeds.
TEST(EttusWithoutRadio, FailedOpenLogsUhdsErrorAndMakesNoDevice)
{
    fake_uhd_reset();
    fake_uhd().present = false;
    LogCapture log;
    const SdrioOpened opened = open_ettus_device(0, "type=b200");
    EXPECT_EQ(opened.status, UHD_ERROR_KEY);
    EXPECT_EQ(opened.device, nullptr);
    EXPECT_TRUE(log.has_line("Ettus open failed: No devices found for ----->"));
}

TEST_F(EttusDriver, AfterCloseEveryCallAnswersMinusOne)
{
    EXPECT_EQ(radio->close(), 0);
    // The close makes library calls of its own; clearing them lets the final check cover only what
    // comes after it.
    fake_uhd_calls().reset();
    sdrio_sample sample{};
    EXPECT_EQ(radio->gpio_config(0), -1);
    EXPECT_EQ(radio->set_channel_mode(0, 1), -1);
    EXPECT_EQ(radio->set_rx_sample_rate(0, 1e6), -1);
    EXPECT_EQ(radio->set_rx_gain(0, 10), -1);
    EXPECT_EQ(radio->set_rx_agc(0, 1), -1);
    EXPECT_EQ(radio->set_tx_frequency(0, 7e6), -1);
    EXPECT_EQ(radio->set_tx_antenna(0, "TX/RX"), -1);
    EXPECT_EQ(radio->start_rx_stream(0, 1024), -1);
    EXPECT_EQ(radio->start_tx_stream(0, 1024), -1);
    EXPECT_EQ(radio->stop_rx_stream(0), -1);
    EXPECT_EQ(radio->read(0, &sample, 1), -1);
    EXPECT_EQ(radio->write(0, &sample, 1), -1);
    EXPECT_EQ(radio->close(), -1);
    // The destructor must not release again what the close released, so the record has to stay
    // empty past this point too.
    radio.reset();
    EXPECT_TRUE(fake_uhd_calls().calls().empty());
}

TEST_F(EttusDriver, ChannelOutsideTheRadioIsRefused)
{
    calls.reset();
    EXPECT_FALSE(radio->serves(-1));
    EXPECT_TRUE(radio->serves(1));
    EXPECT_FALSE(radio->serves(2));
    EXPECT_EQ(radio->set_rx_frequency(-1, 7e6), -1);
    EXPECT_EQ(radio->set_rx_gain(2, 7), -1);
    // The refusals come from the driver itself: nothing reached the library for channel -1 or 2.
    EXPECT_TRUE(fake_uhd_calls().calls().empty());
}

}  // namespace
