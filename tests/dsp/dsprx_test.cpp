// The receive layer against the recording stand-in of the engine, with the
// sound devices on ALSA files where audio is looked at.
#include "dsp/dsprx.h"
#include "tests/dsp/alsa_test_home.h"
#include "tests/dsp/fake_wdsp.h"

#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>

namespace {

// Drives the dsprx functions and checks the traces they leave: the rx_channels records, the
// ordered list of engine calls and the samples in the raw device files. The fixture initialises
// both receivers and then empties the call list, so a test sees what its own calls sent. Setting
// tests change a value, clear the list, make a call and compare names and arguments. Audio tests
// open a channel, push blocks through the exchange, close the device and then read its file. The
// device objects are globals, so they must be deleted and nulled before the next test starts.
constexpr int kInSize = 4096, kInRate = 192000, kOutSize = 1024, kOutRate = 48000;

using Names = std::vector<std::string>;

// The home_ member is built with the fixture, before SetUp runs, so the ALSA files are in place
// when dsprx_init opens the speaker.
class DspRx : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A block of 4096 frames at 192000 becomes exactly 1024 at 48000, so each exchange fills
        // the whole output block.
        status_ = dsprx_init(kInSize, kInRate, kInSize, kInRate, kOutSize, kOutRate, 20);
        fake_wdsp_reset();
    }
    void TearDown() override
    {
        // Closing with no cable open is allowed and returns 0, so tests that never opened one, or
        // closed it themselves, can share this path.
        dsprx_vac_close(0);
        delete rx_audio_output;
        // The pointer is global and outlives the fixture; left dangling it would be seen by the
        // next test.
        rx_audio_output = nullptr;
    }
    // Runs blocks through the exchange, letting the unpaced devices take them.
    void exchange_blocks(int blocks)
    {
        // Buffers hold two doubles per frame, hence the factor of two on both sizes.
        std::vector<double> in(2 * kInSize, 0.0), out(2 * kOutSize, 0.0);
        for (int b = 0; b < blocks; b++) {
            // A failed ASSERT leaves this helper only; the calling test carries on after it.
            ASSERT_EQ(dsprx_exchange(0, in.data(), out.data()), 0);
            // Waiting after each block keeps the producer from outrunning the device, so the later
            // frame counts do not depend on timing. With no cable open the second wait is given a
            // null pointer.
            wait_until_taken(rx_audio_output);
            wait_until_taken(rx_vac_output);
        }
    }
    // Gives the arguments of the latest call with exactly this name, or an empty vector if there
    // was none.
    std::vector<double> last_args(const std::string &name)
    {
        std::vector<double> args;
        for (const FakeWdspCall &c : fake_wdsp_calls(name))
            if (c.name == name)
                args = c.args;
        return args;
    }

    AlsaTestHome home_;
    int status_ = 0;
};

// Compares the records straight after init, before any channel is opened, so the values come from
// dsprx_init and not from a setter or dsprx_open.
TEST_F(DspRx, InitGivesBothRecordsTheirDefaultsAndOpensTheSpeaker)
{
    EXPECT_EQ(status_, 0);
    ASSERT_NE(rx_audio_output, nullptr);
    EXPECT_TRUE(rx_audio_output->is_open());
    for (int ch = 0; ch < kNumRxChannels; ch++) {
        const DspRxChannel &rx = rx_channels[ch];
        EXPECT_EQ(rx.channel, ch);
        EXPECT_EQ(rx.in_size, kInSize);
        EXPECT_EQ(rx.out_rate, kOutRate);
        EXPECT_EQ(rx.agc_mode, AGC_MEDIUM);
        EXPECT_EQ(rx.panel_gain, 0.05);
        EXPECT_EQ(rx.shift_run, 1);
        EXPECT_EQ(rx.bfo, 1);
        // Index 7 is the last of the eight equaliser points that SetRXAEQProfile sends.
        EXPECT_EQ(rx.eq_freq[7], 20000);
        EXPECT_EQ(rx.eq_gain[0], 0.0);
        EXPECT_EQ(rx.eq_gain[1], 1.0);
        EXPECT_EQ(rx.emnr_gain_method, 3);
        EXPECT_EQ(rx.emnr_zeta_thresh, -0.5);
        EXPECT_EQ(rx.anr_gain, 0.0016);
        EXPECT_EQ(rx.squelch_threshold, 0.25);
        // The display number equals the receiver number, which keeps the spectra of the two
        // receivers apart.
        EXPECT_EQ(rx.analyzer.display, ch);
        EXPECT_EQ(rx.analyzer.fft, kInSize);
        EXPECT_EQ(rx.analyzer.display_sample_rate, kInRate);
        EXPECT_EQ(rx.analyzer.fps, 20);
        EXPECT_EQ(rx.analyzer.average_mode, ANALYZER_AVERAGE_TIME);
    }
}

