// End to end: generated Morse audio through the decoder block by block, as
// the SDR thread hands it over, scored by character error rate: random
// QSO-like texts from 12 to 30 WPM with the program's default settings and
// at 10 dB with the speed set to the sender, a sender changing speed, a
// pause of band noise; the program's own keyer and tone read back at every
// speed of the decoder's slider; and a sender who doubles his speed.
#include "core/settings.h"
#include "cw/keyer.h"
#include "mainwindow/sdr_thread.h"
#include "tests/cw/morse_audio.h"
#include "tests/cw/qso_text.h"

#include <gtest/gtest.h>

#include <algorithm>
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
            cases.push_back({rate, wpm, 10.0, 0.03});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Speeds, DecoderAccuracy, ::testing::ValuesIn(accuracy_cases()));

// A sender at `wpm` keying a text of its own for each seed.
std::vector<double> sender_audio(const std::string &text, int wpm, double snr_db, unsigned seed)
{
    MorseSignal signal;
    signal.wpm = wpm;
    signal.snr_db = snr_db;
    signal.seed = seed;
    return morse_audio(text, signal);
}

// The settings as a new installation has them (speed 18, window 10 WPM
// wide), against a clean sender anywhere from 12 to 30 WPM: at most one
// error in the 60 characters after the first 20.
class DefaultSettings : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { debug_enabled = 0; }
};

TEST_P(DefaultSettings, CleanSenderDecodesWithAtMostOneErrorIn60)
{
    const int wpm = GetParam();
    for (unsigned seed : {unsigned(wpm) * 13u, unsigned(wpm) * 17u + 5u}) {
        SCOPED_TRACE(seed);
        const std::string text = qso_text(seed, 80);
        const std::string decoded = decode_audio(sender_audio(text, wpm, kClean, seed), {});
        EXPECT_LE(character_errors(text, decoded, kSettle), 1u) << text << "\n" << decoded;
    }
}

INSTANTIATE_TEST_SUITE_P(Wpm, DefaultSettings, ::testing::Range(12, 31));

// 10 dB in 500 Hz, the speed set to the sender: errors over several texts.
class TenDecibels : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { debug_enabled = 0; }
};

TEST_P(TenDecibels, MatchedSpeedKeepsTheErrorRateUnderThreePercent)
{
    const int wpm = GetParam();
    size_t errors = 0;
    size_t scored = 0;
    std::string decoded_texts;
    for (unsigned seed : {unsigned(wpm) * 29u + 1u, unsigned(wpm) * 31u + 2u, 977u + unsigned(wpm)}) {
        const std::string text = qso_text(seed, 100);
        DecodeSetup setup;
        setup.wpm = wpm;
        const std::string decoded = decode_audio(sender_audio(text, wpm, 10.0, seed), setup);
        errors += character_errors(text, decoded, kSettle);
        scored += text.size() - kSettle;
        decoded_texts += decoded + "\n";
    }
    EXPECT_LE(double(errors) / double(scored), 0.03) << decoded_texts;
}

INSTANTIATE_TEST_SUITE_P(Wpm, TenDecibels, ::testing::Values(12, 15, 18, 21, 25, 28, 30));

TEST(SpeedChange, DefaultSettingsFollowEighteenToTwentyFive)
{
    debug_enabled = 0;
    for (double snr : {kClean, 10.0}) {
        SCOPED_TRACE(snr);
        const std::string first = qso_text(41, 60) + " ";
        const std::string second = qso_text(43, 80);
        MorseSignal signal;
        signal.snr_db = snr;
        signal.seed = 7;
        const std::string decoded =
            decode_audio(morse_audio_spans({{first, 18.0}, {second, 25.0}}, signal), {});
        // Within ten characters of the change the decoder is at the new speed.
        EXPECT_LE(character_errors(first + second, decoded, first.size() + 10), 1u) << decoded;
    }
}

size_t count_of_e_and_t(const std::string &text)
{
    return size_t(std::count_if(text.begin(), text.end(),
                                [](char c) { return c == 'E' || c == 'T'; }));
}

// A second and a half of band noise between two overs: the noise reads as
// nothing (no string of E and T), and the second over decodes as well as
// the first.
TEST(BandNoisePause, NoiseAloneDecodesToNothingAndTheLockHolds)
{
    debug_enabled = 0;
    for (int wpm : {12, 20, 30}) {
        SCOPED_TRACE(wpm);
        const std::string first = qso_text(unsigned(wpm) * 3u, 60);
        const std::string second = qso_text(unsigned(wpm) * 5u, 60);
        MorseSignal signal;
        signal.snr_db = 10.0;
        signal.seed = unsigned(wpm);
        DecodeSetup setup;
        setup.wpm = wpm;
        const std::string decoded = decode_audio(
            morse_audio_spans({{first, double(wpm), 1500.0}, {" " + second, double(wpm)}}, signal),
            setup);
        const std::string sent = first + " " + second;
        EXPECT_LE(count_of_e_and_t(decoded), count_of_e_and_t(sent) + 1) << decoded;
        EXPECT_LE(character_error_rate(sent, decoded, kSettle), 0.03) << decoded;
    }
}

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
