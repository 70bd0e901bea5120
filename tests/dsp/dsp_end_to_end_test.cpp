// Generated I/Q and microphone audio through the DSP layers, the real engine
// and PortAudio on ALSA file devices; what comes out is measured.
#include "dsp/dsprx.h"
#include "dsp/dsptx.h"
#include "tests/dsp/alsa_test_home.h"
#include "tests/dsp/signal_measure.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr int kInSize = 4096, kInRate = 192000, kOutSize = 1024, kOutRate = 48000;
constexpr double kShift = 10000.0, kTone = 1000.0, kLevel = 1e-4;
constexpr int kBlocks = 24, kSettleBlocks = 4;

double db(double x)
{
    return 20.0 * std::log10(std::max(x, 1e-12));
}

// A tone at kShift + kTone in (Q, I) pairs: the receiver tuned kShift above
// the centre hears kTone in USB.
class IqTone {
public:
    void next(std::vector<double> &block)
    {
        block.resize(2 * kInSize);
        for (int k = 0; k < kInSize; k++, n_++) {
            const double phase = 2.0 * std::numbers::pi * (kShift + kTone) * double(n_) / kInRate;
            block[2 * k] = kLevel * std::sin(phase);
            block[2 * k + 1] = kLevel * std::cos(phase);
        }
    }

private:
    long n_ = 0;
};

// The frames of a capture without the silence an unpaced device plays when
// its queue is empty (or the channel's start-up delay holds).
template <typename T>
std::vector<std::pair<T, T>> sounding_frames(const std::vector<T> &samples)
{
    std::vector<std::pair<T, T>> frames;
    for (size_t f = 0; 2 * f + 1 < samples.size(); f++)
        if (samples[2 * f] != 0 || samples[2 * f + 1] != 0)
            frames.push_back({samples[2 * f], samples[2 * f + 1]});
    return frames;
}

template <typename T>
std::vector<double> side(const std::vector<std::pair<T, T>> &frames, bool right, double scale,
                         size_t skip)
{
    std::vector<double> x;
    for (size_t i = skip; i < frames.size(); i++)
        x.push_back((right ? frames[i].second : frames[i].first) * scale);
    return x;
}

class ReceiveEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(dsprx_init(kInSize, kInRate, kInSize, kInRate, kOutSize, kOutRate, 20), 0);
        DspRxChannel &rx = rx_channels[0];
        rx.eq_run = 0;  // a flat response, so the level is the chain's gain alone
        rx.agc_mode = AGC_OFF;
        dsprx_set_freq_shift(0, 1, kShift);  // stored while closed: the open applies it
        dsprx_open(0);
        ASSERT_EQ(dsprx_create_analyzer(0), 0);
        dsprx_set_analyzer(0, kInSize, 200, 0.0, 0.0, ANALYZER_WINDOW_HANN);
        dsprx_reconfig_analyzer(0, ANALYZER_DETECTOR_PEAK, ANALYZER_AVERAGE_NONE, 1, 1);
        dsprx_set_mode(0, 1);
        dsprx_set_passband(0, 150, 2850);
        dsprx_start(0);
        dsprx_set_panel_gain(0, 50);  // 0.5 in USB
    }
    void TearDown() override
    {
        dsprx_vac_close(0);
        dsprx_stop(0);
        dsprx_close(0);
        dsprx_destroy_analyzer(0);
        delete rx_audio_output;
        rx_audio_output = nullptr;
    }
    void run_blocks(int blocks)
    {
        std::vector<double> in, out(2 * kOutSize);
        for (int b = 0; b < blocks; b++) {
            tone_.next(in);
            ASSERT_EQ(dsprx_exchange(0, in.data(), out.data()), 0);
            wait_until_taken(rx_audio_output);
            wait_until_taken(rx_vac_output);
        }
    }

    AlsaTestHome home_;
    IqTone tone_;
};

// The AGC off gives the chain 60 dB, the panel 0.5: a 1e-4 (-80 dBFS) tone plays at 0.05.
constexpr double kExpectedAudio = kLevel * 1000.0 * 0.5;

TEST_F(ReceiveEndToEnd, UsbToneReachesTheSpeakerAtItsLevel)
{
    run_blocks(kBlocks);
    rx_audio_output->audio_output_close();
    const auto frames = sounding_frames(floats_of(home_.read("speaker.raw")));
    ASSERT_GE(frames.size(), size_t((kBlocks - 4) * kOutSize));
    const size_t skip = kSettleBlocks * kOutSize;
    for (bool right : {false, true}) {
        const std::vector<double> x = side(frames, right, 1.0, skip);
        EXPECT_NEAR(db(tone_amplitude(x, kTone, kOutRate)), db(kExpectedAudio), 1.0) << right;
        EXPECT_LT(db(tone_amplitude(x, 2 * kTone, kOutRate)), db(kExpectedAudio) - 30) << right;
    }
}