// Without the stored shift the receiver would hear the centre of the span
// after a stop and start while the display still marks the tuned offset.
TEST_F(DspRx, OpenSendsTheWholeRecordIncludingTheTuningShift)
{
    // The values are set before the channel is opened, so they can reach the engine in dsprx_open
    // only through the record.
    dsprx_set_freq_shift(0, 1, 1234.5);
    dsprx_set_nb1(0, 1);
    // Removes the calls of the two setters; otherwise they would stand in front of OpenChannel in
    // the list.
    fake_wdsp_reset();
    dsprx_open(0);
    const Names names = fake_wdsp_names();
    // The comparison covers order as well as content: OpenChannel comes before anything that
    // addresses the channel, and each create call comes before the calls that configure what it
    // made.
    const Names expected{
        "OpenChannel", "create_anbEXT", "create_nobEXT", "RXASetNC", "RXASetMP", "SetRXAAGCMode",
        "SetRXAAGCSlope", "SetRXAAGCTop", "SetRXAAGCAttack", "SetRXAAGCHang", "SetRXAAGCDecay",
        "SetRXAAGCHangThreshold", "SetRXAAMDSBMode", "SetRXAShiftRun", "SetRXAShiftFreq",
        "SetEXTANBRun", "SetEXTNOBRun", "SetRXAEMNRPosition", "SetRXAEMNRgainMethod",
        "SetRXAEMNRnpeMethod", "SetRXAEMNRtrainZetaThresh", "SetRXAEMNRtrainT2", "SetRXAEMNRRun",
        "SetRXAEMNRaeRun", "SetRXAANRVals", "SetRXAANRRun", "SetRXAANFRun", "SetRXASNBARun",
        "SetRXAPreGenMode", "SetRXAPreGenToneMag", "SetRXAPreGenToneFreq",
        "SetRXAPreGenSweepFreq", "SetRXAPreGenSweepRate", "SetRXAPreGenRun", "SetRXAPanelGain1",
        "SetRXAPanelBinaural", "SetRXAPanelRun", "SetRXAEQProfile", "SetRXAEQRun",
        "create_divEXT", "SetEXTDIVRotate", "SetEXTDIVRun"};
    EXPECT_EQ(names, expected);
    // The first recorded argument is the receiver number, the rest are the values sent.
    EXPECT_EQ(last_args("SetRXAShiftFreq"), (std::vector<double>{0, 1234.5}));
    EXPECT_EQ(last_args("SetEXTANBRun"), (std::vector<double>{0, 1}));
    // The arguments follow the order of OpenChannel's parameters: channel, input and DSP sizes,
    // the three rates, type 0 for a receiver, state 0 so it opens stopped, the four delay and slew
    // times, and the bfo flag.
    EXPECT_EQ(last_args("OpenChannel"), (std::vector<double>{0, kInSize, kInSize, kInRate, kInRate,
                                                             kOutRate, 0, 0, 0.01, 0.025, 0.0,
                                                             0.01, 1}));
    // Decay 250 and hang threshold 100 are the same pair that mode 3 has in the AGC table further
    // down, so opening and dsprx_set_agc agree on them.
    EXPECT_EQ(last_args("SetRXAAGCDecay"), (std::vector<double>{0, 250}));
    EXPECT_EQ(last_args("SetRXAAGCHangThreshold"), (std::vector<double>{0, 100}));
}

