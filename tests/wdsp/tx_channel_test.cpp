// The transmit chain behind the engine's channel calls, opened the way the
// program opens channel 8: audio in, (Q, I) out, measured after the ramp.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/wdsp/support_measure.h"
#include "wdsp/wdsp.h"

using namespace measure;

namespace {

constexpr int kCh = 8;
constexpr int kRate = 48000;
constexpr int kSize = 4096;

void open_tx(int mode, double low, double high)
{
    OpenChannel(kCh, kSize, kSize, kRate, kRate, kRate, 1, 0, 0.01, 0.025, 0.0, 0.01, 0);
    TXASetNC(kCh, kSize);
    TXASetMP(kCh, 1);
    SetTXAPanelGain1(kCh, 1.0);
    SetTXAPanelSelect(kCh, 2);
    SetTXAPanelRun(kCh, 1);
    SetTXABandpassFreqs(kCh, low, high);
    SetTXABandpassWindow(kCh, 1);
    SetTXABandpassRun(kCh, 1);
    SetTXAFMEmphPosition(kCh, 0);
    SetTXACFIRRun(kCh, 0);
    SetTXAEQRun(kCh, 0);
    SetTXACTCSSFreq(kCh, 100.0);
    SetTXACTCSSRun(kCh, 0);
    SetTXAAMSQRun(kCh, 0);
    SetTXAosctrlRun(kCh, 0);
    SetTXAALCAttack(kCh, 1);
    SetTXAALCDecay(kCh, 10);
    SetTXAALCSt(kCh, 1);
    SetTXALevelerSt(kCh, 0);
    SetTXAPostGenRun(kCh, 0);
    SetTXAFMDeviation(kCh, 5000.0);
    SetTXAAMCarrierLevel(kCh, 0.0);
    SetTXACompressorRun(kCh, 0);
    SetTXAMode(kCh, mode);
    SetChannelState(kCh, 1, 0);
}

// Runs blocks of a left-channel tone and returns the last block's output.
std::vector<double> exchange(double audio_hz, double level, int blocks)
{
    const auto lr = stereo_tone(static_cast<size_t>(kSize) * blocks, kRate, audio_hz, level, 0.0);
    std::vector<double> in(2 * kSize), out(2 * kSize);
    for (int b = 0; b < blocks; ++b) {
        std::copy(lr.begin() + 2 * kSize * b, lr.begin() + 2 * kSize * (b + 1), in.begin());
        int error = -1;
        fexchange0(kCh, in.data(), out.data(), &error);
        EXPECT_EQ(error, 0);
    }
    return out;
}

class TxChannel : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetChannelState(kCh, 0, 1);
        CloseChannel(kCh);
    }
};

TEST_F(TxChannel, UsbAndLsbToneOnTheirSide)
{
    open_tx(1, 23, 23000);
    auto out = exchange(1000, 0.3, 4);
    const double usb = complex_tone(out, kRate, 1000, 0, kSize);
    std::printf("usb through the channel: %.4f, image %.1f dB down\n", usb,
                db(usb / complex_tone(out, kRate, -1000, 0, kSize)));
    EXPECT_NEAR(usb, 0.3, 0.01);
    EXPECT_GE(db(usb / complex_tone(out, kRate, -1000, 0, kSize)), 60.0);
    SetTXAMode(kCh, 0);
    SetTXABandpassFreqs(kCh, -23000, -23);
    out = exchange(1000, 0.3, 2);
    const double lsb = complex_tone(out, kRate, -1000, 0, kSize);
    EXPECT_NEAR(lsb, 0.3, 0.01);
    EXPECT_GE(db(lsb / complex_tone(out, kRate, 1000, 0, kSize)), 60.0);
}

TEST_F(TxChannel, TuneCarrierFromThePostGenerator)
{
    open_tx(1, 23, 23000);
    SetTXAPostGenMode(kCh, 0);
    SetTXAPostGenToneFreq(kCh, 0.0);
    SetTXAPostGenToneMag(kCh, 0.2);
    SetTXAPostGenRun(kCh, 1);
    const auto out = exchange(700, 0.3, 4);
    EXPECT_NEAR(complex_tone(out, kRate, 0, 0, kSize), 0.2, 0.002);
    EXPECT_LT(complex_tone(out, kRate, 700, 0, kSize), 1e-4);
}

TEST_F(TxChannel, SettingsMadeWhileClosedHoldAfterOpening)
{
    CloseChannel(kCh);
    SetTXAFMDeviation(kCh, 2500.0);  // stored while the channel is closed
    // Settings outlast a close, and the tests before left the band-pass
    // minimum phase; its group delay near the 4 kHz edge bends the FM
    // sidebands, so this measurement asks for the linear-phase filter.
    TXASetMP(kCh, 0);
    OpenChannel(kCh, kSize, kSize, kRate, kRate, kRate, 1, 0, 0.01, 0.025, 0.0, 0.01, 0);
    SetTXABandpassFreqs(kCh, -4000, 4000);
    SetTXAPostGenRun(kCh, 0);
    SetTXAMode(kCh, 5);
    SetChannelState(kCh, 1, 0);
    const auto out = exchange(1000, 1.0, 4);
    std::vector<double> freq(kSize);
    for (size_t k = 1; k < kSize; ++k)
        freq[k] = std::arg(pair_at(out, k) * std::conj(pair_at(out, k - 1))) * kRate / (2 * std::numbers::pi);
    EXPECT_NEAR(real_tone(freq, kRate, 1000, 1, kSize), 2500.0, 75.0);
}

}  // namespace
