/*
 * Tests the HackRF driver against a fake libhackrf, first its pure gain and sample conversions,
 * then an opened device through the SdrioDevice interface. The HackrfDriver fixture opens a fresh
 * device for each test; the tests then check the arguments that reached the fake, the log lines
 * and the returned statuses. Streaming tests push bytes in or take them out as the device's
 * transfers would, with a second thread where a read or write has to wait. A double replaces the
 * resampler, so its rates and lifetime can be checked; the last test covers an open that finds no
 * board.
 */
#include "radio/drivers/hackrf.h"

#include "fake_hackrf.h"
#include "tests/support/log_capture.h"
#include "resample_double.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct RxGainCase {
    double gain;
    int amp;
    int lna;
};
struct TxGainCase {
    double gain;
    int amp;
    int txvga;
};

class HackrfRxGainSplit : public testing::TestWithParam<RxGainCase> {};
class HackrfTxGainSplit : public testing::TestWithParam<TxGainCase> {};

void PrintTo(const RxGainCase &c, std::ostream *os)
{
    *os << c.gain << "dB";
}
void PrintTo(const TxGainCase &c, std::ostream *os)
{
    *os << c.gain << "dB";
}

// The VGA stays at 6 in every row, so only the amplifier and the LNA vary with the gain.
TEST_P(HackrfRxGainSplit, AmplifierLnaAndVga)
{
    const HackrfRxGain split = hackrf_rx_gain_split(GetParam().gain);
    EXPECT_EQ(split.amp, GetParam().amp);
    EXPECT_EQ(split.lna, GetParam().lna);
    EXPECT_EQ(split.vga, 6);
}

// The rows fit 0.4 times the gain, less 14 once the amplifier is on, rounded down: 60 gives 24 -
// 14 = 10. The rows 27.9 and 28 pin the switching point, where the LNA drops from 11 to -3. The
// split itself may be negative; the driver limits it later.
INSTANTIATE_TEST_SUITE_P(Table, HackrfRxGainSplit,
                         testing::Values(RxGainCase{20, 0, 8}, RxGainCase{27.9, 0, 11}, RxGainCase{28, 1, -3},
                                         RxGainCase{35, 1, 0}, RxGainCase{60, 1, 10}, RxGainCase{100, 1, 26}));

TEST_P(HackrfTxGainSplit, AmplifierAndTxVga)
{
    const HackrfTxGain split = hackrf_tx_gain_split(GetParam().gain);
    EXPECT_EQ(split.amp, GetParam().amp);
    EXPECT_EQ(split.txvga, GetParam().txvga);
}

// These rows fit 0.47 times the gain, less 14 from 28 dB up, rounded down: 50 gives 23.5 - 14 =
// 9.5, so 9.
INSTANTIATE_TEST_SUITE_P(Table, HackrfTxGainSplit,
                         testing::Values(TxGainCase{20, 0, 9}, TxGainCase{28, 1, -1}, TxGainCase{50, 1, 9},
                                         TxGainCase{100, 1, 33}));

// Dividing by 128 makes the range lopsided: -128 gives exactly -1.0, while 127 gives only 127 /
// 128 = 0.9921875.
TEST(HackrfConversion, ReceivedBytesAtTheExtremes)
{
    EXPECT_EQ(hackrf_byte_to_sample(static_cast<int8_t>(0x80)), -1.0);
    EXPECT_EQ(hackrf_byte_to_sample(0x7F), 0.9921875);
    EXPECT_EQ(hackrf_byte_to_sample(0), 0.0);
}

// Scaling by 128 and cutting toward zero turns ±0.001 (±0.128) into 0. Full scale at 1.0 would be
// 128, which does not fit a signed byte, hence 127. NaN has to be caught and becomes silence.
TEST(HackrfConversion, TransmitBytesTruncateAndSaturate)
{
    EXPECT_EQ(hackrf_sample_to_byte(0.5f), 64);
    EXPECT_EQ(hackrf_sample_to_byte(-0.25f), -32);
    EXPECT_EQ(hackrf_sample_to_byte(0.001f), 0);
    EXPECT_EQ(hackrf_sample_to_byte(-0.001f), 0);
    EXPECT_EQ(hackrf_sample_to_byte(1.0f), 127);
    EXPECT_EQ(hackrf_sample_to_byte(-1.0f), -128);
    EXPECT_EQ(hackrf_sample_to_byte(3.0f), 127);
    EXPECT_EQ(hackrf_sample_to_byte(-3.0f), -128);
    EXPECT_EQ(hackrf_sample_to_byte(std::numeric_limits<float>::quiet_NaN()), 0);
}