// The panadapter's row has its peak right of centre, where the tone is.
TEST_F(ReceiveEndToEnd, AnalyzerShowsTheSignalRightOfCentre)
{
    run_blocks(8);
    std::vector<float> pixels(kInSize);
    int ready = 0;
    dsprx_get_pixels(0, pixels.data(), &ready);
    ASSERT_EQ(ready, 1);
    const int peak = int(std::max_element(pixels.begin(), pixels.end()) - pixels.begin());
    const int expected = int(kInSize * (0.5 + (kShift + kTone) / kInRate));
    EXPECT_NEAR(peak, expected, 3);
}

// A stop and start keeps the tuning: the receiver still hears the tone.
TEST_F(ReceiveEndToEnd, ReopenedChannelStillHearsTheTunedSignal)
{
    dsprx_stop(0);
    dsprx_close(0);
    dsprx_open(0);
    dsprx_set_mode(0, 1);
    dsprx_set_passband(0, 150, 2850);
    dsprx_start(0);
    run_blocks(kBlocks);
    rx_audio_output->audio_output_close();
    // Measured from after the fade-in, not back from the end: how much of the
    // tail the device had written when the stream closed depends on when
    // PortAudio's thread last ran.
    const auto frames = sounding_frames(floats_of(home_.read("speaker.raw")));
    ASSERT_GE(frames.size(), size_t((kSettleBlocks + 4) * kOutSize));
    const std::vector<double> x = side(frames, false, 1.0, kSettleBlocks * kOutSize);
    EXPECT_NEAR(db(tone_amplitude(x, kTone, kOutRate)), db(kExpectedAudio), 1.0);
}

// The cable runs at its own rate through the resampler, at its own gain.
TEST_F(ReceiveEndToEnd, VirtualCablePlaysTheToneAtItsOwnRate)
{
    const int vac_rate = 9600;
    ASSERT_EQ(dsprx_vac_open(0, "vac_out", 2, kOutSize, vac_rate), 0);
    ASSERT_EQ(rx_channels[0].vac_on, 1);
    dsprx_vac_gain(0, 200);
    run_blocks(kBlocks);
    dsprx_vac_close(0);
    const auto frames = sounding_frames(shorts_of(home_.read("vac_out.raw")));
    const size_t per_block = kOutSize * vac_rate / kOutRate;
    ASSERT_GE(frames.size(), (kBlocks - 6) * per_block);
    const std::vector<double> x = side(frames, false, 1.0 / 32767, kSettleBlocks * per_block);
    EXPECT_NEAR(db(tone_amplitude(x, kTone, vac_rate)), db(2.0 * kExpectedAudio), 1.0);
    EXPECT_LT(db(tone_amplitude(x, 2 * kTone, vac_rate)), db(2.0 * kExpectedAudio) - 30);
}

// The recording holds exactly what the speaker played, as 16-bit samples.
TEST_F(ReceiveEndToEnd, RecordingMatchesWhatWasPlayed)
{
    const QString folder = home_.settingsFolder();  // the program makes it at start
    ASSERT_EQ(dsprx_record_start(0, "audio.wav"), 0);
    run_blocks(10);
    ASSERT_EQ(dsprx_record_stop(0), 0);
    rx_audio_output->audio_output_close();

    QFile f(folder + "audio.wav");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray wav = f.readAll();
    ASSERT_EQ(wav.size(), 44 + 10 * kOutSize * 4);
    EXPECT_EQ(wav.mid(0, 4), "RIFF");
    EXPECT_EQ(qFromLittleEndian<uint32_t>(wav.constData() + 4), uint32_t(wav.size() - 8));
    EXPECT_EQ(qFromLittleEndian<uint32_t>(wav.constData() + 40), uint32_t(wav.size() - 44));
    EXPECT_EQ(qFromLittleEndian<uint32_t>(wav.constData() + 24), uint32_t(kOutRate));
    // Both in 16 bits, without the silence between the buffers the device played.
    const auto recorded = sounding_frames(shorts_of(wav.mid(44)));
    std::vector<short> played16;
    for (float s : floats_of(home_.read("speaker.raw")))
        played16.push_back(short(s * 32767.0f));
    const auto played = sounding_frames(played16);
    ASSERT_GE(played.size(), size_t(6 * kOutSize));
    ASSERT_GE(recorded.size(), played.size());
    EXPECT_TRUE(std::equal(played.begin(), played.end(), recorded.begin()));
}

