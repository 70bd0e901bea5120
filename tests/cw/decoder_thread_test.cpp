// The decoder thread: timing of marks and gaps in true frame time, speed
// tracking, the Morse tree with its prosigns, and the thread's waiting.
#include "core/settings.h"
#include "core/worker.h"
#include "cw/cw_decoder.h"
#include "cw/cw_decoder_state.h"
#include "cw/decoder_thread.h"
#include "tests/cw/morse_audio.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string drain_text()
{
    CwDecoderShared &s = cw_decoder_shared;
    std::lock_guard lock(s.mutex);
    std::string text;
    while (s.text_count > 0) {
        text.push_back(s.text[s.text_read]);
        s.text_read = (s.text_read + 1) % kTextRingSize;
        --s.text_count;
    }
    return text;
}

// A decoder at `rate` and `wpm` whose frames the test writes by hand:
// '.' and '-' key one dit or dah of `dit_frames` frames, ' ' an element gap,
// '/' a letter gap, '|' a word gap.
class Frames {
public:
    Frames(double rate, int wpm, int range = 10)
        : decoder(rate, 800.0, 1000.0, 3, wpm, range, 5, 40), frame_ms(256000.0 / rate)
    {
    }
    void run_ms(double ms, bool on) { run(int(ms / frame_ms + 0.5), on); }
    void run(int frames, bool on)
    {
        for (int i = 0; i < frames; ++i)
            reader.frame(on, frame_ms);
    }
    void key(const std::string &pattern, int dit_frames)
    {
        for (char c : pattern) {
            switch (c) {
            case '.': run(dit_frames, true); break;
            case '-': run(3 * dit_frames, true); break;
            case ' ': run(dit_frames, false); break;
            case '/': run(3 * dit_frames, false); break;
            case '|': run(7 * dit_frames, false); break;
            }
        }
    }

    CwDecoder decoder;
    MorseReader reader;
    double frame_ms;
};

class DecoderThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        debug_enabled = 0;
        debug_trace = 0;
    }
};

TEST_F(DecoderThreadTest, EveryFrameOfAMarkCountsInTrueFrameTimeAtEveryRate)
{
    // A dah of 37 frames: 197.3 ms at 48 kHz; 74 frames at 96 kHz the same.
    struct Case {
        double rate;
        int frames;
        int dah_ms;
    };
    for (const Case &c : {Case{48000, 37, 197}, Case{96000, 74, 197}, Case{44100, 34, 197}}) {
        SCOPED_TRACE(c.rate);
        Frames f(c.rate, 18);
        f.run(50, false);
        f.run(c.frames, true);
        f.run_ms(200, false);  // a letter gap
        EXPECT_EQ(f.decoder.GetDah(), c.dah_ms);
        EXPECT_EQ(drain_text(), "T");
    }
}