class HackrfDriver : public testing::Test {
protected:
    void SetUp() override
    {
        fake_hackrf().reset();
        fake_hackrf_set_present(true);
        SdrioOpened opened = open_hackrf_device(0, "");
        ASSERT_EQ(opened.status, 0);
        radio = std::move(opened.device);
    }
    void TearDown() override
    {
        if (!radio)
            return;
        radio->stop_rx_stream(0);
        radio->close();
    }
    void start_rx(double rate, int max_samples)
    {
        ASSERT_EQ(radio->set_rx_sample_rate(0, rate), 0);
        ASSERT_EQ(radio->start_rx_stream(0, max_samples), 0);
    }
    // Built before SetUp runs, so it also catches the lines logged while opening. Being declared
    // before the radio, it is destroyed after it.
    LogCapture log;
    std::unique_ptr<SdrioDevice> radio;
};

TEST_F(HackrfDriver, OpenLogsTheIdentity)
{
    EXPECT_TRUE(log.has_line("HackRF Board ID: 2"));
    EXPECT_TRUE(log.has_line("HackRF PartID: 12"));
    EXPECT_TRUE(log.has_line("HackRF SerialNo: 3456"));
    EXPECT_TRUE(log.has_line("HackRF Open status=0"));
}

// A gain of 28 splits into amplifier 1, LNA -3 and VGA 6. The library takes unsigned gains, so the
// negative step must be raised to 0 before the call. A refused LNA is only logged: the VGA is
// still set and the result stays 0.
TEST_F(HackrfDriver, RefusedLnaStillSetsVgaAndNegativeStepsNeverWrap)
{
    fake_hackrf().fail("hackrf_set_lna_gain", HACKRF_ERROR_INVALID_PARAM);
    EXPECT_EQ(radio->set_rx_gain(0, 28), 0);
    EXPECT_EQ(fake_hackrf().args_of("hackrf_set_amp_enable"), std::vector<std::string>{"1"});
    EXPECT_EQ(fake_hackrf().args_of("hackrf_set_lna_gain"), std::vector<std::string>{"0"});
    EXPECT_EQ(fake_hackrf().args_of("hackrf_set_vga_gain"), std::vector<std::string>{"6"});
    EXPECT_TRUE(log.has_line("Setting Rx (LNA:0dB) failed HACKRF_ERROR_FAKE"));

    EXPECT_EQ(radio->set_tx_gain(0, 28), 0);
    EXPECT_EQ(fake_hackrf().args_of("hackrf_set_txvga_gain"), std::vector<std::string>{"0"});
}

// Both frequencies exceed 32 bits. Cut to that width, the second one, 2^32 + 7, would arrive as 7.
TEST_F(HackrfDriver, TuningKeepsTheFullWidth)
{
    EXPECT_EQ(radio->set_rx_frequency(0, 5.8e9), 0);
    EXPECT_EQ(radio->set_tx_frequency(0, 4294967296.0 + 7), 0);
    EXPECT_EQ(fake_hackrf().args_of("hackrf_set_freq"), (std::vector<std::string>{"5800000000", "4294967303"}));
}

TEST_F(HackrfDriver, AnyAntennaNamePowersThePort)
{
    EXPECT_EQ(radio->set_rx_antenna(0, "whatever"), 0);
    EXPECT_EQ(radio->set_tx_antenna(0, ""), 0);
    EXPECT_EQ(fake_hackrf().args_of("hackrf_set_antenna_enable"), (std::vector<std::string>{"1", "1"}));
}

