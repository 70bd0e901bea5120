// NR, ANF and NR2 switched at random every block for seconds, as an operator
// clicking through them does, in the receive chain at the program's rates and
// with values the NB dialog gives: no block comes out louder than the tone
// alone plays by more than a little, and afterwards each stage on its own
// plays as it does on a channel opened afresh.
#include "tests/support/stderr_capture.h"
#include "tests/wdsp/program_channel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <random>

namespace {

using sig::peak;
constexpr int kInRate = sig::kProgramInRate;
constexpr int kInSize = sig::kProgramInSize;
constexpr double kToneHz = 1000.0;
constexpr double kToneAmplitude = 0.056;  // -25 dBFS
constexpr double kPanelGain = 0.5;        // the volume at 50
constexpr double kSwitchingSeconds = 6.0;
// Long enough for NR2's noise estimate to settle on the steady tone (it
// takes the tone down for a while 1.5 s in); the last second is measured.
constexpr double kAloneSeconds = 5.0;
// A stage may lift a block a little over the tone while it learns, when the
// stage before it switches in or out (NR2's gains settle, a fast NR's
// prediction follows the jump of its input); a runaway is far beyond.
constexpr double kLouderThanTheTone = 1.41;  // 3 dB

constexpr int kUsed = 5, kFresh = 6;

// The values the program sends with a stage's switch, as the NB dialog holds them.
struct NoiseValues {
    const char *name;
    int anr_taps, anr_delay;
    double anr_gain, anr_leakage;
    int nr2_gain_method, nr2_npe_method, nr2_position, nr2_ae;
    double nr2_t1, nr2_t2;
};

// The program switches a stage on with its values, as dsprx_set_nr and dsprx_set_nr2 do.
struct Stage {
    const char *name;
    void (*run)(int channel, int on, const NoiseValues &v);
};

constexpr Stage kStages[] = {
    {"NR",
     [](int ch, int on, const NoiseValues &v) {
         if (on)
             SetRXAANRVals(ch, v.anr_taps, v.anr_delay, v.anr_gain, v.anr_leakage);
         SetRXAANRRun(ch, on);
     }},
    {"ANF", [](int ch, int on, const NoiseValues &) { SetRXAANFRun(ch, on); }},
    {"NR2",
     [](int ch, int on, const NoiseValues &v) {
         if (on) {
             SetRXAEMNRgainMethod(ch, v.nr2_gain_method);
             SetRXAEMNRnpeMethod(ch, v.nr2_npe_method);
             SetRXAEMNRaeRun(ch, v.nr2_ae);
             SetRXAEMNRPosition(ch, v.nr2_position);
             SetRXAEMNRtrainZetaThresh(ch, v.nr2_t1);
             SetRXAEMNRtrainT2(ch, v.nr2_t2);
         }
         SetRXAEMNRRun(ch, on);
     }},
};

// A channel set up as the program opens a receiver, at the volume above.
struct ProgramChannel : sig::ProgramChannel {
    explicit ProgramChannel(int ch) : sig::ProgramChannel(ch, kPanelGain) {}
};

sig::Source input() { return sig::sum(sig::tone(kToneHz, kToneAmplitude, kInRate), sig::noise(1e-6, 11)); }

// What the tone plays at with no stage on.
double tone_peak()
{
    ProgramChannel plain(kFresh);
    return peak(plain.run(input(), 2.0), plain.at(1.0));
}

// Before every block, each stage pressed or not at random (a press switches
// it over, as the buttons do); returns the loudest block's peak. All end off.
double switch_at_random(ProgramChannel &used, const sig::Source &source, unsigned seed,
                        const std::function<NoiseValues()> &values)
{
    std::mt19937 random(seed);
    double loudest = 0.0;
    int on[std::size(kStages)] = {};
    const int blocks = static_cast<int>(kSwitchingSeconds * kInRate / kInSize);
    for (int b = 0; b < blocks; ++b) {
        for (size_t s = 0; s < std::size(kStages); ++s)
            if (random() & 1)
                kStages[s].run(used.channel, on[s] ^= 1, values());
        loudest = std::max(loudest, peak(sig::run_channel(used.channel, kInSize, used.out_size, source, 1, used.next)));
    }
    for (size_t s = 0; s < std::size(kStages); ++s)
        if (on[s])
            kStages[s].run(used.channel, 0, values());
    return loudest;
}

const NoiseValues kValueSets[] = {
    {"the program's defaults", 64, 16, 0.0016, 0.1, 3, 0, 0, 0, -0.5, 0.2},
    {"NR2 after the AGC with the AE filter, continuous minimum", 64, 16, 0.0016, 0.1, 3, 2, 1, 1, -0.5, 0.2},
    {"the dialog's longest NR, fast; NR2 MMSE log amplitude", 100, 100, 0.02, 1.0, 2, 1, 0, 0, -0.5, 0.2},
};

TEST(NoiseStageSwitching, RandomSwitchingNeverLiftsABlockAndLeavesEachStageAsOnAFreshChannel)
{
    const double tone = tone_peak();
    for (const NoiseValues &v : kValueSets) {
        SCOPED_TRACE(v.name);
        StderrCapture log;
        ProgramChannel used(kUsed);
        const sig::Source source = input();
        const double loudest = switch_at_random(used, source, 20261225, [&] { return v; });
        std::printf("%s: the tone alone peaks at %.3f, the loudest block while switching at %.3f\n", v.name, tone,
                    loudest);
        EXPECT_LT(loudest, kLouderThanTheTone * tone);
        EXPECT_EQ(log.count("went non-finite or ran away"), 0) << "no stage needed its guard";

        for (const Stage &alone : kStages) {
            alone.run(kUsed, 1, v);
            const sig::Audio after = used.run(source, kAloneSeconds);
            alone.run(kUsed, 0, v);
            ProgramChannel fresh(kFresh);
            alone.run(kFresh, 1, v);
            const sig::Audio reference = fresh.run(input(), kAloneSeconds);
            const double a = sig::db(sig::rms(after.left, used.at(kAloneSeconds - 1.0), after.left.size()));
            const double r = sig::db(sig::rms(reference.left, fresh.at(kAloneSeconds - 1.0), reference.left.size()));
            std::printf("  %s alone afterwards: %.1f dBFS, on a fresh channel %.1f dBFS\n", alone.name, a, r);
            EXPECT_NEAR(a, r, 1.0) << alone.name;
        }
    }
}

// Every value the NB dialog takes, drawn afresh at every switch-on: the
// filters that these values make run away (ANR gain 1 with leakage 1000)
// go out silent, and no block is louder than the tone.
TEST(NoiseStageSwitching, RandomSwitchingWithAnyValueTheDialogTakesNeverLiftsABlock)
{
    const double tone = tone_peak();
    std::mt19937 draw(48);
    const auto in = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(draw); };
    const auto any = [&](int codes) { return static_cast<int>(draw() % static_cast<unsigned>(codes)); };
    const auto any_values = [&] {
        // Gain and leakage over their decades, with the ends of the ranges among them.
        const double gain = std::min(1.0, std::pow(10.0, in(-4.5, 0.2)));
        const double leakage = std::min(1000.0, std::pow(10.0, in(-3.0, 3.2)));
        return NoiseValues{"", any(101), any(101), gain, leakage, any(4), any(3), any(2), any(2),
                           in(-10.0, 10.0), in(0.0, 1.0)};
    };
    StderrCapture log;
    ProgramChannel used(kUsed);
    const double loudest = switch_at_random(used, input(), 7, any_values);
    std::printf("the tone alone peaks at %.3f, the loudest block while switching with any values at %.3f; "
                "%d guard lines\n", tone, loudest, log.count("went non-finite or ran away"));
    EXPECT_LT(loudest, kLouderThanTheTone * tone);
}

