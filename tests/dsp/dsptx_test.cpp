// The transmit layer against the recording stand-in of the engine, with the
// microphone, the cable and the speaker on ALSA files where audio is looked at.
#include "dsp/dsprx.h"
#include "dsp/dsptx.h"
#include "tests/dsp/alsa_test_home.h"
#include "tests/dsp/fake_wdsp.h"

#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>

namespace {

// Checks the transmit side by the tx_channel record, the engine calls, the samples handed to the
// radio and the sound read from or played to ALSA files. Input, DSP and output share one size and
// rate here, so a block keeps its 4096 frames from end to end unless a test initialises again. The
// fixture runs dsptx_init and clears the call list; a test then opens the channel before
// exchanging blocks. Derived fixtures hand sample data to the base constructor when a device must
// have something to read.
constexpr int kAudio = 4096, kRate = 48000;

using Names = std::vector<std::string>;
using Args = std::vector<double>;

// Makes the raw content of a mono 16-bit device file, the same value in each frame. QByteArray
// copies the bytes, so the local vector may go away on return.
QByteArray int16_mono(int frames, short value)
{
    std::vector<short> v(frames, value);
    return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(v.size() * 2));
}

class DspTx : public ::testing::Test {
protected:
    // The device contents are constructor arguments because home_ must hold them before SetUp
    // opens the microphone. The empty defaults let plain tests use the fixture without any input
    // data.
    explicit DspTx(const QByteArray &mic = {}, const QByteArray &vac = {}) : home_(mic, vac) {}
    void SetUp() override
    {
        dsptx_init(kAudio, kRate, kAudio, kRate, kAudio, kRate, 20);
        // From here on the list shows what the test itself causes, not the init.
        fake_wdsp_reset();
    }
    void TearDown() override
    {
        dsptx_vac_close(0);
        delete tx_mic_input;
        tx_mic_input = nullptr;
        // The init makes no speaker; one exists if the test created it. Deleting a null pointer
        // does nothing, so the other tests pass through unharmed.
        delete rx_audio_output;
        rx_audio_output = nullptr;
    }
    Args last_args(const std::string &name)
    {
        Args args;
        for (const FakeWdspCall &c : fake_wdsp_calls(name))
            if (c.name == name)
                args = c.args;
        return args;
    }
    AlsaTestHome home_;
};

TEST_F(DspTx, InitGivesTheRecordItsDefaults)
{
    const DspTxChannel &tx = tx_channel;
    // The transmitter has engine channel 8, clear of receivers 0 and 1, and its display uses the
    // same number.
    EXPECT_EQ(tx.channel, 8);
    EXPECT_EQ(tx.out_size, kAudio);
    EXPECT_EQ(tx.min_phase, 1);
    EXPECT_EQ(tx.channel_type, 1);
    EXPECT_EQ(tx.bfo, 0);
    EXPECT_EQ(tx.bandpass_low, 32.0);
    EXPECT_EQ(tx.bandpass_high, 23000.0);
    EXPECT_EQ(tx.panel_select, 2);
    EXPECT_EQ(tx.leveler_decay, 100);
    EXPECT_EQ(tx.ctcss_freq, 100.0);
    EXPECT_EQ(tx.postgen_sweep_rate, 0.0);
    EXPECT_EQ(tx.analyzer.display, 8);
    ASSERT_NE(tx_mic_input, nullptr);
    // A number below zero would mean that no input device was found for the microphone.
    EXPECT_GE(tx_mic_input->device(), 0);
}

// 4095 radio samples per 1023 audio frames at four times the rate would
// leave the block's last three samples from an earlier block.
TEST_F(DspTx, OutputBlockHoldsOnlyFreshSamples)
{
    dsptx_init(1023, 48000, 2047, 96000, 4095, 192000, 20);
    // 1023 input frames at four times the rate give 4 x 1023 = 4092, so the 4095 asked for is cut
    // to what one block really yields.
    EXPECT_EQ(tx_channel.out_size, 4092);
    EXPECT_EQ(dsptx_out_size(0), 4092);
    dsptx_open(0);
    std::vector<double> in(2 * 1023), out(2 * 4095);
    // The value 9 is a marker the engine never delivers, so an untouched sample can be told from a
    // fresh one.
    std::vector<sdrio_sample> iq(4095, sdrio_sample{9.0f, 9.0f});
    ASSERT_EQ(dsptx_exchange(0, in.data(), out.data(), iq.data()), 0);
    // Index 4091 is the last fresh sample and 4092 the first that must stay untouched.
    EXPECT_EQ(iq[4091].i, -0.5f);
    EXPECT_EQ(iq[4092].i, 9.0f) << "nothing is written past the fresh samples";
    // Here 4096 frames at four times the rate could fill 16384, more than was asked for, so the
    // requested 4096 stands. The size is the smaller of the two.
    dsptx_init(kAudio, kRate, kAudio, kRate, kAudio, 4 * kRate, 20);
    EXPECT_EQ(tx_channel.out_size, kAudio) << "a smaller block is kept";
}