// Opening receiver 0 ends with create_divEXT and its two settings; for receiver 1 that tail must
// be left out.
TEST_F(DspRx, SecondReceiverOpensWithoutTheDiversityUnit)
{
    dsprx_open(1);
    EXPECT_TRUE(fake_wdsp_names("create_divEXT").empty());
    EXPECT_EQ(last_args("OpenChannel")[0], 1);
}

// One row per mode: the engine calls expected for a deviation and a squelch change, and the stored
// gain after a volume of 10. An empty list means that nothing may be sent in that mode.
struct ModeCase {
    int mode;
    Names deviation_calls;
    Names squelch_calls;
    double panel_gain_at_10;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModeCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ModeCase &c, std::ostream *os)
{
    *os << "mode " << c.mode;
}

// Deriving from DspRx gives the parameterised test the same SetUp, TearDown and helpers.
class DspRxModes : public DspRx, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DspRxModes, DeviationSquelchAndVolumeFollowTheMode)
{
    const ModeCase &c = GetParam();
    // The mode goes first because the three setters below choose their engine calls, or their
    // scaling, by the mode stored here.
    dsprx_set_mode(0, c.mode);
    fake_wdsp_reset();
    dsprx_set_fm_deviation(0, 2500);
    EXPECT_EQ(fake_wdsp_names(), c.deviation_calls);
    fake_wdsp_reset();
    dsprx_set_squelch(0, 1, 0.4);
    EXPECT_EQ(fake_wdsp_names(), c.squelch_calls);
    // The record takes the new values in every mode, even where no engine call was made, so a
    // value set in one mode is not lost on a change to another.
    EXPECT_EQ(rx_channels[0].squelch_threshold, 0.4);
    EXPECT_EQ(rx_channels[0].fm_squelch_run, 1);
    EXPECT_EQ(rx_channels[0].am_squelch_run, 1);
    EXPECT_EQ(rx_channels[0].fm_deviation, 2500);
    fake_wdsp_reset();
    dsprx_set_panel_gain(0, 10);
    // The scaling depends on the mode: 10 is stored as 0.1 in modes 1 and 5, as 0.2 in modes 6 and
    // 10, and as 0.02 in mode 12.
    EXPECT_DOUBLE_EQ(rx_channels[0].panel_gain, c.panel_gain_at_10);
    EXPECT_EQ(fake_wdsp_names(), (Names{"SetRXAPanelGain1", "SetRXAPanelPan"}));
}

// The suite names each case by its mode number, so a second row for the same mode would need a
// longer name to stay unique.
INSTANTIATE_TEST_SUITE_P(
    Modes, DspRxModes,
    ::testing::Values(
        ModeCase{1, {}, {}, 0.1},
        ModeCase{5, {"SetRXAFMDeviation"}, {"SetRXAFMSQThreshold", "SetRXAFMSQRun"}, 0.1},
        ModeCase{6, {}, {"SetRXAAMSQThreshold", "SetRXAAMSQRun"}, 0.2},
        ModeCase{10, {}, {}, 0.2},
        ModeCase{12, {"SetRXAWFMDeviation"}, {"SetRXAWFMSQThreshold", "SetRXAWFMSQRun"}, 0.02}),
    [](const ::testing::TestParamInfo<ModeCase> &info) {
        return "Mode" + std::to_string(info.param.mode);
    });

