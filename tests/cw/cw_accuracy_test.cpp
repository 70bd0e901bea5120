// End to end: generated Morse audio through the decoder block by block, as
// the SDR thread hands it over, scored by character error rate; the
// program's own keyer and tone read back at every speed of the decoder's
// slider; and a sender who doubles his speed.
#include "core/settings.h"
#include "cw/keyer.h"
#include "mainwindow/sdr_thread.h"
#include "tests/cw/morse_audio.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

constexpr size_t kSettle = 20;
constexpr double kClean = std::numeric_limits<double>::infinity();

struct AccuracyCase {
    double rate;
    int wpm;
    double snr_db;
    double floor;  // highest character error rate allowed
};

void PrintTo(const AccuracyCase &c, std::ostream *os)
{
    *os << c.wpm << " WPM at " << c.rate << " Hz, SNR " << c.snr_db << " dB";
}

class DecoderAccuracy : public ::testing::TestWithParam<AccuracyCase> {
protected:
    void SetUp() override { debug_enabled = 0; }
};

TEST_P(DecoderAccuracy, ErrorRateStaysUnderItsFloor)
{
    const AccuracyCase c = GetParam();
    MorseSignal signal;
    signal.rate = c.rate;
    signal.wpm = c.wpm;
    signal.snr_db = c.snr_db;
    signal.seed = unsigned(c.wpm * 100 + int(c.rate / 1000));
    DecodeSetup setup;
    setup.rate = c.rate;
    setup.wpm = c.wpm;
    const std::string text = decode_audio(morse_audio(kMorseTestText, signal), setup);
    EXPECT_LE(character_error_rate(kMorseTestText, text, kSettle), c.floor) << text;
}

std::vector<AccuracyCase> accuracy_cases()
{
    std::vector<AccuracyCase> cases;
    for (double rate : {48000.0, 96000.0})
        for (int wpm : {12, 18, 25, 30}) {
            cases.push_back({rate, wpm, kClean, 0.02});
            cases.push_back({rate, wpm, 10.0, 0.10});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Speeds, DecoderAccuracy, ::testing::ValuesIn(accuracy_cases()));

// The keyer's elements played through the transmit tone, as the SDR thread
// keys them; the I channel heard as audio.
std::vector<double> keyed_audio(const char *text, int wpm, double rate)
{
    KeyerClass keyer(rate, wpm);
    keyer.SendString(text);
    CwToneKeyer tone;
    tone.reset();
    std::vector<double> iq(2 * 1024);
    std::vector<double> audio(size_t(rate * 0.3), 0.0);
    int quiet_blocks = 0;
    while (quiet_blocks < int(rate * 1.5 / 1024)) {
        tone.fill(iq.data(), 1024, keyer, 800.0, rate);
        for (int k = 0; k < 1024; ++k)
            audio.push_back(0.5 * iq[2 * size_t(k)]);
        quiet_blocks = keyer.GetQueueLength() == 0 ? quiet_blocks + 1 : 0;
    }
    return audio;
}

TEST(KeyerReadBack, EverySpeedOfTheSliderDecodesToItsText)
{
    debug_enabled = 0;
    const char text[] = "CQ DE TEST 73";
    for (int wpm = 5; wpm <= 40; ++wpm) {
        DecodeSetup setup;
        setup.wpm = wpm;
        const std::string decoded = decode_audio(keyed_audio(text, wpm, 48000.0), setup);
        EXPECT_EQ(decoded, std::string(text) + " ") << wpm << " WPM";
    }
}

TEST(SpeedChange, DecoderFollowsFifteenToThirtyWithinTenCharacters)
{
    debug_enabled = 0;
    const std::string text = kMorseTestText;
    const size_t change = 120;
    MorseSignal signal;
    signal.wpm = 15;
    // The operator's speed between the two, with a window wide enough for both.
    DecodeSetup setup;
    setup.wpm = 22;
    setup.range = 26;  // 9 to 35 WPM
    const std::string decoded =
        decode_audio(morse_audio_two_speeds(text, signal, change, 30.0), setup);
    // From the tenth character after the change on, nothing is lost.
    EXPECT_EQ(character_error_rate(text, decoded, change + 10), 0.0) << decoded;
}

}  // namespace