TEST_F(DspTx, ExchangeHandsTheRadioInPhaseFirstAndFeedsTheDisplay)
{
    dsptx_open(0);
    fake_wdsp_reset();
    std::vector<double> in(2 * kAudio), out(2 * kAudio);
    std::vector<sdrio_sample> iq(kAudio);
    ASSERT_EQ(dsptx_exchange(0, in.data(), out.data(), iq.data()), 0);
    // The engine's pairs are (Q, I) = (0.25, -0.5).
    EXPECT_EQ(iq[0].i, -0.5f);
    // The exchange swaps the two values of a pair; without the swap the radio would send the
    // mirrored spectrum.
    EXPECT_EQ(iq[0].q, 0.25f);
    EXPECT_EQ(fake_wdsp_names(), (Names{"fexchange0", "Spectrum0"}));
    EXPECT_EQ(last_args("Spectrum0"), (Args{1, 8, 0, 0}));
    fake_wdsp_reset();
    // Set after the reset, since the reset also clears a configured error.
    fake_wdsp.exchange_error = 3;
    EXPECT_EQ(dsptx_exchange(0, in.data(), out.data(), iq.data()), 3);
    // After a failed exchange the display is not fed.
    EXPECT_EQ(fake_wdsp_names(), (Names{"fexchange0"}));
}

TEST_F(DspTx, OpenSendsTheRecordButNotTheMode)
{
    dsptx_open(0);
    const Names names = fake_wdsp_names();
    // Also guards the first and last element taken below, which an empty list does not have.
    ASSERT_GE(names.size(), 40u);
    EXPECT_EQ(names.front(), "OpenChannel");
    EXPECT_EQ(names.back(), "SetTXACompressorRun");
    EXPECT_EQ(std::count(names.begin(), names.end(), "SetTXAMode"), 0);
    // Differs from a receiver in the type, 1 instead of 0, and in the bfo flag, which is 0 here.
    EXPECT_EQ(last_args("OpenChannel"),
              (Args{8, kAudio, kAudio, kRate, kRate, kRate, 1, 0, 0.01, 0.025, 0.0, 0.01, 0}));
    EXPECT_EQ(last_args("TXASetNC"), (Args{8, kAudio}));
    EXPECT_EQ(last_args("SetTXABandpassFreqs"), (Args{8, 32, 23000}));
    EXPECT_EQ(fake_wdsp_calls("SetTXAPostGenMode")[0].args, (Args{8, 0}));
    EXPECT_EQ(fake_wdsp_names("SetTXAEQProfile").size(), 1u);
    EXPECT_EQ(last_args("SetTXALevelerTop"), (Args{8, 5.0}));
}

// A mode, the FM deviation stored at the time, and the filter edges that must result.
struct BandpassCase {
    int mode;
    double deviation;
    double low, high;
};

// Used by GoogleTest to name the failing case instead of dumping the struct's bytes.
void PrintTo(const BandpassCase &c, std::ostream *os)
{
    *os << "mode " << c.mode << " deviation " << c.deviation;
}

class DspTxBandpass : public DspTx, public ::testing::WithParamInterface<BandpassCase> {};

TEST_P(DspTxBandpass, ModeSetsItsSidebandFilter)
{
    const BandpassCase &c = GetParam();
    dsptx_set_mode(0, 4);  // USB-like edges first, kept by the modes without their own
    // Written to the record directly, so the engine sees no deviation call and only the mode
    // change is measured.
    tx_channel.fm_deviation = c.deviation;
    fake_wdsp_reset();
    dsptx_set_mode(0, c.mode);
    // The mode is sent first and the filter after it, in one go, so a mode change never leaves the
    // engine with the edges of the mode before.
    EXPECT_EQ(fake_wdsp_names(), (Names{"SetTXAMode", "SetTXABandpassFreqs"}));
    EXPECT_EQ(last_args("SetTXABandpassFreqs"), (Args{8, c.low, c.high}));
    EXPECT_EQ(tx_channel.bandpass_low, c.low);
    EXPECT_EQ(tx_channel.mode, c.mode);
}

