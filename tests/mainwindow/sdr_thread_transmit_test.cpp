// The SDR thread transmitting through the real transmit layer and engine
// into a radio stand-in that records every write: at each radio rate the
// radio gets every sample the engine made, once, in order, and the tune
// carrier it hears runs on without a jump at any block edge.
#include "core/settings.h"
#include "core/worker.h"
#include "dsp/dsptx.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/sdr_thread.h"
#include "mainwindow/stream_watch.h"
#include "radio/drivers/demo.h"
#include "radio/sdrio.h"
#include "radio/sdrio_families.h"
#include "tests/dsp/alsa_test_home.h"
#include "tests/dsp/signal_measure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <complex>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kWrites = 200;
constexpr double kCarrierHz = 1000.0;
constexpr double kCarrierLevel = 0.5;

// What the radio was given: every write's size and the samples, up to kWrites writes.
struct RadioTape {
    std::mutex mutex;
    std::condition_variable full;
    std::vector<int> writes;
    std::vector<std::complex<double>> samples;
};
RadioTape tape;

int record_write(int, sdrio_sample *buffer, int count)
{
    std::lock_guard lock(tape.mutex);
    if (static_cast<int>(tape.writes.size()) == kWrites)
        return 0;
    tape.writes.push_back(count);
    for (int k = 0; k < count; ++k)
        tape.samples.emplace_back(buffer[k].i, buffer[k].q);
    if (static_cast<int>(tape.writes.size()) == kWrites)
        tape.full.notify_all();
    return 0;
}

// A stand-in radio: the demo device with the read and write it is given.
using BlockCall = int (*)(int, sdrio_sample *, int);
template <BlockCall Read, BlockCall Write>
class StandIn final : public DemoDevice {
public:
    int read(int channel, sdrio_sample *buffer, int count) override
    {
        if constexpr (Read == nullptr)
            return DemoDevice::read(channel, buffer, count);
        else
            return Read(channel, buffer, count);
    }
    int write(int channel, sdrio_sample *buffer, int count) override { return Write(channel, buffer, count); }
};

template <BlockCall Read, BlockCall Write>
SdrioOpened open_stand_in(int, const char *)
{
    return sdrio_opened(0, std::make_unique<StandIn<Read, Write>>());
}
constexpr SdrioFactory kTapeRadio = open_stand_in<nullptr, record_write>;

// A radio whose every read fails, as a read cut short by keying does, and
// whose writes take a block's time, as a device's do.
struct KeyingRadio {
    std::mutex mutex;
    std::condition_variable changed;
    int reads = 0;
    int writes = 0;
};
KeyingRadio keying_radio;

int cut_short_read(int, sdrio_sample *, int)
{
    std::lock_guard lock(keying_radio.mutex);
    ++keying_radio.reads;
    keying_radio.changed.notify_all();
    return SDRIO_ERROR;
}

int paced_write(int, sdrio_sample *, int)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::lock_guard lock(keying_radio.mutex);
    ++keying_radio.writes;
    keying_radio.changed.notify_all();
    return 0;
}

constexpr SdrioFactory kKeyingRadio = open_stand_in<cut_short_read, paced_write>;

// The stand-in in the place of a driver the program has, for the SDR
// thread's calls through sdrio.
class RadioStandIn : public ::testing::Test {
protected:
    // One stand-in serves every channel the thread reads or writes.
    void install(SdrioFactory radio)
    {
        sdrio_registry().set_factory(SDRIO_LIME, radio);
        sdr_settings.SdrDevice = SDRIO_LIME;
        sdr_settings.DeviceChosen = 1;
        ASSERT_EQ(sdrio_open(0, "lime", ""), 0);
    }
    void TearDown() override
    {
        sdrio_close(0);
        sdrio_registry().set_factory(SDRIO_LIME, sdrio_built_families[SDRIO_LIME]);
        receiving = true;
        delete tx_mic_input;
        tx_mic_input = nullptr;
    }
};

class SdrThreadTransmit : public RadioStandIn, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override
    {
        install(kTapeRadio);
        std::lock_guard lock(tape.mutex);
        tape.writes.clear();
        tape.samples.clear();
    }
};

