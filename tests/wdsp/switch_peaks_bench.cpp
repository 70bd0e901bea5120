// Timed tool, not a test: what each kind of switch does to the speaker on
// the loud wideband signal of the switching tests, at the program's first
// volume. For every kind, switches one after another, each between half a
// second of settled signal on either side: the loudest sample of the 100 ms
// after a switch, that peak over the louder of the settled peaks around it,
// how long (in 1 ms steps) the output stays above that settled peak, and
// how long after the switch it is first back above a tenth of the settled
// signal's RMS (the gap the switch costs).
#include "tests/wdsp/path_switching.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

namespace {

constexpr int kCh = 3;
constexpr int kVolume = 10;
constexpr int kSwitchesPerKind = 24;
constexpr double kSettleSeconds = 0.5;

struct Figures {
    double peak = 0.0, ratio = 0.0, above_ms = 0.0, gap_ms = 0.0;
};

double rms_of(const sig::Audio &a, size_t from, size_t to) { return sig::rms(a.left, from, to); }

// Runs the switches of one kind on `ch` and keeps the worst figures.
Figures measure(sig::ProgramChannel &ch, sig::Source &source, const std::function<void(int)> &do_switch)
{
    Figures worst;
    const size_t ms = static_cast<size_t>(sig::kProgramOutRate / 1000);
    for (int k = 0; k < kSwitchesPerKind; ++k) {
        const sig::Audio before = ch.run(source, kSettleSeconds);
        do_switch(k);
        const sig::Audio after = ch.run(source, kSettleSeconds);
        const size_t half = ch.at(kSettleSeconds / 2);
        const double settled = std::max(sig::peak(before, half), sig::peak(after, half));
        const double settled_rms = rms_of(after, half, after.left.size());
        const double peak = sig::peak(after, 0, ch.at(0.1));
        double above = 0.0, gap = 0.0;
        bool back = false;
        for (size_t at = 0; at + ms <= ch.at(0.1); at += ms) {
            above += sig::peak(after, at, at + ms) > settled ? 1.0 : 0.0;
            back = back || rms_of(after, at, at + ms) >= 0.1 * settled_rms;
            gap += back ? 0.0 : 1.0;
        }
        worst.peak = std::max(worst.peak, peak);
        worst.ratio = std::max(worst.ratio, peak / std::max(settled, 1e-9));
        worst.above_ms = std::max(worst.above_ms, above);
        worst.gap_ms = std::max(worst.gap_ms, gap);
    }
    return worst;
}

void print(const char *kind, const Figures &f, double seconds)
{
    std::printf("%-13s %8.3f %10.2f %11.0f %9.0f %9.1f\n", kind, f.peak, f.ratio, f.above_ms, f.gap_ms, seconds);
}

template <typename Fn> void timed(const char *kind, Fn &&run)
{
    const auto start = std::chrono::steady_clock::now();
    const Figures f = run();
    print(kind, f, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

int main()
{
    auto level = std::make_shared<double>(1.0);
    sig::Source source = sig::loud_wideband(sig::kProgramInRate, level);
    std::mt19937 random(55);
    std::printf("%-13s %8s %10s %11s %9s %9s\n", "switch", "peak", "x settled", "above (ms)", "gap (ms)",
                "time (s)");
    const auto random_setting = [&] {
        return sig::PathSetting{static_cast<int>(random() % std::size(sig::kModeRows)),
                                static_cast<int>(random() % 3), static_cast<int>(random() % 2)};
    };
    const auto switch_kind = [&](const char *kind, const std::function<void(sig::PathSetting &)> &change) {
        timed(kind, [&] {
            sig::ProgramChannel ch(kCh, 0.0);
            sig::PathSetting now{1, 1, -1};
            const sig::PathSetting first = random_setting();
            sig::switch_path(kCh, now, first, kVolume, *level);
            now = first;
            return measure(ch, source, [&](int) {
                sig::PathSetting to = now;
                change(to);
                sig::switch_path(kCh, now, to, kVolume, *level);
                now = to;
            });
        });
    };
    switch_kind("mode", [&](sig::PathSetting &s) { s.mode_row = static_cast<int>(random() % std::size(sig::kModeRows)); });
    switch_kind("filter", [&](sig::PathSetting &s) { s.filter = static_cast<int>(random() % 3); });
    switch_kind("band", [&](sig::PathSetting &s) { s.band = static_cast<int>(random() % std::size(sig::kBandRows)); });
    // A new sample rate closes the channel and opens it again at the rate.
    timed("sample rate", [&] {
        sig::ProgramChannel ch(kCh, 0.0);
        sig::switch_path(kCh, sig::PathSetting{1, 1, -1}, sig::PathSetting{}, kVolume, *level);
        return measure(ch, source, [&](int k) {
            // 192 and 384 kS/s, the block as long in time at both (the
            // signal is the same samples, so its frequencies double).
            const int factor = k % 2 ? 1 : 2;
            CloseChannel(kCh);
            ch.in_size = ch.dsp_size = factor * sig::kProgramInSize;
            ch.in_rate = ch.dsp_rate = factor * sig::kProgramInRate;
            OpenChannel(kCh, ch.in_size, ch.dsp_size, ch.in_rate, ch.dsp_rate, sig::kProgramOutRate, 0, 1, 0.01,
                        0.025, 0.0, 0.01, 1);
        });
    });
    timed("noise stage", [&] {
        sig::ProgramChannel ch(kCh, 0.0);
        sig::switch_path(kCh, sig::PathSetting{1, 1, -1}, sig::PathSetting{}, kVolume, *level);
        int on[3] = {};
        return measure(ch, source, [&](int) {
            const int stage = static_cast<int>(random() % 3);
            on[stage] ^= 1;
            if (stage == 0)
                SetRXAANRRun(kCh, on[0]);
            else if (stage == 1)
                SetRXAANFRun(kCh, on[1]);
            else
                SetRXAEMNRRun(kCh, on[2]);
        });
    });
    return 0;
}