TEST_F(HackrfDriver, ReadBringsFourTimesThePairsDownToTheRequestedRate)
{
    start_rx(192000, 1024);
    EXPECT_EQ(fake_hackrf().args_of("hackrf_set_sample_rate"), std::vector<std::string>{"768000"});
    EXPECT_EQ(resample_double().in_rate, 768000);
    EXPECT_EQ(resample_double().out_rate, 192000);

    std::vector<int8_t> bytes;
    // The remainder keeps every byte within 0 to 127, so its negative fits too.
    for (int k = 0; k < 4 * 64; ++k) {
        bytes.push_back(static_cast<int8_t>(k % 128));
        bytes.push_back(static_cast<int8_t>(-(k % 128)));
    }
    ASSERT_EQ(fake_hackrf_deliver_rx(bytes), 0);
    std::vector<sdrio_sample> out(64, {9, 9});
    ASSERT_EQ(radio->read(0, out.data(), 64), 0);
    // The resampler double passes on every fourth pair, so output 33 is pair 132, whose byte is
    // 132 % 128 = 4, giving 0.03125. The fill of 9 above would expose any sample that was not
    // written.
    for (int k = 0; k < 64; ++k) {
        EXPECT_FLOAT_EQ(out[k].i, ((4 * k) % 128) / 128.0f) << k;
        EXPECT_FLOAT_EQ(out[k].q, -((4 * k) % 128) / 128.0f) << k;
    }
}

TEST_F(HackrfDriver, ReadAboveTheStreamBlockIsRefused)
{
    start_rx(48000, 256);
    std::vector<sdrio_sample> out(257);
    EXPECT_EQ(radio->read(0, out.data(), 257), -1);
    EXPECT_EQ(radio->read(0, out.data(), -1), -1);
}

// A read of 1024 needs 4096 device pairs and only 100 arrive, so the read has to give up after
// kHackrfStallMs. The lower bound proves that it waited, with 50 ms of slack for timing.
TEST_F(HackrfDriver, ReadFailsWhenTheDeviceStopsDelivering)
{
    start_rx(48000, 1024);
    fake_hackrf_deliver_rx(std::vector<int8_t>(2 * 100, 1));
    std::vector<sdrio_sample> out(1024);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(radio->read(0, out.data(), 1024), -1);
    const auto waited = std::chrono::steady_clock::now() - began;
    EXPECT_GE(waited, std::chrono::milliseconds(kHackrfStallMs) - 50ms);
    EXPECT_LT(waited, 5s);
    EXPECT_TRUE(log.has_prefix("HackRF read: no samples from the device"));
}

TEST_F(HackrfDriver, StopWhileAReadWaitsEndsTheReadBeforeTheResamplerGoes)
{
    start_rx(48000, 1024);
    const auto silent = [](const std::vector<sdrio_sample> &block) {
        return std::all_of(block.begin(), block.end(), [](const sdrio_sample &s) { return s.i == 0 && s.q == 0; });
    };
    // A whole read first, so the resampler's input holds an older read's pairs.
    fake_hackrf_deliver_rx(std::vector<int8_t>(2 * 4 * 1024, 90));
    std::vector<sdrio_sample> out(1024);
    ASSERT_EQ(radio->read(0, out.data(), 1024), 0);
    ASSERT_FALSE(silent(out));
    // Then a read that gets a few pairs and waits for the rest.
    fake_hackrf_deliver_rx(std::vector<int8_t>(2 * 100, 90));
    std::fill(out.begin(), out.end(), sdrio_sample{9, 9});
    auto read = std::async(std::launch::async, [&] { return radio->read(0, out.data(), 1024); });
    // Gives the other thread time to enter its wait, so that the stop meets a read in progress.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(radio->stop_rx_stream(0), 0);
    // Half the stall time is the limit, so a read that ended merely by its own time-out would fail
    // here. The result of 0 also tells a stop apart from a stall, which gives -1.
    ASSERT_EQ(read.wait_for(std::chrono::milliseconds(kHackrfStallMs / 2)), std::future_status::ready);
    EXPECT_EQ(read.get(), 0);
    EXPECT_TRUE(silent(out)) << "the short read gave samples from before";
    // Every resampler made must be gone after the stop, and the next check shows that the waiting
    // read did not use it afterwards.
    EXPECT_EQ(resample_double().destroyed, resample_double().created);
    EXPECT_FALSE(resample_double().used_after_destroy);
    // After the stop a read returns silence at once and leaves the resampler alone.
    std::fill(out.begin(), out.end(), sdrio_sample{9, 9});
    EXPECT_EQ(radio->read(0, out.data(), 1024), 0);
    EXPECT_TRUE(silent(out));
    EXPECT_FALSE(resample_double().used_after_destroy);
}