TEST_F(DspRx, AgcModeSendsItsTimeConstants)
{
    struct Case {
        int mode;
        std::vector<double> values;  // attack, hang, decay, hang threshold; empty: none sent
    };
    // The rows run in order on one receiver, and the last depends on the one before: mode 7 sends
    // 2, 0, 50 and 100 because mode 4 left them in the record.
    const Case cases[] = {{0, {}},
                          {1, {2, 2000, 2000, 0}},
                          {2, {2, 1000, 500, 0}},
                          {3, {2, 0, 250, 100}},
                          {4, {2, 0, 50, 100}},
                          {7, {2, 0, 50, 100}}};  // out of range: the stored values again
    for (const Case &c : cases) {
        fake_wdsp_reset();
        dsprx_set_agc(0, c.mode, 35, 80.0);
        const std::vector<FakeWdspCall> calls = fake_wdsp_calls();
        // Three calls are made in any case and four more carry the time constants. The ASSERT also
        // guards the indexing below, which would run past the end of a shorter list.
        ASSERT_EQ(calls.size(), c.values.empty() ? 3u : 7u) << c.mode;
        // The mode is passed on unchanged, even the out-of-range 7.
        EXPECT_EQ(calls[0].args, (std::vector<double>{0, double(c.mode)}));
        // The time constants start at the fourth call, so value i belongs to calls[3 + i]; args[1]
        // is the value after the receiver number.
        for (size_t i = 0; i < c.values.size(); i++)
            EXPECT_EQ(calls[3 + i].args[1], c.values[i]) << c.mode << " " << calls[3 + i].name;
    }
}

TEST_F(DspRx, NoiseReductionSendsItsParametersOnlyWhenSwitchedOn)
{
    rx_channels[0].emnr_t2 = 0.3;  // as the configuration dialog stores it
    dsprx_set_nr2(0, 1);
    // The run call comes last, so the parameters are already in place when the noise reduction
    // starts.
    EXPECT_EQ(fake_wdsp_names(),
              (Names{"SetRXAEMNRgainMethod", "SetRXAEMNRnpeMethod", "SetRXAEMNRaeRun",
                     "SetRXAEMNRPosition", "SetRXAEMNRtrainZetaThresh", "SetRXAEMNRtrainT2",
                     "SetRXAEMNRRun"}));
    EXPECT_EQ(last_args("SetRXAEMNRtrainT2"), (std::vector<double>{0, 0.3}));
    fake_wdsp_reset();
    dsprx_set_nr2(0, 0);
    // Switching off sends the run flag alone and leaves the parameters as they were.
    EXPECT_EQ(fake_wdsp_names(), (Names{"SetRXAEMNRRun"}));
    fake_wdsp_reset();
    dsprx_set_nr(0, 1);
    dsprx_set_nr(0, 0);
    // The list covers both calls: values and run from switching on, then the single run from
    // switching off.
    EXPECT_EQ(fake_wdsp_names(), (Names{"SetRXAANRVals", "SetRXAANRRun", "SetRXAANRRun"}));
    EXPECT_EQ(fake_wdsp_calls("SetRXAANRVals")[0].args,
              (std::vector<double>{0, 64, 16, 0.0016, 0.1}));
}

TEST_F(DspRx, EqualiserProfileSendsTheStoredPoints)
{
    // Written directly into the record of receiver 1, to show that the profile is built from
    // stored points and for the receiver asked for.
    rx_channels[1].eq_gain[3] = -6.0;
    dsprx_set_eq_profile(1);
    const std::vector<double> args = last_args("SetRXAEQProfile");
    // The recorded list is the channel, the count of 8, eight frequencies and eight gains: 2 + 8 +
    // 8 = 18. Frequencies therefore start at index 2 and gains at index 10.
    ASSERT_EQ(args.size(), 18u);
    EXPECT_EQ(args[0], 1);
    EXPECT_EQ(args[1], 8);
    EXPECT_EQ(args[2 + 4], 6000);
    EXPECT_EQ(args[10 + 3], -6.0);
}