// In mode 5 the edges follow the deviation by a factor of 1.6: 2500 gives 4000 either side and
// 5000 gives 8000. The modes that share 23 to 23000 include those that merely keep the edges mode
// 4 set.
INSTANTIATE_TEST_SUITE_P(Modes, DspTxBandpass,
                         ::testing::Values(BandpassCase{0, 5000, -23000, -23},
                                           BandpassCase{1, 5000, 23, 23000},
                                           BandpassCase{2, 5000, -23000, 23000},
                                           BandpassCase{5, 2500, -4000, 4000},
                                           BandpassCase{5, 5000, -8000, 8000},
                                           BandpassCase{8, 5000, 23, 23000},
                                           BandpassCase{9, 5000, -23000, -23},
                                           BandpassCase{11, 5000, 7000, 17000},
                                           BandpassCase{12, 5000, 23, 23000}),
                         [](const ::testing::TestParamInfo<BandpassCase> &info) {
                             // Mode 5 appears twice, so the deviation is part of the name to keep
                             // it unique. The cast to int drops the decimal point, which a test
                             // name may not contain.
                             return "Mode" + std::to_string(info.param.mode) + "Dev" +
                                    std::to_string(int(info.param.deviation));
                         });

TEST_F(DspTx, FmDeviationReachesTheEngineOnlyInFm)
{
    dsptx_set_mode(0, 1);
    fake_wdsp_reset();
    dsptx_set_fm_deviation(0, 2500);
    // Outside FM the value waits in the record, where the next change to mode 5 reads it for the
    // filter edges.
    EXPECT_TRUE(fake_wdsp_names().empty());
    EXPECT_EQ(tx_channel.fm_deviation, 2500);
    dsptx_set_mode(0, 5);
    fake_wdsp_reset();
    dsptx_set_fm_deviation(0, 5000);
    EXPECT_EQ(fake_wdsp_names(), (Names{"SetTXAFMDeviation"}));
}

TEST_F(DspTx, PostGeneratorSendsTheCallsOfItsMode)
{
    struct Case {
        int mode, run;
        Names calls;
    };
    // Switched on, a mode sends only its own parameters; switched off, the tone and two-tone
    // settings are both sent, whatever the mode. The run flag closes each list, so the generator
    // starts with its values in place.
    const Case cases[] = {
        {0, 1, {"SetTXAPostGenMode", "SetTXAPostGenToneFreq", "SetTXAPostGenToneMag",
                "SetTXAPostGenRun"}},
        {1, 1, {"SetTXAPostGenMode", "SetTXAPostGenTTFreq", "SetTXAPostGenTTMag",
                "SetTXAPostGenRun"}},
        {3, 1, {"SetTXAPostGenMode", "SetTXAPostGenSweepFreq", "SetTXAPostGenSweepMag",
                "SetTXAPostGenSweepRate", "SetTXAPostGenRun"}},
        {1, 0, {"SetTXAPostGenMode", "SetTXAPostGenToneMag", "SetTXAPostGenToneFreq",
                "SetTXAPostGenTTMag", "SetTXAPostGenTTFreq", "SetTXAPostGenRun"}},
    };
    for (const Case &c : cases) {
        fake_wdsp_reset();
        dsptx_set_postgen(0, c.mode, 0.7, 0.3, 1000, 1900, c.run);
        EXPECT_EQ(fake_wdsp_names(), c.calls) << c.mode << " " << c.run;
        // The record keeps what the caller gave, even when switching off sends zeros to the
        // engine.
        EXPECT_EQ(tx_channel.postgen_sweep_rate, 5000.0);
        EXPECT_EQ(tx_channel.postgen_freq2, 1900);
    }
    // The list still holds the last row, the one switched off: the engine gets mode 9 rather than
    // the caller's 1, both tone frequencies at zero and run 0.
    EXPECT_EQ(last_args("SetTXAPostGenMode"), (Args{8, 9}));
    EXPECT_EQ(last_args("SetTXAPostGenTTFreq"), (Args{8, 0, 0}));
    EXPECT_EQ(last_args("SetTXAPostGenRun"), (Args{8, 0}));
}