constexpr int kTxAudio = 4096, kTxAudioRate = 48000, kTxOut = 4 * kTxAudio, kTxRate = 192000;

QByteArray mic_tone(int frames)
{
    std::vector<double> left(frames), right(frames, 0.0);
    for (int i = 0; i < frames; i++)
        left[i] = 0.3 * std::sin(2.0 * std::numbers::pi * kTone * i / kTxAudioRate);
    return float_stereo_bytes(left, right);
}

class TransmitEndToEnd : public ::testing::Test {
protected:
    TransmitEndToEnd() : home_(mic_tone(kTxAudio * 16)) {}
    void SetUp() override
    {
        ASSERT_EQ(dsptx_init(kTxAudio, kTxAudioRate, kTxAudio, kTxAudioRate, kTxOut, kTxRate, 20),
                  0);
        dsptx_monitor_off(0);
        dsptx_audio_gain(0, 100);
        dsptx_open(0);
        dsptx_create_analyzer(0);
        dsptx_set_analyzer(0, 1000, 200, 0.0, 0.0, ANALYZER_WINDOW_HANN);
        dsptx_start(0);
    }
    void TearDown() override
    {
        dsptx_stop(0);
        dsptx_close(0);
        dsptx_destroy_analyzer(0);
        delete tx_mic_input;
        tx_mic_input = nullptr;
    }
    // The (I, Q) samples the radio would send for `blocks` blocks, after
    // the ramp-up blocks; from the microphone or from silence.
    std::vector<std::complex<double>> transmit(int blocks, bool microphone)
    {
        std::vector<double> in(2 * kTxAudio, 0.0), out(2 * kTxOut);
        std::vector<sdrio_sample> iq(kTxOut);
        std::vector<std::complex<double>> sent;
        for (int b = 0; b < blocks; b++) {
            if (microphone) {
                EXPECT_EQ(dsptx_read_input(0, in.data(), kTxAudio), 0);
            }
            EXPECT_EQ(dsptx_exchange(0, in.data(), out.data(), iq.data()), 0);
            if (b >= 2)
                for (const sdrio_sample &s : iq)
                    sent.push_back({s.i, s.q});
        }
        return sent;
    }
    AlsaTestHome home_;
};

TEST_F(TransmitEndToEnd, MicrophoneToneGoesOutOnTheChosenSideband)
{
    dsptx_set_mode(0, 1);
    const auto usb = transmit(6, true);
    ASSERT_FALSE(usb.empty());
    const double upper = complex_tone_amplitude(usb, kTone, kTxRate);
    const double lower = complex_tone_amplitude(usb, -kTone, kTxRate);
    EXPECT_GT(upper, 0.05);
    EXPECT_GT(db(upper) - db(lower), 30.0) << "USB: the tone sits right of the carrier";

    dsptx_set_mode(0, 0);
    const auto lsb = transmit(6, true);
    EXPECT_GT(db(complex_tone_amplitude(lsb, -kTone, kTxRate)) -
                  db(complex_tone_amplitude(lsb, kTone, kTxRate)),
              30.0)
        << "LSB: left of the carrier";
}

// Tuning puts a carrier at the tune offset whatever the microphone does.
TEST_F(TransmitEndToEnd, PostGeneratorMakesACarrierAtTheTuneOffset)
{
    for (double offset : {1000.0, -1000.0}) {
        dsptx_set_mode(0, offset > 0 ? 1 : 0);
        dsptx_set_postgen(0, POSTGEN_TONE, 1.0, 1.0, offset, offset, 1);
        const auto sent = transmit(6, false);
        const double carrier = complex_tone_amplitude(sent, offset, kTxRate);
        EXPECT_NEAR(db(carrier), 0.0, 1.0) << offset;
        EXPECT_LT(db(complex_tone_amplitude(sent, -offset, kTxRate)), -30.0) << offset;
    }
    dsptx_set_postgen(0, POSTGEN_TONE, 0, 0, 0, 0, 0);
    const auto silent = transmit(4, false);
    EXPECT_LT(db(complex_tone_amplitude(silent, -1000.0, kTxRate)), -60.0);
}

// At every radio rate the layer hands on exactly the pairs the engine gave
// for the block: none left over from an earlier block, none dropped, and
// over a long run as many as the audio in at the radio's rate.
class TransmitRate : public ::testing::TestWithParam<int> {};