TEST_F(DspRx, DiversityRotatesTheOtherReceiverOntoTheReference)
{
    // Gain 2.0 at a quarter turn gives the rotated receiver the factors 2 cos 90° = 0 and 2 sin
    // 90° = 2, while the reference keeps 1 and 0.
    dsprx_set_diversity(0, 2.0, M_PI / 2, 1, 1);
    EXPECT_EQ(fake_wdsp_names(),
              (Names{"SetEXTDIVOutput", "SetEXTDIVRotate", "SetEXTDIVNr", "SetEXTDIVRun"}));
    EXPECT_EQ(last_args("SetEXTDIVOutput"), (std::vector<double>{0, 0}));
    std::vector<double> rotate = last_args("SetEXTDIVRotate");
    EXPECT_EQ(rotate[2], 1.0);
    // M_PI / 2 is not exactly a quarter turn in floating point, so the cosine comes out as a tiny
    // value rather than zero.
    EXPECT_NEAR(rotate[3], 0.0, 1e-12);
    EXPECT_EQ(rotate[4], 0.0);
    EXPECT_NEAR(rotate[5], 2.0, 1e-12);
    EXPECT_EQ(rx_channels[0].div_run, 1);
    fake_wdsp_reset();
    dsprx_set_diversity(0, 0.5, 0.0, 2, 0);
    EXPECT_EQ(last_args("SetEXTDIVOutput"), (std::vector<double>{0, 1}));
    rotate = last_args("SetEXTDIVRotate");
    // With 2 as the reference the roles swap: the first receiver now carries 0.5 cos 0 = 0.5 and
    // the second stays at 1.
    EXPECT_EQ(rotate[2], 0.5);
    EXPECT_EQ(rotate[3], 1.0);
    fake_wdsp_reset();
    std::vector<double> a(2 * kInSize), b(2 * kInSize), out(2 * kInSize);
    dsprx_diversity_combine(0, a.data(), b.data(), out.data());
    // The combined block has the input size, in frames, although the buffers hold twice as many
    // doubles.
    EXPECT_EQ(last_args("xdivEXT"), (std::vector<double>{0, kInSize}));
}

TEST_F(DspRx, ExchangeErrorSkipsAudioAndSpectrum)
{
    dsprx_open(0);
    fake_wdsp_reset();
    // Must follow the reset, which would put the error back to its default.
    fake_wdsp.exchange_error = 7;
    std::vector<double> in(2 * kInSize), out(2 * kOutSize);
    EXPECT_EQ(dsprx_exchange(0, in.data(), out.data()), 7);
    // The error code is returned as it came, and no Spectrum0 call follows the failed exchange.
    EXPECT_EQ(fake_wdsp_names(), (Names{"fexchange0"}));
    fake_wdsp.exchange_error = 0;
    dsprx_set_nb1(0, 1);
    dsprx_set_nb2(0, 1);
    fake_wdsp_reset();
    EXPECT_EQ(dsprx_exchange(0, in.data(), out.data()), 0);
    // Both noise blankers work on the input before the exchange sees it, and the spectrum is fed
    // last.
    EXPECT_EQ(fake_wdsp_names(), (Names{"xanbEXT", "xnobEXT", "fexchange0", "Spectrum0"}));
}

// Muted, the speaker gets nothing while the cable still gets every frame at
// its own gain; at the DSP's own rate no resampler is made.
TEST_F(DspRx, MuteSilencesTheSpeakerButNotTheCable)
{
    dsprx_open(0);
    // The cable runs at the rate the DSP delivers, which is the case where the resampler stays
    // null.
    ASSERT_EQ(dsprx_vac_open(0, "vac_out", 2, kOutSize, kOutRate), 0);
    EXPECT_EQ(rx_channels[0].vac_on, 1);
    EXPECT_EQ(rx_channels[0].vac_resampler, nullptr);
    dsprx_vac_gain(0, 50);
    dsprx_set_mute(0, 1);
    exchange_blocks(8);
    // The cable is closed before its file is read further down, and the speaker likewise.
    dsprx_vac_close(0);
    EXPECT_EQ(rx_vac_output, nullptr);
    rx_audio_output->audio_output_close();

    const std::vector<float> speaker = floats_of(home_.read("speaker.raw"));
    // A muted speaker may have written zeros or nothing at all; both pass.
    EXPECT_TRUE(std::all_of(speaker.begin(), speaker.end(), [](float s) { return s == 0.0f; }));
    std::vector<short> vac = shorts_of(home_.read("vac_out.raw"));
    // Takes out the silence the device adds around the audio. Left and right stay paired because
    // the engine's levels, 0.25 and -0.5, give no zero samples.
    vac.erase(std::remove(vac.begin(), vac.end(), 0), vac.end());
    // Six of the eight blocks are required, which leaves room for frames lost at the start or the
    // end: 2 x 6 x 1024 = 12288 samples.
    ASSERT_GE(vac.size(), size_t(2 * 6 * kOutSize));
    // The conversion cuts towards zero: 0.5 x 0.25 x 32767 = 4095.875 becomes 4095, and the right
    // side's -8191.75 becomes -8191.
    EXPECT_EQ(vac[0], short(0.5 * 0.25 * 32767));
    EXPECT_EQ(vac[1], short(0.5 * -0.5 * 32767));
}

