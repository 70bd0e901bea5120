/*
 * Checks the bladeRF driver against a fake of libbladeRF, so no board is needed. The gain and
 * sample conversions are called directly; the other tests open a device and compare the library
 * calls it makes, recorded as argument text. A channel has two sides, twice its number for receive
 * and the next one for transmit. Failures are set up through the call record or the fake's fields.
 * That state is shared by the tests, so it has to be reset before a test opens its board.
 */
#include "radio/drivers/bladerf.h"

#include "fake_bladerf.h"
#include "tests/support/log_capture.h"

#include <libbladeRF.h>

#include <gtest/gtest.h>

#include <limits>

using Strings = std::vector<std::string>;

namespace {

TEST(BladerfGain, BoardGainIsTheWholeDecibelsLessSixteen)
{
    EXPECT_EQ(bladerf_board_gain(30), 14);
    // The fraction is dropped before the 16 is taken off: 10.9 becomes 10, then -6. Truncating
    // 10.9 - 16 = -5.1 afterwards would give -5.
    EXPECT_EQ(bladerf_board_gain(10.9), -6);
    EXPECT_EQ(bladerf_board_gain(0), -16);
    EXPECT_EQ(bladerf_board_gain(66.5), 50);
}

TEST(BladerfConversion, ReceivedValuesAtTheExtremes)
{
    // The divisor is 2048, so the positive end stops at 2047/2048 while the negative end reaches
    // -1. Both are exact in a float, which allows the plain comparison.
    EXPECT_EQ(bladerf_q11_to_sample(2047), 0.99951171875f);
    EXPECT_EQ(bladerf_q11_to_sample(-2048), -1.0f);
    EXPECT_EQ(bladerf_q11_to_sample(0), 0.0f);
}

TEST(BladerfConversion, SentValuesSaturateAtTwelveBits)
{
    EXPECT_EQ(bladerf_sample_to_q11(0.5f), 1024);
    EXPECT_EQ(bladerf_sample_to_q11(-0.25f), -512);
    // 1.0 scales to 2048, one more than twelve signed bits hold, so full scale is clamped to 2047.
    EXPECT_EQ(bladerf_sample_to_q11(1.0f), 2047);
    EXPECT_EQ(bladerf_sample_to_q11(-1.0f), -2048);
    EXPECT_EQ(bladerf_sample_to_q11(20.0f), 2047);
    EXPECT_EQ(bladerf_sample_to_q11(-20.0f), -2048);
    // A clamp built on comparisons lets a NaN through, and converting it to an integer is
    // undefined, so it needs its own answer.
    EXPECT_EQ(bladerf_sample_to_q11(std::numeric_limits<float>::quiet_NaN()), 0);
}

class BladerfDriver : public testing::Test {
protected:
    void SetUp() override
    {
        fake_bladerf_reset();
        SdrioOpened opened = open_bladerf_device(0, "");
        ASSERT_EQ(opened.status, 0);
        radio = std::move(opened.device);
        // Drops the calls of the open itself, so the tests can compare complete argument lists.
        calls.reset();
    }
    void TearDown() override
    {
        // Null when the open failed or the test has released the device. After a test's own close,
        // this one answers -1, which is ignored.
        if (radio)
            radio->close();
    }
    FakeCalls &calls = fake_bladerf_calls();
    LogCapture log;
    std::unique_ptr<SdrioDevice> radio;
};

TEST_F(BladerfDriver, ChannelOneUsesSidesTwoAndThree)
{
    EXPECT_EQ(radio->set_rx_gain(1, 30), 0);
    EXPECT_EQ(radio->set_tx_gain(1, 10.9), 0);
    EXPECT_EQ(calls.args_of("bladerf_set_gain"), (Strings{"2 14", "3 -6"}));
    EXPECT_TRUE(log.has_line("Actual Rx Gain: 14dB, status=0"));
    EXPECT_EQ(radio->set_rx_agc(1, 1), 0);
    EXPECT_EQ(radio->set_rx_agc(1, 0), 0);
    EXPECT_EQ(calls.args_of("bladerf_set_gain_mode"), (Strings{"2 default", "2 manual"}));
    EXPECT_EQ(radio->set_tx_antenna(1, "TX2"), 0);
    EXPECT_EQ(calls.args_of("bladerf_set_rf_port"), Strings{"3 TX2"});
}

TEST_F(BladerfDriver, FrequencyKeepsSixtyFourBitsAndReturnsTheReadBack)
{
    EXPECT_EQ(radio->set_rx_frequency(0, 5.8e9), 0);
    // 5.8e9 is above 2^32; cut to 32 bits it would arrive as 1505032704.
    EXPECT_EQ(calls.args_of("bladerf_set_frequency"), Strings{"0 5800000000"});
    EXPECT_TRUE(log.has_line("Actual Rx frequency is 5800.0000Mhz, status=0"));
    // The status returned is that of the read-back, so a refused set alone still answers 0.
    calls.fail("bladerf_set_frequency", BLADERF_ERR_INVAL);
    EXPECT_EQ(radio->set_tx_frequency(0, 7e6), 0);
    calls.fail("bladerf_get_frequency", BLADERF_ERR_IO);
    EXPECT_EQ(radio->set_tx_frequency(0, 7e6), BLADERF_ERR_IO);
}

TEST_F(BladerfDriver, NegativeRequestsNeverWrapIntoUnsignedValues)
{
    // Converting a negative double to an unsigned integer is undefined in C++, so the request has
    // to become 0 first.
    EXPECT_EQ(radio->set_rx_sample_rate(0, -1), 0);
    EXPECT_EQ(radio->set_rx_bandwidth(0, -5), 0);
    EXPECT_EQ(calls.args_of("bladerf_set_sample_rate"), Strings{"0 0"});
    EXPECT_EQ(calls.args_of("bladerf_set_bandwidth"), Strings{"0 0"});
}

TEST_F(BladerfDriver, StreamStartConfiguresTheSyncInterfaceAndEnablesTheSide)
{
    EXPECT_EQ(radio->start_rx_stream(0, 262144), 0);
    EXPECT_EQ(radio->start_tx_stream(1, 262144), 0);
    // After layout and format come 32 buffers, the samples in each, 16 transfers and a timeout of
    // 100 ms.
    EXPECT_EQ(calls.args_of("bladerf_sync_config"),
              (Strings{"rx_x1 sc16q11 32 262144 16 100", "tx_x1 sc16q11 32 262144 16 100"}));
    EXPECT_EQ(calls.args_of("bladerf_enable_module"), (Strings{"0 on", "3 on"}));
    EXPECT_EQ(radio->stop_rx_stream(0), 0);
    // Still the two calls from the starts: stopping the receive stream does not switch the side
    // off, closing does.
    EXPECT_EQ(calls.args_of("bladerf_enable_module").size(), 2u);
}

TEST_F(BladerfDriver, ReadConvertsTheReceivedValues)
{
    ASSERT_EQ(radio->start_rx_stream(0, 8192), 0);
    fake_bladerf().rx_values = {2047, -2048, 1024, -512};
    // Filled with 9 so that the 0 expected in the third sample must have been written by the read.
    std::vector<sdrio_sample> out(1024, {9, 9});
    ASSERT_EQ(radio->read(0, out.data(), 1024), 0);
    EXPECT_EQ(calls.args_of("bladerf_sync_rx"), Strings{"1024 100 now"});
    EXPECT_EQ(out[0].i, 0.99951171875f);
    EXPECT_EQ(out[0].q, -1.0f);
    EXPECT_EQ(out[1].i, 0.5f);
    EXPECT_EQ(out[1].q, -0.25f);
    EXPECT_EQ(out[2].i, 0.0f);
}

TEST_F(BladerfDriver, ReadsAboveTheBufferAreRefusedUnlessTheStreamDeclaredThem)
{
    ASSERT_EQ(radio->start_rx_stream(0, 4096), 0);
    std::vector<sdrio_sample> out(20000);
    // The refusal comes before the library is called, whatever room the caller's buffer has.
    EXPECT_EQ(radio->read(0, out.data(), kBladerfBufferSamples + 1), -1);
    EXPECT_FALSE(calls.called("bladerf_sync_rx"));
    ASSERT_EQ(radio->start_rx_stream(0, 262144), 0);
    EXPECT_EQ(radio->read(0, out.data(), 20000), 0);
    EXPECT_EQ(calls.args_of("bladerf_sync_rx"), Strings{"20000 100 now"});
}

TEST_F(BladerfDriver, TimedOutOrVanishedBoardLeavesTheBufferUntouched)
{
    ASSERT_EQ(radio->start_rx_stream(0, 8192), 0);
    std::vector<sdrio_sample> out(256, {9, 9});
    calls.fail("bladerf_sync_rx", BLADERF_ERR_TIMEOUT);
    EXPECT_EQ(radio->read(0, out.data(), 256), BLADERF_ERR_TIMEOUT);
    EXPECT_TRUE(log.has_line("Rx IQ Data receive failed, error=Operation timed out"));
    calls.fail("bladerf_sync_rx", BLADERF_ERR_NODEV);
    EXPECT_EQ(radio->read(0, out.data(), 256), BLADERF_ERR_NODEV);
    EXPECT_EQ(out[0].i, 9.0f);
    EXPECT_EQ(out[255].q, 9.0f);
}

TEST_F(BladerfDriver, OverrunIsLoggedButNoFailure)
{
    ASSERT_EQ(radio->start_rx_stream(0, 8192), 0);
    fake_bladerf().overrun = true;
    std::vector<sdrio_sample> out(100);
    EXPECT_EQ(radio->read(0, out.data(), 100), 0);
    EXPECT_TRUE(log.has_line("Rx IQ Data receive overrun, actual=100"));
}

TEST_F(BladerfDriver, WriteSendsSaturatedValues)
{
    ASSERT_EQ(radio->start_tx_stream(0, 8192), 0);
    // The second sample scales to 6144 and -6144 and is clamped. The library is given the count in
    // samples, 2, not the four values.
    sdrio_sample samples[2] = {{0.5f, -0.25f}, {3.0f, -3.0f}};
    EXPECT_EQ(radio->write(0, samples, 2), 0);
    EXPECT_EQ(fake_bladerf().sent, (std::vector<int16_t>{1024, -512, 2047, -2048}));
    EXPECT_EQ(calls.args_of("bladerf_sync_tx"), Strings{"2 100 now"});
}

TEST_F(BladerfDriver, CloseDisablesBothSidesOfTheChannel)
{
    EXPECT_EQ(radio->close(), 0);
    EXPECT_EQ(calls.args_of("bladerf_enable_module"), (Strings{"0 off", "1 off"}));
    EXPECT_TRUE(calls.called("bladerf_close"));
    EXPECT_TRUE(log.has_line("BladeRF closed"));
}

TEST(BladerfWithoutBoard, FailedOpenLogsTheLibraryErrorAndMakesNoDevice)
{
    // No fixture here, since its SetUp requires a successful open. The reset comes first because
    // it brings the board back.
    fake_bladerf_reset();
    fake_bladerf().present = false;
    LogCapture log;
    const SdrioOpened opened = open_bladerf_device(0, "");
    EXPECT_EQ(opened.status, BLADERF_ERR_NODEV);
    EXPECT_EQ(opened.device, nullptr);
    EXPECT_TRUE(log.has_line("BladeRF open failed: No device(s) available"));
}

TEST_F(BladerfDriver, AfterCloseEveryCallAnswersMinusOne)
{
    EXPECT_EQ(radio->close(), 0);
    fake_bladerf_calls().reset();
    sdrio_sample sample{};
    EXPECT_EQ(radio->set_rx_sample_rate(0, 1e6), -1);
    EXPECT_EQ(radio->set_rx_bandwidth(0, 1e6), -1);
    EXPECT_EQ(radio->set_rx_gain(0, 20), -1);
    EXPECT_EQ(radio->set_rx_agc(0, 1), -1);
    EXPECT_EQ(radio->set_rx_frequency(0, 7e6), -1);
    EXPECT_EQ(radio->set_rx_antenna(0, "RX1"), -1);
    EXPECT_EQ(radio->set_tx_gain(0, 20), -1);
    EXPECT_EQ(radio->start_rx_stream(0, 1024), -1);
    EXPECT_EQ(radio->start_tx_stream(0, 1024), -1);
    EXPECT_EQ(radio->stop_rx_stream(0), -1);
    EXPECT_EQ(radio->read(0, &sample, 1), -1);
    EXPECT_EQ(radio->write(0, &sample, 1), -1);
    EXPECT_EQ(radio->close(), -1);
    // Destroyed before the check, so the empty record also covers the destructor of a closed
    // device.
    radio.reset();
    EXPECT_TRUE(fake_bladerf_calls().calls().empty());
}

}  // namespace
