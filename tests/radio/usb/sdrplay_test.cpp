/*
 * Runs the SDRplay driver against a scripted mir_sdr interface, which records call arguments as
 * strings and hands queued packets to the driver's callbacks from a thread of its own. A test
 * lists devices in the script, opens one, stores settings and starts the stream, and then queues
 * packets for read to return. The script is shared state and is reset around the tests. Since
 * delivery happens on another thread, tests wait for it wherever the next step depends on a
 * callback having run.
 */
#include "radio/drivers/sdrplay.h"

#include "tests/support/log_capture.h"
#include "platform/sdrplay/mir_sdr.h"
#include "platform/sdrplay/mir_sdr_script.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

namespace {

struct RateCase {
    double rate;
    int enable;
    int factor;
    int wideband;
    double hardware_rate;
};

void PrintTo(const RateCase &c, std::ostream *os)
{
    *os << static_cast<long long>(c.rate) << "Hz";
}

class SdrplayRatePlan : public testing::TestWithParam<RateCase> {};

TEST_P(SdrplayRatePlan, HardwareRateAndDecimation)
{
    // The leading :: picks the driver's type, because the fixture of the same name hides it here.
    const ::SdrplayRatePlan plan = sdrplay_rate_plan(GetParam().rate);
    EXPECT_EQ(plan.decimation_enable, GetParam().enable);
    EXPECT_EQ(plan.decimation_factor, GetParam().factor);
    EXPECT_EQ(plan.wideband, GetParam().wideband);
    EXPECT_EQ(plan.hardware_rate, GetParam().hardware_rate);
}

// In these rows the hardware rate is the requested rate times the factor: 192000 * 16 and 1536000
// * 2 both give 3072000, while 250000 * 4 gives 1000000. From 2 MHz up there is no decimation and
// the factor is 1.
INSTANTIATE_TEST_SUITE_P(Table, SdrplayRatePlan,
                         testing::Values(RateCase{192000, 1, 16, 1, 3072000}, RateCase{384000, 1, 8, 1, 3072000},
                                         RateCase{768000, 1, 4, 1, 3072000}, RateCase{1536000, 1, 2, 1, 3072000},
                                         RateCase{250000, 1, 4, 1, 1000000}, RateCase{1200000, 1, 2, 1, 2400000},
                                         RateCase{2000000, 0, 1, 0, 2000000}, RateCase{2500000, 0, 1, 0, 2500000}));

// Codes are in kilohertz and a width between two steps takes the wider one: 250 kHz gives 300 and
// 6.5 MHz gives 7000. Above the widest step the code stays at 8000.
TEST(SdrplayTables, BandwidthCodes)
{
    EXPECT_EQ(sdrplay_bandwidth_code(200e3), 200);
    EXPECT_EQ(sdrplay_bandwidth_code(250e3), 300);
    EXPECT_EQ(sdrplay_bandwidth_code(600e3), 600);
    EXPECT_EQ(sdrplay_bandwidth_code(1.5e6), 1536);
    EXPECT_EQ(sdrplay_bandwidth_code(5e6), 5000);
    EXPECT_EQ(sdrplay_bandwidth_code(6.5e6), 7000);
    EXPECT_EQ(sdrplay_bandwidth_code(10e6), 8000);
}

// Frequencies are in megahertz. A band includes its lower edge, so 12 already belongs to band 1.
// Values outside the table, a negative one among them, give 7.
TEST(SdrplayTables, BandIndexes)
{
    EXPECT_EQ(sdrplay_band_index(0), 0);
    EXPECT_EQ(sdrplay_band_index(7.1), 0);
    EXPECT_EQ(sdrplay_band_index(12), 1);
    EXPECT_EQ(sdrplay_band_index(21.3), 1);
    EXPECT_EQ(sdrplay_band_index(59.9), 2);
    EXPECT_EQ(sdrplay_band_index(144), 4);
    EXPECT_EQ(sdrplay_band_index(432), 6);
    EXPECT_EQ(sdrplay_band_index(1000), 7);
    EXPECT_EQ(sdrplay_band_index(-1), 7);
}

// A gain of 0 to 100 is turned round into a reduction of 102 to 0, so 50 gives 102 - 51 = 51.
// Gains outside that span are held at its ends.
TEST(SdrplayTables, GainReductionStaysInTheInterfacesRange)
{
    EXPECT_EQ(sdrplay_gain_reduction(0), 102);
    EXPECT_EQ(sdrplay_gain_reduction(50), 51);
    EXPECT_EQ(sdrplay_gain_reduction(100), 0);
    EXPECT_EQ(sdrplay_gain_reduction(130), 0);
    EXPECT_EQ(sdrplay_gain_reduction(-20), 102);
}

// Codes beyond the table on either side, such as 14 and -3, must give "Fail" and not index past
// it.
TEST(SdrplayTables, ErrorAndHardwareNames)
{
    EXPECT_STREQ(sdrplay_error_name(0), "Success");
    EXPECT_STREQ(sdrplay_error_name(13), "HwRemoved");
    EXPECT_STREQ(sdrplay_error_name(14), "Fail");
    EXPECT_STREQ(sdrplay_error_name(-3), "Fail");
    EXPECT_STREQ(sdrplay_hardware_name(3), "RSPDuo");
    EXPECT_STREQ(sdrplay_hardware_name(6), "RSP1A");
}

// After a reset the script has no devices, so the open fails with the interface's general error
// and no stream is started.
TEST(SdrplayWithoutApi, NoDeviceMakesNoDevice)
{
    mir_sdr_script_reset();
    LogCapture log;
    const SdrioOpened opened = open_sdrplay_device(0, "");
    EXPECT_EQ(opened.status, MIR_SDR_FAIL);
    EXPECT_EQ(opened.device, nullptr);
    EXPECT_TRUE(log.has_line("No SdrPlay devices found"));
    EXPECT_TRUE(log.has_prefix("SDRplay interface: no SDRplay API on this system"));
    EXPECT_TRUE(mir_sdr_script_args_of("mir_sdr_StreamInit").empty());
}

MirSdrPacket packet_of(std::vector<short> i, std::vector<short> q)
{
    MirSdrPacket packet;
    packet.i = std::move(i);
    packet.q = std::move(q);
    return packet;
}

class SdrplayDriver : public testing::Test {
protected:
    void SetUp() override
    {
        mir_sdr_script_reset();
        // The third value is the hardware version, which appears as "2 : RSP2" in the log. It
        // decides both the antenna calls and the sample scaling.
        mir_sdr_script_set_devices({{"1234", "0", 2, 1}});
        SdrioOpened opened = open_sdrplay_device(0, "");
        ASSERT_EQ(opened.status, 0);
        radio = std::move(opened.device);
    }
    // Both channels are stopped because one test starts channel 1. The stop comes before the
    // script is reset so that no delivery is still running into the driver.
    void TearDown() override
    {
        if (radio) {
            radio->stop_rx_stream(0);
            radio->stop_rx_stream(1);
        }
        mir_sdr_script_reset();
    }
    // Stores the settings first and starts the stream last, since it is the start that carries
    // them to the interface. The tests below rely on these values: 14.2 MHz lies in band 1 and a
    // gain of 50 is a reduction of 51.
    void start(int channel)
    {
        ASSERT_EQ(radio->set_rx_sample_rate(channel, 192000), 0);
        ASSERT_EQ(radio->set_rx_bandwidth(channel, 250e3), 0);
        ASSERT_EQ(radio->set_rx_frequency(channel, 14.2e6), 0);
        ASSERT_EQ(radio->set_rx_gain(channel, 50), 0);
        ASSERT_EQ(radio->start_rx_stream(channel, 4096), 0);
    }
    LogCapture log;
    std::unique_ptr<SdrioDevice> radio;
};

// The transmit settings answer that they are not supported, but write answers 0, so a caller
// cannot tell from it that nothing was sent.
TEST_F(SdrplayDriver, TransmitIsNotSupportedAndWriteSendsNothing)
{
    sdrio_sample sample{};
    EXPECT_EQ(radio->write(0, &sample, 1), 0);
    EXPECT_EQ(radio->set_tx_frequency(0, 7e6), SDRIO_NOT_SUPPORTED);
    EXPECT_EQ(radio->set_tx_sample_rate(0, 48000), SDRIO_NOT_SUPPORTED);
    EXPECT_EQ(radio->set_tx_antenna(0, "A"), SDRIO_NOT_SUPPORTED);
    EXPECT_EQ(radio->start_tx_stream(0, 1024), SDRIO_NOT_SUPPORTED);
    EXPECT_EQ(radio->set_channel_mode(0, 1), SDRIO_NOT_SUPPORTED);
    EXPECT_EQ(radio->gpio_config(0), 0);
}

// Starting a stream on the closed device answers 0, unlike its neighbours. The last check shows
// that the interface was not started all the same.
TEST_F(SdrplayDriver, AfterCloseEveryOperationAnswersMinusOne)
{
    EXPECT_EQ(radio->close(), 0);
    sdrio_sample sample{};
    EXPECT_EQ(radio->set_rx_sample_rate(0, 192000), -1);
    EXPECT_EQ(radio->set_rx_frequency(0, 7e6), -1);
    EXPECT_EQ(radio->set_rx_gain(0, 40), -1);
    EXPECT_EQ(radio->set_rx_agc(0, 1), -1);
    EXPECT_EQ(radio->set_rx_antenna(0, "RX-A"), -1);
    EXPECT_EQ(radio->start_rx_stream(0, 1024), 0);
    EXPECT_EQ(radio->read(0, &sample, 1), -1);
    EXPECT_EQ(radio->stop_rx_stream(0), -1);
    EXPECT_EQ(radio->close(), -1);
    EXPECT_TRUE(mir_sdr_script_args_of("mir_sdr_StreamInit").empty());
}

TEST_F(SdrplayDriver, OpenListsTheDeviceAndSelectsTheFirst)
{
    EXPECT_TRUE(log.has_line("Found: 1 SdrPlay devices"));
    EXPECT_TRUE(log.has_line("Hardware Version: 2 : RSP2"));
    EXPECT_EQ(mir_sdr_script_args_of("mir_sdr_SetDeviceIdx"), Strings{"0"});
    EXPECT_EQ(mir_sdr_script_args_of("mir_sdr_GetDevices"), Strings{"4"});
}

TEST_F(SdrplayDriver, StoredSettingsReachTheStreamStart)
{
    EXPECT_FALSE(mir_sdr_script_args_of("mir_sdr_SetFs").size());
    start(0);
    // One call carries what start stored: gain 50 as reduction 51, rate 192000 as 3.072 MHz, the
    // frequency in megahertz, and bandwidth 250 kHz as code 300. The matching decimation by 16
    // goes out in a call of its own.
    EXPECT_EQ(mir_sdr_script_args_of("mir_sdr_StreamInit"), Strings{"51 3.072 14.2000 300 0 0 0"});
    EXPECT_EQ(mir_sdr_script_args_of("mir_sdr_DecimateControl"), Strings{"1 16 1"});
    EXPECT_EQ(mir_sdr_script_args_of("mir_sdr_SetDcMode"), Strings{"1 1"});
}

// Full scale is 16384 on this model, so 8192 reads as 0.5 and 4096 as 0.25. The read waits until
// the delivering thread has supplied all three samples.
TEST_F(SdrplayDriver, ReadScalesPacketsFromTheInterfacesThread)
{
    start(0);
    mir_sdr_script_queue_packet(packet_of({16384, -16384, 8192}, {-16384, 0, 4096}));
    sdrio_sample out[3] = {};
    ASSERT_EQ(radio->read(0, out, 3), 0);
    EXPECT_EQ(out[0].i, 1.0f);
    EXPECT_EQ(out[0].q, -1.0f);
    EXPECT_EQ(out[1].i, -1.0f);
    EXPECT_EQ(out[2].i, 0.5f);
    EXPECT_EQ(out[2].q, 0.25f);
}

// From 14.2 to 21.3 MHz the band index stays 1 and a plain retune is enough. Going to 7.1 MHz
// changes it to 0, which needs a reinitialisation that repeats the stored settings. The last
// number names what changed, 4 for the frequency and 8 for the bandwidth. A new rate goes through
// SetFs, and at 2.5 MHz the decimation is switched off.
TEST_F(SdrplayDriver, TuningWithinTheBandRetunesAndAcrossItReinitialises)
{
    start(0);
    ASSERT_EQ(radio->set_rx_frequency(0, 21.3e6), 0);
    EXPECT_EQ(mir_sdr_script_args_of("mir_sdr_SetRf"), Strings{"21300000 1 0"});
    EXPECT_TRUE(mir_sdr_script_args_of("mir_sdr_Reinit").empty());
    ASSERT_EQ(radio->set_rx_frequency(0, 7.1e6), 0);
    EXPECT_EQ(mir_sdr_script_args_of("mir_sdr_Reinit"), Strings{"51 3.072 7.1000 300 0 0 0 0 4"});
    ASSERT_EQ(radio->set_rx_bandwidth(0, 10e6), 0);
    EXPECT_EQ(mir_sdr_script_args_of("mir_sdr_Reinit").back(), "51 3.072 7.1000 8000 0 0 0 0 8");
    ASSERT_EQ(radio->set_rx_sample_rate(0, 2.5e6), 0);
    EXPECT_EQ(mir_sdr_script_args_of("mir_sdr_SetFs"), Strings{"2500000 1 0 0"});
    EXPECT_EQ(mir_sdr_script_args_of("mir_sdr_DecimateControl").back(), "0 1 0");
}

// 14.3 MHz is in the same band as 14.2, so the change goes through the SetRf call that was told to
// fail. The caller gets the interface's code unchanged and the log gets its name.
TEST_F(SdrplayDriver, FailedRetuneIsNamedAndReturned)
{
    start(0);
    mir_sdr_script_fail("mir_sdr_SetRf", MIR_SDR_RF_UPDATE_ERROR);
    EXPECT_EQ(radio->set_rx_frequency(0, 14.3e6), MIR_SDR_RF_UPDATE_ERROR);
    EXPECT_TRUE(log.has_line("Setting Rx (0) frequency failed RfUpdateError"));
}

TEST_F(SdrplayDriver, GainWaitsForTheInterfacesGainReport)
{
    // Channel 1 was never opened, so its gain updates wait for a report.
    start(1);
    // A deferred change still answers 0, so the log line and the missing SetGr call are what show
    // that it was held back.
    EXPECT_EQ(radio->set_rx_gain(1, 80), 0);
    EXPECT_TRUE(log.has_line("Gain change is being deferred"));
    EXPECT_TRUE(mir_sdr_script_args_of("mir_sdr_SetGr").empty());
    MirSdrPacket report = packet_of({1}, {1});
    report.gain_changed = 1;
    mir_sdr_script_queue_packet(report);
    // The report is handled on the interface's thread. Without this wait the second set_rx_gain
    // could run first and be deferred again.
    mir_sdr_script_wait_delivered();
    EXPECT_EQ(radio->set_rx_gain(1, 80), 0);
    // A gain of 80 works out as 102 - 81.6 = 20.4 and is sent as 21.
    EXPECT_EQ(mir_sdr_script_args_of("mir_sdr_SetGr"), Strings{"21 1 0"});
}

// A reduction reported by the interface replaces the stored one, which becomes visible at the next
// start: it uses 33 where the first start used 51.
TEST_F(SdrplayDriver, GainCallbackStoresTheReportedReduction)
{
    start(0);
    mir_sdr_script_queue_gain_change(33, 12);
    mir_sdr_script_wait_delivered();
    ASSERT_EQ(radio->stop_rx_stream(0), 0);
    ASSERT_EQ(radio->start_rx_stream(0, 4096), 0);
    EXPECT_EQ(mir_sdr_script_args_of("mir_sdr_StreamInit").back(), "33 3.072 14.2000 300 0 0 0");
    // A callback without a context has no device to update and must simply return.
    gain_change_callback(1, 1, nullptr);
}

// RX-A is sent as 5 and RX-B as 6. Names are matched with their case, so "rx-a" is not taken for
// RX-A and ends up as 6.
TEST_F(SdrplayDriver, AntennaCodesOnTwoAntennaModels)
{
    EXPECT_EQ(radio->set_rx_antenna(0, "RX-A"), 0);
    EXPECT_EQ(radio->set_rx_antenna(0, "RX-B"), 0);
    EXPECT_EQ(radio->set_rx_antenna(0, "rx-a"), 0);
    EXPECT_EQ(mir_sdr_script_args_of("mir_sdr_RSPII_AntennaControl"), (Strings{"5", "6", "6"}));
    EXPECT_EQ(radio->set_rx_agc(0, 1), 0);
    EXPECT_EQ(mir_sdr_script_args_of("mir_sdr_AgcControl"), Strings{"1 -30 0 0 0 0 1"});
}

TEST_F(SdrplayDriver, FullRingDropsTheNewestSamples)
{
    start(0);
    mir_sdr_script_queue_packet(packet_of(std::vector<short>(kSdrplayRingEntries + 5000, 16384),
                                          std::vector<short>(kSdrplayRingEntries + 5000, 0)));
    // The whole packet has to be handled while the ring is still full. A read that began earlier
    // would make room for some of the 5000 extra samples.
    mir_sdr_script_wait_delivered();
    std::vector<sdrio_sample> out(kSdrplayRingEntries);
    ASSERT_EQ(radio->read(0, out.data(), kSdrplayRingEntries), 0);
    mir_sdr_script_queue_packet(packet_of({-8192}, {0}));
    sdrio_sample next{};
    ASSERT_EQ(radio->read(0, &next, 1), 0);
    // Had the extra samples been kept, the next one out would be 16384 / 16384 = 1.0. Getting
    // -8192 / 16384 = -0.5 shows that they were dropped.
    EXPECT_EQ(next.i, -0.5f);
}

TEST_F(SdrplayDriver, RemovedDeviceEndsTheReadWithAnError)
{
    start(0);
    MirSdrPacket gone;
    gone.hw_removed = 1;
    std::vector<sdrio_sample> out(1024);
    auto read = std::async(std::launch::async, [&] { return radio->read(0, out.data(), 1024); });
    // Gives the read time to begin waiting, so that the removal arrives in the middle of it.
    std::this_thread::sleep_for(20ms);
    mir_sdr_script_queue_packet(gone);
    // Half the stall time is the limit, so a read that merely ran into the stall timeout would not
    // pass for one ended by the removal.
    ASSERT_EQ(read.wait_for(std::chrono::milliseconds(kSdrplayStallMs / 2)), std::future_status::ready);
    EXPECT_EQ(read.get(), -1);
    EXPECT_TRUE(log.has_line("SdrPlay (0) read: the device was removed"));
}

// Nothing is queued, so the read gives up by itself once the stall limit has passed.
TEST_F(SdrplayDriver, StalledStreamEndsTheReadWithAnError)
{
    start(0);
    std::vector<sdrio_sample> out(1024);
    EXPECT_EQ(radio->read(0, out.data(), 1024), -1);
    EXPECT_TRUE(log.has_prefix("SdrPlay (0) read: no samples from the device"));
}

// A read ended by a stop answers 0, in contrast to the -1 after a removal or a stall, and so does
// a read begun once the stream is stopped. The packet queued afterwards must not reach the
// driver's callback.
TEST_F(SdrplayDriver, StopEndsAWaitingReadAndNoCallbackRunsAfterIt)
{
    start(0);
    std::vector<sdrio_sample> out(1024);
    auto read = std::async(std::launch::async, [&] { return radio->read(0, out.data(), 1024); });
    std::this_thread::sleep_for(20ms);
    ASSERT_EQ(radio->stop_rx_stream(0), 0);
    ASSERT_EQ(read.wait_for(std::chrono::milliseconds(kSdrplayStallMs / 2)), std::future_status::ready);
    EXPECT_EQ(read.get(), 0);
    mir_sdr_script_queue_packet(packet_of({1, 2, 3}, {1, 2, 3}));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(mir_sdr_script_late_callbacks(), 0);
    EXPECT_EQ(radio->read(0, out.data(), 3), 0);
}

// On hardware version 1 full scale is 4096 instead of 16384, so -2048 reads as -0.5. Choosing an
// antenna succeeds without a call to the interface. The stream is started here with no settings
// made beforehand.
TEST(SdrplayFirstModels, HardwareVersionOneScalesByFourThousand)
{
    mir_sdr_script_reset();
    mir_sdr_script_set_devices({{"1", "0", 1, 1}});
    SdrioOpened opened = open_sdrplay_device(0, "");
    ASSERT_EQ(opened.status, 0);
    const std::unique_ptr<SdrioDevice> radio = std::move(opened.device);
    EXPECT_EQ(radio->set_rx_antenna(0, "RX-A"), 0);
    EXPECT_TRUE(mir_sdr_script_args_of("mir_sdr_RSPII_AntennaControl").empty());
    ASSERT_EQ(radio->start_rx_stream(0, 4096), 0);
    mir_sdr_script_queue_packet(packet_of({4096, -2048}, {0, 0}));
    sdrio_sample out[2] = {};
    ASSERT_EQ(radio->read(0, out, 2), 0);
    EXPECT_EQ(out[0].i, 1.0f);
    EXPECT_EQ(out[1].i, -0.5f);
    EXPECT_EQ(radio->stop_rx_stream(0), 0);
    EXPECT_EQ(radio->close(), 0);
    mir_sdr_script_reset();
}

}  // namespace