TEST_F(DspRx, UnmutedSpeakerPlaysTheExchangedAudio)
{
    dsprx_open(0);
    exchange_blocks(8);
    rx_audio_output->audio_output_close();
    std::vector<float> speaker = floats_of(home_.read("speaker.raw"));
    speaker.erase(std::remove(speaker.begin(), speaker.end(), 0.0f), speaker.end());
    ASSERT_GE(speaker.size(), size_t(2 * 6 * kOutSize));
    // The engine's levels arrive unscaled, and both are exact in binary, so they can be compared
    // without a tolerance.
    EXPECT_EQ(speaker[0], 0.25f);
    EXPECT_EQ(speaker[1], -0.5f);
}

// The resampler gives stereo pairs, and at twice the DSP rate twice the
// frames of a block: a mono cable's buffer must still hold them all.
TEST_F(DspRx, MonoCableAtAHigherRateGetsEveryResampledFrame)
{
    dsprx_open(0);
    ASSERT_EQ(dsprx_vac_open(0, "vac_out", 1, kOutSize, 2 * kOutRate), 0);
    ASSERT_NE(rx_channels[0].vac_resampler, nullptr);
    // Two samples per pair, twice the frames, 1024 per block: 4096 samples, although the mono
    // cable finally takes only 2048 of them.
    EXPECT_GE(rx_channels[0].vac_buffer.size(), size_t(2 * 2 * kOutSize));
    dsprx_vac_gain(0, 100);
    exchange_blocks(6);
    // Each block of 1024 frames must come out as 2048.
    for (const FakeWdspCall &c : fake_wdsp_calls("xresampleV"))
        EXPECT_EQ(c.args, (std::vector<double>{kOutSize, 2 * kOutSize}));
    dsprx_vac_close(0);
    // The resampler belongs to the open cable and is released exactly once when that closes.
    EXPECT_EQ(fake_wdsp_names("destroy_resampleV").size(), 1u);
    std::vector<short> vac = shorts_of(home_.read("vac_out.raw"));
    vac.erase(std::remove(vac.begin(), vac.end(), 0), vac.end());
    ASSERT_GE(vac.size(), size_t(4 * 2 * kOutSize));
    // The left level gives 0.25 x 32767 = 8191.75, cut to 8191. A right sample or a mix of both
    // sides would show another value.
    EXPECT_TRUE(std::all_of(vac.begin(), vac.end(), [](short s) { return s == 8191; }))
        << "mono takes the left side only";
}

// The cable output is one device: opened for the second receiver it leaves
// the first, whose blocks then no longer reach it, and closes with the second.
TEST_F(DspRx, CableOpenedForTheOtherReceiverLeavesTheFirst)
{
    dsprx_open(0);
    ASSERT_EQ(dsprx_vac_open(0, "vac_out", 2, kOutSize, kOutRate), 0);
    // No close in between: the second open has to release the cable from receiver 0 itself.
    ASSERT_EQ(dsprx_vac_open(1, "vac_out", 2, kOutSize, kOutRate), 0);
    EXPECT_EQ(rx_channels[0].vac_on, 0);
    EXPECT_EQ(rx_channels[1].vac_on, 1);
    ASSERT_NE(rx_vac_output, nullptr);
    // Blocks go through receiver 0 only, so any sound in the cable's file would have come from the
    // receiver that gave it up.
    exchange_blocks(4);
    EXPECT_EQ(dsprx_vac_close(1), 0);
    EXPECT_EQ(rx_vac_output, nullptr);
    rx_audio_output->audio_output_close();
    const std::vector<short> vac = shorts_of(home_.read("vac_out.raw"));
    EXPECT_TRUE(std::all_of(vac.begin(), vac.end(), [](short s) { return s == 0; }))
        << "the first receiver's blocks went on to the cable it gave up";
}

