// The transmit path of a channel: stereo audio in at the audio rate, (Q, I)
// at the radio rate out, exact block sizes, ramps, and the sideband the
// transmit chain makes.
#include "signal_helpers.h"

#include <gtest/gtest.h>

namespace {

// Amplitude of the complex component at f Hz in (Q, I) pairs [from, to).
double iq_tone(const std::vector<double> &qi, double rate, double f, size_t from, size_t to)
{
    std::complex<double> acc = 0.0;
    double norm = 0.0;
    const double n = static_cast<double>(to - from);
    for (size_t k = from; k < to; ++k) {
        const double t = 2.0 * sig::kPi * (static_cast<double>(k - from) + 0.5) / n;
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        acc += w * std::complex<double>(qi[2 * k + 1], qi[2 * k]) * std::polar(1.0, -2.0 * sig::kPi * f * static_cast<double>(k) / rate);
        norm += w;
    }
    return std::abs(acc) / norm;
}

struct TxRun {
    std::vector<double> iq;
    bool sizes_exact = true;
};

TxRun transmit(int mode, double low, double high, int out_rate, double seconds, bool start)
{
    const int frames = 1024;
    const int out_size = frames * out_rate / 48000;
    OpenChannel(8, frames, frames, 48000, 48000, out_rate, 1, 0, 0.01, 0.025, 0.0, 0.01, 0);
    SetTXAMode(8, mode);
    SetTXABandpassFreqs(8, low, high);
    SetTXABandpassRun(8, 1);
    SetTXAPanelSelect(8, 2);
    SetTXAPanelGain1(8, 1.0);
    SetTXAPanelRun(8, 1);
    SetTXAPostGenRun(8, 0);
    if (start)
        SetChannelState(8, 1, 0);
    TxRun run;
    std::vector<double> in(2 * frames), out(2 * static_cast<size_t>(out_size) + 32);
    long n = 0;
    const int blocks = static_cast<int>(seconds * 48000 / frames);
    for (int b = 0; b < blocks; ++b) {
        for (int k = 0; k < frames; ++k, ++n) {
            in[2 * static_cast<size_t>(k)] = 0.3 * std::cos(2.0 * sig::kPi * 1000.0 * n / 48000.0);
            in[2 * static_cast<size_t>(k) + 1] = 0.0;
        }
        std::fill(out.begin(), out.end(), std::nan(""));
        int error = 1;
        fexchange0(8, in.data(), out.data(), &error);
        EXPECT_EQ(error, 0);
        for (size_t k = 0; k < out.size(); ++k)
            if (std::isnan(out[k]) != (k >= 2 * static_cast<size_t>(out_size)))
                run.sizes_exact = false;
        run.iq.insert(run.iq.end(), out.begin(), out.begin() + 2 * out_size);
    }
    CloseChannel(8);
    return run;
}

// USB puts the 1 kHz audio tone at +1 kHz, LSB at -1 kHz, with the other
// side far down, at the radio rates the program uses.
TEST(ChannelTx, SidebandAtTheRadioRate)
{
    for (int out_rate : {48000, 192000}) {
        TxRun usb = transmit(1, 23.0, 23000.0, out_rate, 1.0, true);
        EXPECT_TRUE(usb.sizes_exact) << out_rate;
        const size_t from = static_cast<size_t>(0.5 * out_rate), to = static_cast<size_t>(0.9 * out_rate);
        const double wanted = iq_tone(usb.iq, out_rate, 1000.0, from, to);
        EXPECT_GT(wanted, 1e-3) << out_rate;
        EXPECT_LT(sig::db(iq_tone(usb.iq, out_rate, -1000.0, from, to) / wanted), -60.0) << out_rate;
        TxRun lsb = transmit(0, -23000.0, -23.0, out_rate, 1.0, true);
        EXPECT_LT(sig::db(iq_tone(lsb.iq, out_rate, 1000.0, from, to) / iq_tone(lsb.iq, out_rate, -1000.0, from, to)), -60.0);
    }
}

// Before a start the transmitter sends nothing; after it, the ramp delay
// passes in silence first.
TEST(ChannelTx, SilentUntilStartedThenRampDelay)
{
    TxRun idle = transmit(1, 23.0, 23000.0, 192000, 0.2, false);
    for (double v : idle.iq)
        ASSERT_EQ(v, 0.0);
    TxRun run = transmit(1, 23.0, 23000.0, 192000, 0.3, true);
    for (size_t k = 0; k < 2 * static_cast<size_t>(0.0099 * 192000); ++k)
        ASSERT_EQ(run.iq[k], 0.0) << k;
}

// Audio through the transmit channel and straight into a receive channel at
// the radio rate: what comes out of the receiver, tone by tone.
double loopback_level(int mode, double low, double high, double audio_freq, double audio_level)
{
    const int frames = 1024, radio = 4096;
    OpenChannel(8, frames, frames, 48000, 48000, 192000, 1, 1, 0.01, 0.025, 0.0, 0.01, 0);
    SetTXAMode(8, mode);
    SetTXABandpassFreqs(8, low, high);
    SetTXAFMDeviation(8, 5000.0);
    SetTXAPostGenRun(8, 0);
    sig::RxChannel rx(0, radio, 192000, 1024, 48000, 48000);
    SetRXAMode(0, mode);
    RXASetPassband(0, mode == 5 ? -8000.0 : 150.0, mode == 5 ? 8000.0 : 2850.0);
    SetRXAShiftFreq(0, 0.0);
    SetRXAFMDeviation(0, 5000.0);
    SetRXAAGCMode(0, 0);
    SetRXAEQRun(0, 0);
    SetRXAPanelGain1(0, 1.0);
    rx.start();
    std::vector<double> audio(2 * frames), iq(2 * radio), out(2 * 1024);
    std::vector<double> heard;
    long n = 0;
    for (int b = 0; b < 40; ++b) {
        for (int k = 0; k < frames; ++k, ++n)
            audio[2 * static_cast<size_t>(k)] = audio[2 * static_cast<size_t>(k) + 1] =
                audio_level * std::cos(2.0 * sig::kPi * audio_freq * n / 48000.0);
        int error = 0;
        fexchange0(8, audio.data(), iq.data(), &error);
        fexchange0(0, iq.data(), out.data(), &error);
        for (int k = 0; k < 1024; ++k)
            heard.push_back(out[2 * static_cast<size_t>(k)]);
    }
    CloseChannel(8);
    return sig::tone_amplitude(heard, 48000, audio_freq, 24000, heard.size());
}

// The receiver's de-emphasis undoes the transmitter's pre-emphasis: a narrow
// FM link is flat from 400 Hz to 2.5 kHz.
TEST(ChannelLoopback, FmLinkIsFlatAcrossTheVoiceBand)
{
    const double reference = loopback_level(5, -8000.0, 8000.0, 1000.0, 0.05);
    ASSERT_GT(reference, 1e-4);
    for (double f : {400.0, 2500.0})
        EXPECT_NEAR(sig::db(loopback_level(5, -8000.0, 8000.0, f, 0.05) / reference), 0.0, 1.0) << f << " Hz";
}

// Upper sideband out, upper sideband in: the 1 kHz tone comes back at 1 kHz.
TEST(ChannelLoopback, UsbLinkCarriesTheTone)
{
    EXPECT_GT(loopback_level(1, 23.0, 23000.0, 1000.0, 0.05), 1e-4);
}

}  // namespace