TEST_F(HackrfDriver, FirstTransfersCarrySilenceThenTheWrittenPairs)
{
    ASSERT_EQ(radio->start_tx_stream(0, 0), 0);
    // The ring starts full of silence, so the write blocks until a transfer makes room and needs
    // its own thread.
    auto writer = std::async(std::launch::async, [this] {
        sdrio_sample samples[2] = {{0.5f, -0.25f}, {2.0f, -2.0f}};
        return radio->write(0, samples, 2);
    });
    // A pair is two bytes, so this takes the whole ring of silence and lets the writer finish.
    const std::vector<int8_t> first = fake_hackrf_take_tx(2 * kHackrfRingPairs, 0x55);
    EXPECT_EQ(first, std::vector<int8_t>(2 * kHackrfRingPairs, 0));
    ASSERT_EQ(writer.get(), 0);
    // The two written pairs, then an underrun: zeros, not the transfer's old bytes.
    const std::vector<int8_t> next = fake_hackrf_take_tx(16, 0x55);
    EXPECT_EQ(next, (std::vector<int8_t>{64, -32, 127, -128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(HackrfDriver, WriteFailsWhenTheDeviceTakesNothing)
{
    ASSERT_EQ(radio->start_tx_stream(0, 0), 0);
    sdrio_sample sample{0.1f, 0.1f};
    // The ring starts full and no transfer empties it.
    EXPECT_EQ(radio->write(0, &sample, 1), -1);
    EXPECT_TRUE(log.has_prefix("HackRF write: the device took no samples"));
}

// Starting a stream on a closed device answers 0, while the other operations, a second close
// included, answer -1.
TEST_F(HackrfDriver, AfterCloseEveryOperationAnswersWithoutTouchingTheLibrary)
{
    EXPECT_EQ(radio->close(), 0);
    // Clears the calls made by opening and closing, so the empty record below speaks only for what
    // came after the close.
    fake_hackrf().reset();
    sdrio_sample sample{};
    EXPECT_EQ(radio->start_rx_stream(0, 1024), 0);
    EXPECT_EQ(radio->start_tx_stream(0, 1024), 0);
    EXPECT_EQ(radio->stop_rx_stream(0), -1);
    EXPECT_EQ(radio->set_rx_sample_rate(0, 48000), -1);
    EXPECT_EQ(radio->set_rx_bandwidth(0, 1e6), -1);
    EXPECT_EQ(radio->set_rx_frequency(0, 7e6), -1);
    EXPECT_EQ(radio->set_rx_gain(0, 20), -1);
    EXPECT_EQ(radio->set_rx_agc(0, 1), -1);
    EXPECT_EQ(radio->set_rx_antenna(0, "A"), -1);
    EXPECT_EQ(radio->set_tx_frequency(0, 7e6), -1);
    EXPECT_EQ(radio->set_tx_gain(0, 20), -1);
    EXPECT_EQ(radio->set_tx_bandwidth(0, 1e6), -1);
    EXPECT_EQ(radio->set_tx_sample_rate(0, 48000), -1);
    EXPECT_EQ(radio->set_tx_antenna(0, "A"), -1);
    EXPECT_EQ(radio->read(0, &sample, 1), -1);
    EXPECT_EQ(radio->write(0, &sample, 1), -1);
    EXPECT_EQ(radio->close(), -1);
    EXPECT_TRUE(fake_hackrf().calls().empty());
    radio.reset();
    EXPECT_TRUE(fake_hackrf().calls().empty()) << "a closed device releases nothing twice";
}

// Does without the fixture, whose SetUp requires a successful open. The library was already
// initialised when the open failed, so the driver must shut it down itself, as no device object is
// returned to do it later.
TEST(HackrfWithoutDevice, FailedOpenEndsTheLibraryAndLeavesNoHandle)
{
    fake_hackrf().reset();
    fake_hackrf_set_present(false);
    LogCapture log;
    const SdrioOpened opened = open_hackrf_device(0, "");
    EXPECT_EQ(opened.status, HACKRF_ERROR_NOT_FOUND);
    EXPECT_EQ(opened.device, nullptr);
    EXPECT_TRUE(fake_hackrf().called("hackrf_exit"));
    EXPECT_TRUE(log.has_line("hackrf_open failed, status=HACKRF_ERROR_FAKE"));
}

}  // namespace