// The transmit layer and engine open at `rate` with the tune carrier on, and
// the SDR thread's switch set to transmit.
void open_transmit(double rate)
{
    TxSettings &tx = sdr_settings.Tx[0];
    tx.TxEnabled = true;
    tx.TxChannel = 0;
    tx.TxNumSamples = 4096;
    tx.TxSampleRate = rate;
    tx.TxDspRate = 48000.0;
    tx.TxAudioRate = 48000.0;
    settings_derive_block_sizes(sdr_settings);
    ASSERT_GT(tx.TxAudioSamples, 0);
    ASSERT_EQ(dsptx_init(tx.TxAudioSamples, int(tx.TxAudioRate), tx.TxDspSamples, int(tx.TxDspRate),
                         tx.TxNumSamples, int(tx.TxSampleRate), 20),
              0);
    dsptx_open(0);
    dsptx_set_mode(0, 1);
    dsptx_set_postgen(0, POSTGEN_TONE, kCarrierLevel, kCarrierLevel, kCarrierHz, kCarrierHz, 1);
    dsptx_start(0);
    cw_keying = false;
    receiving = false;
}

TEST_P(SdrThreadTransmit, RadioGetsEverySampleOnceAndTheCarrierRunsClean)
{
    const double rate = GetParam();
    AlsaTestHome home(float_stereo_bytes(std::vector<double>(1 << 18, 0.0), std::vector<double>(1 << 18, 0.0)));
    ASSERT_NO_FATAL_FAILURE(open_transmit(rate));
    const TxSettings &tx = sdr_settings.Tx[0];

    sdr_thread_register();
    Worker worker(WORKER_SDR);
    worker.start();
    {
        std::unique_lock lock(tape.mutex);
        tape.full.wait_for(lock, std::chrono::seconds(60),
                           [] { return static_cast<int>(tape.writes.size()) == kWrites; });
    }
    EXPECT_TRUE(worker.stop());
    EXPECT_TRUE(worker.wait_for_thread(kWorkerStopWaitMs));
    dsptx_stop(0);
    dsptx_close(0);

    std::lock_guard lock(tape.mutex);
    ASSERT_EQ(static_cast<int>(tape.writes.size()), kWrites);
    const double per_block = tx.TxAudioSamples * rate / tx.TxAudioRate;
    long long total = 0;
    for (int w = 0; w < kWrites; ++w) {
        total += tape.writes[static_cast<size_t>(w)];
        ASSERT_LE(tape.writes[static_cast<size_t>(w)], tx.TxNumSamples) << "write " << w;
        ASSERT_LT(std::abs(static_cast<double>(total) - (w + 1) * per_block), 1.0) << "write " << w;
    }
    const ToneFit fit = fit_complex_tone(tape.samples, kCarrierHz, rate, tape.samples.size() / 4);
    EXPECT_NEAR(fit.amplitude, kCarrierLevel, 0.05);
    EXPECT_GE(fit.sinad_db, 60.0) << "a repeated or lost stretch between writes";
}

// A read that fails as the radio is keyed (the driver keeps no receive
// samples then) comes just before the thread turns to transmit. The radio
// sends the receiver nothing while keyed, so transmitting on for longer than
// the stream watch gives a silent receiver is no lost radio.
TEST_F(RadioStandIn, AReadCutShortByKeyingIsNoLostRadio)
{
    install(kKeyingRadio);
    AlsaTestHome home(float_stereo_bytes(std::vector<double>(1 << 18, 0.0), std::vector<double>(1 << 18, 0.0)));
    ASSERT_NO_FATAL_FAILURE(open_transmit(48000.0));
    receiving = true;
    sdr_thread_stream_watch_reset();
    sdr_thread_register();
    Worker worker(WORKER_SDR);
    worker.start();
    {
        std::unique_lock lock(keying_radio.mutex);
        ASSERT_TRUE(keying_radio.changed.wait_for(lock, std::chrono::seconds(10), [] { return keying_radio.reads > 0; }));
    }
    receiving = false;  // the switch that follows the keying
    std::this_thread::sleep_for(std::chrono::milliseconds(StreamWatch::kGiveUpMs + 500));
    EXPECT_FALSE(sdr_thread_stream_lost());
    {
        std::lock_guard lock(keying_radio.mutex);
        EXPECT_GT(keying_radio.writes, 100);  // it transmitted all along
    }
    EXPECT_TRUE(worker.stop());
    EXPECT_TRUE(worker.wait_for_thread(kWorkerStopWaitMs));
    dsptx_stop(0);
    dsptx_close(0);
}

// The rate that divides the audio block, one that leaves a fraction of a
// sample per block (98 frames give 4083.33 samples at 2 MS/s), and one that
// does not divide the audio rate at all.
INSTANTIATE_TEST_SUITE_P(RadioRates, SdrThreadTransmit, ::testing::Values(48000.0, 2e6, 2.5e6, 44100.0));

}  // namespace
