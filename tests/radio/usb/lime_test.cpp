/*
 * Runs the Lime driver against a fake of the board library that keeps the arguments of its calls
 * as strings under the function's name. A test sets a rate, starts a stream, reads or writes, and
 * then compares the return value, the recorded strings and the captured log lines. The fake is one
 * shared object, so it is reset before a device is opened, and tests clear its call list where
 * calls made during the open would mix with their own. A stream has to be started before samples
 * can move, and its buffer is sized by the rate in force at that moment.
 */
#include "radio/drivers/lime.h"

#include "fake_lime.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <thread>

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

namespace {

struct RateCase {
    double rate;
    double board_rate;
    int decimation;
    size_t oversampling;
};

void PrintTo(const RateCase &c, std::ostream *os)
{
    *os << static_cast<long long>(c.rate) << "Hz";
}

class LimeRxRate : public testing::TestWithParam<RateCase> {};

// The fixture has the same name as the driver's result type, so the leading :: is needed to reach
// the driver's type inside the test body.
TEST_P(LimeRxRate, BoardRateDecimationAndOversampling)
{
    const ::LimeRxRate chosen = lime_rx_rate(GetParam().rate);
    EXPECT_EQ(chosen.board_rate, GetParam().board_rate);
    EXPECT_EQ(chosen.decimation, GetParam().decimation);
    EXPECT_EQ(lime_oversampling(GetParam().rate), GetParam().oversampling);
}

// Below 2 MHz the board stays at 1536000 and the decimation is the quotient cut to a whole number:
// 1536000 / 200000 = 7.68 gives 7, and 1536000 / 1000000 gives 1. From 2 MHz up the board runs at
// the requested rate. The oversampling falls as the rate rises, with rate times factor at 80 MHz
// in the 5, 10 and 20 MHz rows, and is 0 at 40 MHz.
INSTANTIATE_TEST_SUITE_P(Table, LimeRxRate,
                         testing::Values(RateCase{48000, 1536000, 32, 32}, RateCase{192000, 1536000, 8, 32},
                                         RateCase{200000, 1536000, 7, 32}, RateCase{384000, 1536000, 4, 32},
                                         RateCase{768000, 1536000, 2, 32}, RateCase{1000000, 1536000, 1, 32},
                                         RateCase{2e6, 2e6, 1, 32}, RateCase{5e6, 5e6, 1, 16},
                                         RateCase{10e6, 10e6, 1, 8}, RateCase{20e6, 20e6, 1, 4},
                                         RateCase{40e6, 40e6, 1, 0}));

// Names are matched with their case, and a name that is not matched, or a null pointer, gives port
// 0.
TEST(LimeAntenna, PortsByExactName)
{
    EXPECT_EQ(lime_rx_antenna_port("NONE"), 0u);
    EXPECT_EQ(lime_rx_antenna_port("LNAH"), 1u);
    EXPECT_EQ(lime_rx_antenna_port("LNAL"), 2u);
    EXPECT_EQ(lime_rx_antenna_port("LNAW"), 3u);
    EXPECT_EQ(lime_rx_antenna_port("lnaw"), 0u);
    EXPECT_EQ(lime_rx_antenna_port(nullptr), 0u);
    EXPECT_EQ(lime_tx_antenna_port("None"), 0u);
    EXPECT_EQ(lime_tx_antenna_port("BAND-1"), 1u);
    EXPECT_EQ(lime_tx_antenna_port("BAND-2"), 2u);
    EXPECT_EQ(lime_tx_antenna_port("band-2"), 0u);
}

class LimeDriver : public testing::Test {
protected:
    void SetUp() override
    {
        // Boards, failures and calls left by an earlier test would otherwise act on this open.
        fake_lime_reset();
        SdrioOpened opened = open_lime_device(0, "");
        ASSERT_EQ(opened.status, 0);
        radio = std::move(opened.device);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed, and a test may have reset the pointer itself, so
        // it can be null here.
        if (radio)
            radio->close();
    }
    // Declared before the radio, so it is already capturing when SetUp opens the board and is
    // destroyed after the radio.
    LogCapture log;
    std::unique_ptr<SdrioDevice> radio;
};

// The calls checked here were all made by the open in SetUp. The device list is asked for twice,
// first for the count and then for the entries.
TEST_F(LimeDriver, OpenSetsFixedGainsFanAndEnablesTheChannel)
{
    const FakeCalls &calls = fake_lime_calls();
    EXPECT_EQ(calls.args_of("LMS_GetDeviceList"), (Strings{"count", "list"}));
    EXPECT_EQ(calls.args_of("LMS_Open"), Strings{"fake-0"});
    EXPECT_EQ(calls.args_of("LMS_EnableChannel"), (Strings{"rx 0 on", "tx 0 on"}));
    EXPECT_EQ(calls.args_of("LMS_WriteFPGAReg"), (Strings{"204 1", "205 1"}));
    EXPECT_EQ(calls.args_of("LMS_WriteParam"), (Strings{"G_LNA_RFE 15", "G_PGA_RBB 11", "G_TIA_RFE 3"}));
    EXPECT_TRUE(log.has_line("Found 1 Lime SDR devices"));
    EXPECT_TRUE(log.has_line("Lime Open status=0"));
}

// At 192000 the decimation is 1536000 / 192000 = 8, so 1024 output samples need 8192 from the
// board. The fake delivers a ramp, i counting up and q counting down, so output k must hold board
// sample 8k: out[3] is 24 and -24.
TEST_F(LimeDriver, DecimatedReadKeepsEveryNthSample)
{
    ASSERT_EQ(radio->set_rx_sample_rate(0, 192000), 0);
    EXPECT_EQ(fake_lime_calls().args_of("LMS_SetSampleRateDir"), Strings{"rx 1536000.0 32"});
    ASSERT_EQ(radio->start_rx_stream(0, 1024), 0);
    std::vector<sdrio_sample> out(1024);
    ASSERT_EQ(radio->read(0, out.data(), 1024), 0);
    EXPECT_EQ(fake_lime_calls().args_of("LMS_RecvStream"), Strings{"8192 100"});
    for (int k = 0; k < 1024; ++k) {
        ASSERT_EQ(out[k].i, 8.0f * k) << k;
        ASSERT_EQ(out[k].q, -8.0f * k) << k;
    }
}

// Starting at 192000 for 1024 samples makes room for 1024 * 8 = 8192 board samples. A read of 1025
// would need 8200, so it is refused before the library is called.
TEST_F(LimeDriver, ReadBeyondTheDecimationBufferIsRefused)
{
    ASSERT_EQ(radio->set_rx_sample_rate(0, 192000), 0);
    ASSERT_EQ(radio->start_rx_stream(0, 1024), 0);
    std::vector<sdrio_sample> out(2048);
    EXPECT_EQ(radio->read(0, out.data(), 1025), -1);
    EXPECT_FALSE(fake_lime_calls().called("LMS_RecvStream"));
    // A lower rate set after the start needs a larger buffer than the stream has.
    ASSERT_EQ(radio->set_rx_sample_rate(0, 48000), 0);
    // At 48000 the decimation is 32, so the same 1024 samples now need 32768 board samples against
    // the 8192 reserved at the start.
    EXPECT_EQ(radio->read(0, out.data(), 1024), -1);
}

TEST_F(LimeDriver, ReadBeforeTheStreamStartedFails)
{
    sdrio_sample sample{};
    EXPECT_EQ(radio->read(0, &sample, 1), -1);
    EXPECT_EQ(radio->write(0, &sample, 1), -1);
}

// At 2 MHz the decimation is 1, so board samples and output samples are the same count. Half a
// delivery still answers 0 and leaves its trace in the log, while a delivery that stalls turns
// into -1.
TEST_F(LimeDriver, ShortReadIsLoggedAndStalledReadFails)
{
    ASSERT_EQ(radio->set_rx_sample_rate(0, 2e6), 0);
    ASSERT_EQ(radio->start_rx_stream(0, 1024), 0);
    std::vector<sdrio_sample> out(1024);
    fake_lime().delivery = FakeLime::Delivery::Half;
    EXPECT_EQ(radio->read(0, out.data(), 1024), 0);
    EXPECT_TRUE(log.has_line("Lime read returned 512 samples when requesting 1024 samples"));
    fake_lime().delivery = FakeLime::Delivery::Stalled;
    EXPECT_EQ(radio->read(0, out.data(), 1024), -1);
}

// Stopping destroys the library's stream, so it must not happen while a read on another thread is
// still inside the receive call. The fake notes a destroy that comes too early.
TEST_F(LimeDriver, StopWaitsForTheReadThatUsesTheStream)
{
    ASSERT_EQ(radio->set_rx_sample_rate(0, 2e6), 0);
    ASSERT_EQ(radio->start_rx_stream(0, 1024), 0);
    fake_lime().delivery = FakeLime::Delivery::Stalled;
    std::vector<sdrio_sample> out(1024);
    auto read = std::async(std::launch::async, [&] { return radio->read(0, out.data(), 1024); });
    // Without this wait the stop could run before the read has reached the library, and the test
    // would pass without the overlap it is about.
    while (!fake_lime().in_receive)
        std::this_thread::yield();
    EXPECT_EQ(radio->stop_rx_stream(0), 0);
    EXPECT_FALSE(fake_lime().destroyed_during_receive);
    EXPECT_EQ(read.get(), -1);
    // With the stream gone, a new read fails just as it does before the first start.
    EXPECT_EQ(radio->read(0, out.data(), 1024), -1);
}

// For 7.1 MHz the LO stays at 10 MHz and the NCO covers the difference, 10000000 - 7100000 =
// 2900000. At 14.2 and 21.2 MHz the LO is tuned directly. The NCO is switched off by the first of
// these and not again by the second, so the driver has to remember its state.
TEST_F(LimeDriver, LowFrequenciesUseTheNcoAndHighOnesSwitchItOffOnce)
{
    FakeCalls &calls = fake_lime_calls();
    calls.reset();
    ASSERT_EQ(radio->set_rx_frequency(0, 7.1e6), 0);
    EXPECT_EQ(calls.args_of("LMS_SetLOFrequency"), Strings{"rx 0 10000000.0"});
    EXPECT_EQ(calls.args_of("LMS_SetNCOFrequency"), Strings{"rx 0 2900000.0 0.0"});
    EXPECT_EQ(calls.args_of("LMS_SetNCOIndex"), Strings{"rx 0 0 up"});
    calls.reset();
    ASSERT_EQ(radio->set_rx_frequency(0, 14.2e6), 0);
    ASSERT_EQ(radio->set_rx_frequency(0, 21.2e6), 0);
    EXPECT_EQ(calls.args_of("LMS_SetLOFrequency"), (Strings{"rx 0 14200000.0", "rx 0 21200000.0"}));
    EXPECT_EQ(calls.args_of("LMS_SetNCOIndex"), Strings{"rx 0 -1 down"});
}

// A failed LO step does not cut the tuning short: the NCO steps still run, and the LO's error is
// what the caller gets, even when the later steps succeed.
TEST_F(LimeDriver, TuningReturnsTheFirstFailingStep)
{
    fake_lime_calls().fail("LMS_SetLOFrequency", -1);
    EXPECT_EQ(radio->set_tx_frequency(0, 3.5e6), -1);
    EXPECT_TRUE(fake_lime_calls().called("LMS_SetNCOIndex"));
    // The NCO is on now: switching it off succeeds, the LO failure still counts.
    EXPECT_EQ(radio->set_tx_frequency(0, 14e6), -1);
    EXPECT_TRUE(log.has_line("Error: fake error"));
}

// The library takes the gain as an unsigned number, so -5 has to become 0 before the call or it
// would turn into a huge value. Fractions are cut off, not rounded: 30.7 is sent as 30.
TEST_F(LimeDriver, NegativeGainNeverWrapsAndGainIsWholeDecibels)
{
    EXPECT_EQ(radio->set_rx_gain(0, -5), 0);
    EXPECT_EQ(radio->set_tx_gain(0, 30.7), 0);
    EXPECT_EQ(fake_lime_calls().args_of("LMS_SetGaindB"), (Strings{"rx 0 0", "tx 0 30"}));
}

// The decimation divides by the rate, so zero must be turned away first, and a negative rate is
// refused the same way. The list is cleared to leave out any rate call the open made.
TEST_F(LimeDriver, RateOfZeroIsRefusedBeforeTheDecimationIsComputed)
{
    fake_lime_calls().reset();
    EXPECT_EQ(radio->set_rx_sample_rate(0, 0), -1);
    EXPECT_EQ(radio->set_tx_sample_rate(0, -48000), -1);
    EXPECT_FALSE(fake_lime_calls().called("LMS_SetSampleRateDir"));
}

// Values beyond full scale are limited to 1 or -1, and a NaN is sent as 0. The count given to the
// library is in I/Q pairs, so three samples make six floats but a count of 3. Unlike a read at
// 192000, the write does not multiply the count.
TEST_F(LimeDriver, TransmitSaturatesAtFullScale)
{
    ASSERT_EQ(radio->set_tx_sample_rate(0, 192000), 0);
    ASSERT_EQ(radio->start_tx_stream(0, 1024), 0);
    sdrio_sample samples[3] = {{2.0f, -3.0f}, {0.5f, std::numeric_limits<float>::quiet_NaN()}, {-1.0f, 1.0f}};
    EXPECT_EQ(radio->write(0, samples, 3), 0);
    EXPECT_EQ(fake_lime().sent, (std::vector<float>{1.0f, -1.0f, 0.5f, 0.0f, -1.0f, 1.0f}));
    EXPECT_EQ(fake_lime_calls().args_of("LMS_SendStream"), Strings{"3 1000"});
}

TEST_F(LimeDriver, GpioDirectionAndTemperature)
{
    EXPECT_EQ(radio->gpio_config(0), 0);
    EXPECT_EQ(fake_lime_calls().args_of("LMS_GPIODirWrite"), Strings{"15 1"});
    EXPECT_EQ(radio->gpio_write(0, 5), 0);
    EXPECT_EQ(fake_lime_calls().args_of("LMS_GPIOWrite"), Strings{"5 1"});
    double temperature = 0;
    EXPECT_EQ(radio->get_temperature(0, &temperature), 0);
    EXPECT_EQ(temperature, 41.5);
}

// Three boards are present and index 0 opens the first. No fixture closes this device, so the test
// does it itself.
TEST(LimeOpen, ListIsSizedFromTheLibraryCount)
{
    fake_lime_reset();
    fake_lime().boards = 3;
    SdrioOpened opened = open_lime_device(0, "");
    ASSERT_EQ(opened.status, 0);
    EXPECT_EQ(fake_lime_calls().args_of("LMS_Open"), Strings{"fake-0"});
    EXPECT_EQ(opened.device->close(), 0);
}

// With an empty list the open ends before LMS_Open is called, and an index past the end, here 5,
// fails in the same way.
TEST(LimeOpen, NoBoardFailsCleanly)
{
    fake_lime_reset();
    fake_lime().boards = 0;
    LogCapture log;
    const SdrioOpened opened = open_lime_device(0, "");
    EXPECT_EQ(opened.status, -1);
    EXPECT_EQ(opened.device, nullptr);
    EXPECT_FALSE(fake_lime_calls().called("LMS_Open"));
    EXPECT_TRUE(log.has_line("LMS_Open error: fake error"));
    EXPECT_EQ(open_lime_device(5, "").status, -1);
}

// A closed device must not pass anything to the library. The two gpio calls still answer 0 where
// the others answer -1, and the empty call list at the end covers them as well.
TEST_F(LimeDriver, AfterCloseEveryOperationAnswersMinusOne)
{
    EXPECT_EQ(radio->close(), 0);
    fake_lime_calls().reset();
    sdrio_sample sample{};
    double temperature = 0;
    EXPECT_EQ(radio->set_rx_sample_rate(0, 192000), -1);
    EXPECT_EQ(radio->set_rx_frequency(0, 7e6), -1);
    EXPECT_EQ(radio->set_rx_gain(0, 20), -1);
    EXPECT_EQ(radio->set_rx_agc(0, 1), -1);
    EXPECT_EQ(radio->set_tx_antenna(0, "BAND-1"), -1);
    EXPECT_EQ(radio->start_rx_stream(0, 1024), -1);
    EXPECT_EQ(radio->stop_rx_stream(0), -1);
    EXPECT_EQ(radio->read(0, &sample, 1), -1);
    EXPECT_EQ(radio->write(0, &sample, 1), -1);
    EXPECT_EQ(radio->get_temperature(0, &temperature), -1);
    EXPECT_EQ(radio->gpio_config(0), 0);
    EXPECT_EQ(radio->gpio_write(0, 3), 0);
    EXPECT_EQ(radio->close(), -1);
    // Destroying the device here puts its destructor under the check below: it must not close the
    // board a second time.
    radio.reset();
    EXPECT_TRUE(fake_lime_calls().calls().empty());
}

TEST(LimeOpen, UnreadableTransmitNcoFailsTheOpenWithItsError)
{
    fake_lime_reset();
    // The value -7 differs from the -1 used elsewhere, so finding it in the status shows that the
    // library's own error is passed on.
    fake_lime_calls().fail("LMS_GetNCOFrequency tx", -7);
    const SdrioOpened opened = open_lime_device(0, "");
    EXPECT_EQ(opened.status, -7);
    EXPECT_EQ(opened.device, nullptr);
    // The board the failed open had opened is closed with it.
    EXPECT_TRUE(fake_lime_calls().called("LMS_Close"));
}

}  // namespace