// The monitor plays the left input at its gain on both speaker sides.
TEST_F(DspTx, MonitorPlaysTheLeftInputOnTheSpeaker)
{
    // The transmit init does not open a speaker, so the test supplies the one the monitor plays
    // on; TearDown deletes it.
    rx_audio_output = new AudioOutput(nullptr, -1, 2, kRate, 1024, paFloat32);
    ASSERT_EQ(rx_audio_output->audio_output_open(), 0);
    dsptx_open(0);
    dsptx_mon_gain(0, 50);
    dsptx_monitor_on(0);
    std::vector<double> in(2 * kAudio), out(2 * kAudio);
    for (int k = 0; k < kAudio; k++) {
        // The sides differ so that a wrong source shows: left gives 0.5 x 0.8 = 0.4, while right
        // would give -0.15.
        in[2 * k] = 0.8;
        in[2 * k + 1] = -0.3;
    }
    std::vector<sdrio_sample> iq(kAudio);
    for (int b = 0; b < 3; b++) {
        dsptx_exchange(0, in.data(), out.data(), iq.data());
        // Lets the device take the block before the next is written, so none is lost to a full
        // buffer.
        wait_until_taken(rx_audio_output);
    }
    dsptx_monitor_off(0);
    // A fourth block with the monitor off. Had it been played, the count would pass the upper
    // limit of 2 x 3 x 4096 = 24576 samples below.
    dsptx_exchange(0, in.data(), out.data(), iq.data());
    rx_audio_output->audio_output_close();
    std::vector<float> speaker = floats_of(home_.read("speaker.raw"));
    // Removes the silence the device adds; the monitored level is never zero, so no audio goes
    // with it.
    speaker.erase(std::remove(speaker.begin(), speaker.end(), 0.0f), speaker.end());
    ASSERT_GE(speaker.size(), size_t(2 * 2 * kAudio));
    EXPECT_LE(speaker.size(), size_t(2 * 3 * kAudio)) << "nothing after the monitor is off";
    EXPECT_TRUE(std::all_of(speaker.begin(), speaker.end(), [](float s) { return s == 0.4f; }));
}

TEST_F(DspTx, GainsAreStoredAsFractions)
{
    dsptx_audio_gain(0, 35);
    // 120 percent is kept as 1.2: a gain above unity is not cut off.
    dsptx_vac_gain(0, 120);
    EXPECT_DOUBLE_EQ(tx_channel.mic_gain, 0.35);
    EXPECT_DOUBLE_EQ(tx_channel.vac_gain, 1.2);
    EXPECT_EQ(dsptx_audio_gain(1, 10), -1) << "only transmitter 0 exists";
}

class DspTxCable : public DspTx {
protected:
    // The sample 16384 is half of the 16-bit full scale of 32768, so the cable reads as 0.5 at
    // full gain.
    DspTxCable() : DspTx({}, int16_mono(20000, 16384)) {}
};

// A mono cable at 9600 Hz feeding 48 kHz blocks: each call hands out exactly
// the frames asked for, both sides from the one channel.
TEST_F(DspTxCable, MonoCableAtItsOwnRateDeliversWholeBlocks)
{
    // The rate rises by five, so four blocks of 4096 need about 3277 cable frames, well within the
    // 20000 in the file.
    ASSERT_EQ(dsptx_vac_open(0, "vac_in", 1, kAudio, 9600), 0);
    ASSERT_EQ(tx_channel.vac_on, 1);
    ASSERT_NE(tx_channel.vac_resampler, nullptr);
    dsptx_vac_gain(0, 100);
    // One pair more than a block holds, as a guard against writing too far.
    std::vector<double> in(2 * kAudio + 2, 7.0);
    for (int b = 0; b < 4; b++) {
        // Refilled before each read, apart from the guard pair, so a frame that was not delivered
        // shows as 7 and not as the 0.5 of the block before.
        std::fill(in.begin(), in.end() - 2, 7.0);
        ASSERT_EQ(dsptx_read_input(0, in.data(), kAudio), 0);
        EXPECT_TRUE(std::all_of(in.begin(), in.end() - 2, [](double s) { return s == 0.5; }))
            << "block " << b;
        EXPECT_EQ(in[2 * kAudio], 7.0);
    }
    dsptx_vac_close(0);
    EXPECT_EQ(tx_vac_input, nullptr);
    EXPECT_EQ(tx_channel.vac_on, 0);
    // A second close finds nothing open and still succeeds, which TearDown relies on as well.
    EXPECT_EQ(dsptx_vac_close(0), 0);
}

TEST_F(DspTxCable, CableAtTheAudioRateIsReadDirectly)
{
    ASSERT_EQ(dsptx_vac_open(0, "vac_in", 1, kAudio, kRate), 0);
    EXPECT_EQ(tx_channel.vac_resampler, nullptr);
    dsptx_vac_gain(0, 50);
    // Fewer frames than the 4096 the cable was opened with: the read follows the count it is
    // given.
    std::vector<double> in(2 * 1000);
    dsptx_read_input(0, in.data(), 1000);
    // Half scale at a gain of 0.5 gives 0.25, and the single channel is copied to both sides.
    EXPECT_EQ(in[0], 0.25);
    EXPECT_EQ(in[1], 0.25);
    // The good cable is still open at this point. A failed open does not fall back to it but
    // leaves the cable input switched off.
    EXPECT_EQ(dsptx_vac_open(0, "no such cable", 2, kAudio, kRate), -1);
    EXPECT_EQ(tx_channel.vac_on, 0);
}

}  // namespace