TEST_P(TransmitRate, RadioGetsExactlyTheFreshSamples)
{
    const int rate = GetParam();
    constexpr int kRadioBlock = 4096, kRunBlocks = 200;
    constexpr double kToneHz = 1000.0;
    // The settings' sizes for a 4096-sample radio block at this rate.
    const int audio = int(kRadioBlock / (double(rate) / kTxAudioRate));
    AlsaTestHome home;
    ASSERT_EQ(dsptx_init(audio, kTxAudioRate, audio, kTxAudioRate, kRadioBlock, rate, 20), 0);
    dsptx_open(0);
    dsptx_set_mode(0, 1);
    dsptx_set_postgen(0, POSTGEN_TONE, 0.5, 0.5, kToneHz, kToneHz, 1);
    dsptx_start(0);
    std::vector<double> in(2 * size_t(audio), 0.0), out(2 * size_t(kRadioBlock));
    std::vector<sdrio_sample> iq(kRadioBlock);
    std::vector<std::complex<double>> sent;
    long long frames = 0;
    for (int b = 0; b < kRunBlocks; b++) {
        std::fill(out.begin(), out.end(), std::nan(""));
        std::fill(iq.begin(), iq.end(), sdrio_sample{9.0f, 9.0f});
        ASSERT_EQ(dsptx_exchange(0, in.data(), out.data(), iq.data()), 0);
        frames += audio;
        const int fresh = dsptx_produced(0);
        ASSERT_GT(fresh, 0);
        ASSERT_LE(fresh, dsptx_out_size(0));
        // The engine wrote exactly `fresh` pairs, and the radio gets just those.
        ASSERT_FALSE(std::isnan(out[2 * size_t(fresh) - 1])) << "block " << b;
        if (fresh < kRadioBlock) {
            ASSERT_TRUE(std::isnan(out[2 * size_t(fresh)])) << "block " << b;
            ASSERT_EQ(iq[size_t(fresh)].i, 9.0f) << "block " << b;
        }
        for (int k = 0; k < fresh; k++)
            sent.push_back({iq[size_t(k)].i, iq[size_t(k)].q});
        ASSERT_LT(std::abs(double(sent.size()) - double(frames) * rate / kTxAudioRate), 1.0) << "block " << b;
    }
    dsptx_stop(0);
    dsptx_close(0);
    delete tx_mic_input;
    tx_mic_input = nullptr;
    const ToneFit fit = fit_complex_tone(sent, kToneHz, rate, sent.size() / 4);
    EXPECT_NEAR(db(fit.amplitude), db(0.5), 1.0);
    EXPECT_GE(fit.sinad_db, 60.0) << "the tone runs on across the block joins";
}

INSTANTIATE_TEST_SUITE_P(Rates, TransmitRate, ::testing::Values(44100, 192000, 2000000, 2400000, 2500000));

QByteArray cable_tone(int frames, int rate)
{
    std::vector<short> v(frames);
    for (int i = 0; i < frames; i++)
        v[i] = short(16000 * std::sin(2.0 * std::numbers::pi * kTone * i / rate));
    return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(v.size() * 2));
}

// A mono cable at 9600 Hz through the engine's resampler: every call gives
// exactly one block at the audio rate, the tone on both sides at the gain.
TEST(TransmitCableEndToEnd, MonoCableFeedsWholeBlocksAtTheAudioRate)
{
    AlsaTestHome home({}, cable_tone(9600 * 4, 9600));
    ASSERT_EQ(dsptx_init(kTxAudio, kTxAudioRate, kTxAudio, kTxAudioRate, kTxOut, kTxRate, 20),
              0);
    ASSERT_EQ(dsptx_vac_open(0, "vac_in", 1, kTxAudio, 9600), 0);
    ASSERT_EQ(tx_channel.vac_on, 1);
    dsptx_vac_gain(0, 50);
    std::vector<double> left, right;
    std::vector<double> in(2 * kTxAudio + 2, 9.0);
    for (int b = 0; b < 12; b++) {
        ASSERT_EQ(dsptx_read_input(0, in.data(), kTxAudio), 0);
        ASSERT_EQ(in[2 * kTxAudio], 9.0) << "nothing past the block";
        if (b >= 1)
            for (int k = 0; k < kTxAudio; k++) {
                left.push_back(in[2 * k]);
                right.push_back(in[2 * k + 1]);
            }
    }
    dsptx_vac_close(0);
    const double expected = 0.5 * 16000.0 / 32768.0;
    EXPECT_NEAR(db(tone_amplitude(left, kTone, kTxAudioRate)), db(expected), 1.0);
    EXPECT_EQ(left, right);
    delete tx_mic_input;
    tx_mic_input = nullptr;
}

}  // namespace
