// Audio levels the operator hears, in dBFS of the audio's RMS: AGC off is a
// fixed gain of 60 dB; with the AGC on, a steady tone comes out a few dB
// below a full-scale peak. AM and SAM audio is the detected modulation
// scaled by the chain's gain and the panel gain like every other mode's: with
// the AGC off it follows the carrier (a -40 dBFS carrier, 50 % modulated,
// plays at -10.2 dBFS through a panel gain of 0.02); with the AGC on the
// envelope's peak goes where a tone's peak goes, and the modulation is a
// third of it.
#include "signal_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr int kIn = 192000;

struct LevelCase {
    const char *name;
    int mode, agc;
    double low, high;
    double input_dbfs;  // tone, or AM carrier
    double panel_gain;
    double expected_dbfs;
};

void PrintTo(const LevelCase &c, std::ostream *os) { *os << c.name; }

sig::Source input_for(const LevelCase &c)
{
    const double a = std::pow(10.0, c.input_dbfs / 20.0);
    if (c.mode == 6 || c.mode == 10)  // carrier with 50 % of 1 kHz modulation, 30 Hz off tune
        return [a](long n) {
            const double t = static_cast<double>(n) / kIn;
            return std::polar(a * (1.0 + 0.5 * std::cos(2 * sig::kPi * 1000.0 * t)), 2 * sig::kPi * 30.0 * t);
        };
    return sig::tone(c.low < 0 ? -1000.0 : 1000.0, a, kIn);
}

class AudioLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(AudioLevel, WithinTwoDecibels)
{
    const LevelCase c = GetParam();
    sig::restore_rx_defaults(0);
    sig::RxChannel ch(0, 4096, kIn, 1024, 48000, 48000);
    SetRXAMode(0, c.mode);
    RXASetPassband(0, c.low, c.high);
    SetRXAShiftFreq(0, 0.0);
    SetRXAAGCMode(0, c.agc);
    SetRXAAGCSlope(0, 35);
    SetRXAAGCTop(0, 80.0);
    SetRXAAGCAttack(0, 2);
    SetRXAAGCHang(0, 0);
    SetRXAAGCDecay(0, 250);
    SetRXAAGCHangThreshold(0, 100);
    SetRXAAMDSBMode(0, 0);
    SetRXAEQRun(0, 0);
    SetRXAPanelGain1(0, c.panel_gain);
    SetRXAPanelPan(0, 0.5);
    ch.start();
    const sig::Audio a = ch.run(input_for(c), 1.5);
    const double level = sig::db(sig::rms(a.left, ch.at(1.0), ch.at(1.5)));
    std::printf("%s: %.1f dBFS\n", c.name, level);
    EXPECT_NEAR(level, c.expected_dbfs, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Rows, AudioLevel,
                         ::testing::Values(LevelCase{"UsbAgcOff", 1, 0, 150, 2850, -60, 1.0, -3.0},
                                           LevelCase{"LsbAgcOff", 0, 0, -2850, -150, -60, 1.0, -3.0},
                                           LevelCase{"UsbAgcMediumWeak", 1, 3, 150, 2850, -80, 1.0, -6.5},
                                           LevelCase{"UsbAgcMediumStrong", 1, 3, 150, 2850, -20, 1.0, -3.9},
                                           LevelCase{"AmAgcOff", 6, 0, -5000, 5000, -40, 0.02, -10.2},
                                           LevelCase{"SamAgcOff", 10, 0, -5000, 5000, -40, 0.02, -10.2},
                                           LevelCase{"AmAgcOffWeak", 6, 0, -5000, 5000, -90, 0.02, -60.2},
                                           LevelCase{"AmAgcMedium", 6, 3, -5000, 5000, -40, 1.0, -1.3},
                                           LevelCase{"SamAgcMedium", 10, 3, -5000, 5000, -40, 1.0, -1.3},
                                           LevelCase{"AmAgcMediumThroughPanel", 6, 3, -5000, 5000, -40, 0.02, -35.3}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