TEST_F(DecoderThreadTest, SpeedTrackingEngagesAtEveryRate)
{
    // Dits of 56 ms (21 WPM) against a decoder set to 18 WPM (window 13..23).
    for (double rate : {48000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        Frames f(rate, 18);
        const int dit_frames = int(56.0 / (256000.0 / rate) + 0.5);
        f.run(50, false);
        f.key(". . . ./", dit_frames);  // H
        EXPECT_NEAR(f.decoder.GetDit(), dit_frames * f.frame_ms, 1.0);
        EXPECT_NE(f.decoder.GetDit(), 66);
        EXPECT_EQ(f.decoder.GetWpm(), int(1.17 / (f.decoder.GetDit() / 1000.0)));
        EXPECT_EQ(drain_text(), "H");
    }
    // A dit outside the window leaves the speed alone.
    Frames slow(48000.0, 18);
    slow.key(". ./", 9);  // 48 ms < 52 ms
    EXPECT_EQ(slow.decoder.GetDit(), 66);
}

// A sender far outside the window: the dit and dah clusters give his speed,
// the speed moves at most the window's half at a time and the window goes
// with it; a window of width 0 holds the speed set.
TEST_F(DecoderThreadTest, TrackedSpeedLeavesTheWindowInStepsOfItsHalf)
{
    CwDecoderShared &s = cw_decoder_shared;
    for (int dit_frames : {8, 19}) {  // 42.7 ms (28 WPM) and 101 ms (12 WPM)
        SCOPED_TRACE(dit_frames);
        Frames f(48000.0, 18);
        f.run(50, false);
        std::vector<int> dits;
        for (int i = 0; i < 4; ++i) {
            f.key("- . - ./- - . -|", dit_frames);  // CQ
            dits.push_back(f.decoder.GetDit());
        }
        const double dit_ms = dit_frames * f.frame_ms;
        EXPECT_NEAR(f.decoder.GetDit(), dit_ms, 0.1 * dit_ms);
        EXPECT_LE(s.min_dit_ms, f.decoder.GetDit());
        EXPECT_GE(s.max_dit_ms, f.decoder.GetDit());
        const std::string text = drain_text();
        EXPECT_EQ(text.substr(text.size() - 6), "CQ CQ ") << text;
    }
    Frames fixed(48000.0, 18, 0);
    fixed.run(50, false);
    fixed.key("- . - ./- - . -|- . - ./- - . -|", 8);
    EXPECT_EQ(fixed.decoder.GetDit(), 66);
}

TEST_F(DecoderThreadTest, CodesReadAsTheirCharactersAndProsigns)
{
    struct Case {
        const char *pattern;
        const char *text;
    };
    const Case cases[] = {
        {".|", "E "},           {".-.-./", "[AR]"},      {"-...-/", "[BT]"},
        {"...-.-/", "[SK]"},    {".-.../", "\\"},        {"---..-/", "\xFF"},
        {"..--/", ""},          {"------/", ""},         {"....../", ""},
        {"-.-./--.-|", "CQ "},  {"..--../", "?"},        {"-..-./", "/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        Frames f(48000.0, 18);
        f.run(40, false);
        std::string spaced;
        for (const char *p = c.pattern; *p; ++p) {
            spaced.push_back(*p);
            if ((*p == '.' || *p == '-') && (p[1] == '.' || p[1] == '-'))
                spaced.push_back(' ');
        }
        f.key(spaced, 12);
        EXPECT_EQ(drain_text(), c.text);
        EXPECT_EQ(f.reader.position(), 1);
    }
}

TEST_F(DecoderThreadTest, NoiseNeitherBreaksAMarkNorMakesOne)
{
    Frames f(48000.0, 18);
    f.run(40, false);
    // A dah with a one-frame dropout, then a letter gap: still T.
    f.run(18, true);
    f.run(1, false);
    f.run(18, true);
    f.run(40, false);
    // A one-frame click in a gap, then a dit: still E.
    f.run(20, false);
    f.run(1, true);
    f.run(20, false);
    f.key("./", 12);
    f.run(100, false);
    EXPECT_EQ(drain_text(), "T E ");
}

TEST_F(DecoderThreadTest, LongToneIsDroppedAndTheRestReadOn)
{
    Frames f(48000.0, 18);
    f.run(10, false);
    f.run(563, true);  // 3 s: 2 s dropped, then a dah of about 1 s
    f.run(40, false);
    EXPECT_EQ(drain_text(), "T");
}

double process_cpu_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

TEST_F(DecoderThreadTest, ThreadSleepsWhileIdleWakesForFramesAndStopsAtOnce)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    CwDecoder decoder(48000.0, 800.0, 1000.0, 3, 18, 10, 5, 40);
    RunningDecoderThread thread;

    // Idle: a thread that spun would burn the half second it is given.
    const double cpu_before = process_cpu_seconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LT(process_cpu_seconds() - cpu_before, 0.1);

    MorseSignal signal;
    signal.amplitude = 0.5;
    const std::vector<double> audio = morse_audio("PARIS PARIS", signal);
    std::vector<double> stereo(2048);
    for (size_t at = 0; at + 1024 <= audio.size(); at += 1024) {
        for (size_t k = 0; k < 1024; ++k)
            stereo[2 * k] = audio[at + k];
        decoder.Process(stereo.data(), 2, 1024);
        // The SDR thread's pace: a block is played before the next comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (text.find("PARIS PARIS") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        char chunk[128];
        decoder.GetText(chunk, sizeof chunk);
        text += chunk;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(text.find("PARIS PARIS"), std::string::npos) << text;

    EXPECT_TRUE(thread.stop());
}

}  // namespace