// Whatever a stage learnt is gone when it is switched on again, even when it
// was switched off and on between two blocks (the channel picks up both
// changes at once), and when NR2's values change while it runs: the notch
// lets the tone through again, NR's prediction and NR2's first frame start
// from nothing.
TEST(NoiseStageSwitching, OffAndOnBetweenTwoBlocksOrNewValuesStartTheStageAfresh)
{
    const NoiseValues &v = kValueSets[0];
    struct Case {
        const char *name;
        int stage;  // in kStages
        void (*change)(int channel);
        bool louder;  // afresh, the block is louder than the learnt one
    } const cases[] = {
        {"ANF off and on", 1, [](int ch) { SetRXAANFRun(ch, 0), SetRXAANFRun(ch, 1); }, true},
        {"NR off and on", 0, [](int ch) { SetRXAANRRun(ch, 0), SetRXAANRRun(ch, 1); }, false},
        {"NR2 off and on", 2, [](int ch) { SetRXAEMNRRun(ch, 0), SetRXAEMNRRun(ch, 1); }, false},
        {"NR2's T2 changed", 2, [](int ch) { SetRXAEMNRtrainT2(ch, 0.25); }, false},
    };
    for (const Case &c : cases) {
        ProgramChannel ch(kUsed);
        const sig::Source source = input();
        kStages[c.stage].run(kUsed, 1, v);
        const sig::Audio learnt = ch.run(source, 4.0);
        const double before = sig::db(sig::rms(learnt.left, learnt.left.size() - ch.out_size, learnt.left.size()));
        c.change(kUsed);
        const sig::Audio afresh = sig::run_channel(kUsed, kInSize, ch.out_size, source, 1, ch.next);
        const double after = sig::db(sig::rms(afresh.left, 0, afresh.left.size()));
        std::printf("%s: the block before at %.1f dBFS, the one after at %.1f dBFS\n", c.name, before, after);
        if (c.louder)
            EXPECT_GT(after, before + 20.0) << c.name;
        else
            EXPECT_LT(after, before - 6.0) << c.name;
    }
}

}  // namespace