TEST_F(DspRx, CableThatDoesNotExistLeavesVacOff)
{
    // An unknown device is reported as -1, with no output object left behind.
    EXPECT_EQ(dsprx_vac_open(0, "no such cable", 2, kOutSize, 9600), -1);
    EXPECT_EQ(rx_channels[0].vac_on, 0);
    EXPECT_EQ(rx_vac_output, nullptr);
    EXPECT_EQ(dsprx_vac_close(0), 0);
    // A rate of 9600 needs a resampler, and the engine now refuses one. The open still returns 0,
    // so vac_on, not the return value, tells whether the cable is running.
    fake_wdsp.resampler_available = false;
    EXPECT_EQ(dsprx_vac_open(0, "vac_out", 2, kOutSize, 9600), 0);
    EXPECT_EQ(rx_channels[0].vac_on, 0);
    EXPECT_EQ(rx_vac_output, nullptr);
    EXPECT_TRUE(rx_channels[0].vac_buffer.empty());
}

TEST_F(DspRx, RecordingGoesToTheSettingsFolder)
{
    // The call also makes the folder, so it has to come before the recording starts.
    const QString folder = home_.settingsFolder();
    EXPECT_EQ(dsprx_record_start(0, "audio.wav"), 0);
    EXPECT_TRUE(rx_audio_output->recording());
    EXPECT_EQ(dsprx_record_stop(0), 0);
    QFile f(folder + "audio.wav");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // No block is exchanged between start and stop, so the file holds just the 44 bytes of a plain
    // WAV header.
    EXPECT_EQ(f.size(), 44);
    EXPECT_EQ(dsprx_set_mode(2, 1), -1) << "only receivers 0 and 1 exist";
}

// The caller learns of a recording that could not be created, so the REC
// button does not light over nothing.
TEST_F(DspRx, RecordingThatCannotBeCreatedFails)
{
    home_.settingsFolder();
    // The settings folder exists but the subfolder does not, so creating the file is what fails.
    EXPECT_EQ(dsprx_record_start(0, "no such folder/audio.wav"), kRecordNoFile);
    EXPECT_FALSE(rx_audio_output->recording());
}

// Stands outside the fixture because it needs a home without devices, so it runs its own init and
// cleanup.
TEST(DspRxNoSound, WithoutAnySoundDeviceTheReceiveChainStillRuns)
{
    NoSoundHome home;
    // The init reports the missing speaker, yet the output object is made, and the calls below
    // rely on it.
    EXPECT_EQ(dsprx_init(kInSize, kInRate, kInSize, kInRate, kOutSize, kOutRate, 20), -1);
    ASSERT_NE(rx_audio_output, nullptr);
    dsprx_open(0);
    dsprx_start(0);
    fake_wdsp_reset();
    std::vector<double> in(2 * kInSize), out(2 * kOutSize);
    for (int b = 0; b < 4; b++)
        EXPECT_EQ(dsprx_exchange(0, in.data(), out.data()), 0);
    EXPECT_EQ(fake_wdsp_names("fexchange0").size(), 4u);
    // The engine's left level shows that the decoded audio reaches the caller without a device to
    // play it.
    EXPECT_EQ(out[0], 0.25);
    // The recording is what the speaker is given: without a speaker it does
    // not start, and leaves no header-only file.
    const QString folder = home.settingsFolder();  // made at program start, as the program does
    EXPECT_EQ(dsprx_record_start(0, "audio.wav"), kRecordNoSpeaker);
    EXPECT_FALSE(QFile::exists(folder + "audio.wav"));
    // Exchanging and stopping after the refused start must work too, with no recording under way.
    dsprx_exchange(0, in.data(), out.data());
    dsprx_record_stop(0);
    delete rx_audio_output;
    rx_audio_output = nullptr;
}

}  // namespace
