// Modes, filters and bands switched on a loud wideband signal, with the
// calls and the volume the program uses: no switch plays louder than the
// signal before and after it. The stages after the AGC used to carry the old
// mode's audio into the new one (narrow FM's noise through the audio
// converter at an SSB mode's gain), the AM detector's DC blocker and the SAM
// loop started from nothing on a carrier: each burst at full scale.
#include "tests/wdsp/path_switching.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <tuple>

namespace {

constexpr int kUsed = 4, kFresh = 7;
constexpr int kVolume = 10;  // the program's first volume
constexpr double kBurst = 0.9;
// A steady signal within 1 dB of the burst level may reach it on its own.
constexpr double kSteadyNearBurst = 0.8;
constexpr int kSwitches = 500;
constexpr int kMostBlocksApart = 12;  // a quarter of a second: several clicks a second
constexpr int kTenMs = sig::kProgramOutRate / 100;

struct Played {
    std::shared_ptr<double> level = std::make_shared<double>(1.0);
    sig::Source source = sig::loud_wideband(sig::kProgramInRate, level);
};

// A channel opened on `setting` as the program opens it there.
struct SettingChannel {
    Played played;
    sig::ProgramChannel channel;
    explicit SettingChannel(int ch, const sig::PathSetting &setting) : channel(ch, 0.0)
    {
        sig::switch_path(ch, sig::PathSetting{1, 1, -1}, setting, kVolume, *played.level);
    }
    sig::Audio run(double seconds) { return channel.run(played.source, seconds); }
};

std::string name_of(const sig::PathSetting &s)
{
    return std::string(sig::kModeRows[s.mode_row].name) + " F" + std::to_string(s.filter) + " " +
           sig::kBandRows[s.band].name;
}

// The peak a setting plays at once settled, on a channel of its own.
double steady_peak(const sig::PathSetting &s)
{
    static std::map<std::tuple<int, int, int>, double> known;
    const auto key = std::make_tuple(s.mode_row, s.filter, s.band);
    if (const auto it = known.find(key); it != known.end())
        return it->second;
    SettingChannel fresh(kFresh, s);
    const sig::Audio a = fresh.run(0.6);
    return known[key] = sig::peak(a, fresh.channel.at(0.3));
}

TEST(PathSwitching, FiveHundredRandomSwitchesOnALoudWidebandSignalNeverBurst)
{
    SettingChannel used(kUsed, sig::PathSetting{});
    std::mt19937 random(55);
    sig::PathSetting now;
    int bursts = 0;
    double loudest = 0.0;
    for (int s = 0; s < kSwitches; ++s) {
        sig::PathSetting to = now;
        switch (random() % 3) {
        case 0: to.mode_row = static_cast<int>(random() % std::size(sig::kModeRows)); break;
        case 1: to.filter = static_cast<int>(random() % 3); break;
        default: to.band = static_cast<int>(random() % std::size(sig::kBandRows)); break;
        }
        sig::switch_path(kUsed, now, to, kVolume, *used.played.level);
        const int blocks = 1 + static_cast<int>(random() % kMostBlocksApart);
        const sig::Audio a = sig::run_channel(kUsed, used.channel.in_size, used.channel.out_size,
                                              used.played.source, blocks, used.channel.next);
        const double steady = std::max(steady_peak(now), steady_peak(to));
        for (size_t b = 0; b + kTenMs <= a.left.size(); b += kTenMs) {
            const double p = sig::peak(a, b, b + kTenMs);
            if (steady < kSteadyNearBurst)
                loudest = std::max(loudest, p);
            if (p >= kBurst && steady < kSteadyNearBurst && ++bursts <= 5)
                ADD_FAILURE() << "switch " << s << " from " << name_of(now) << " to " << name_of(to) << ": "
                              << p << " at " << b / kTenMs * 10 << " ms; steady at most " << steady;
        }
        now = to;
    }
    std::printf("%d switches: the loudest 10 ms where neither setting plays near full scale peaked at %.3f\n",
                kSwitches, loudest);
    EXPECT_EQ(bursts, 0);
}

// One switch of each kind that burst: the 100 ms after it are no louder than
// the settled signal before and after it (by more than the signal's own
// swing).
TEST(PathSwitching, EachSwitchThatBurstNowPlaysNoLouderThanTheSignalAroundIt)
{
    const struct Case {
        const char *name;
        sig::PathSetting from, to;
    } cases[] = {
        {"narrow FM's noise into CWL", {5, 0, 2}, {3, 0, 2}},
        {"USB to AM on a carrier", {1, 1, 1}, {6, 1, 1}},
        {"WFM to SAM on a carrier", {11, 1, 1}, {10, 1, 1}},
        {"FM to LSB on the loud signal", {5, 0, 0}, {0, 0, 0}},
        {"WFM to DSB on the loud signal", {11, 0, 0}, {2, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SettingChannel ch(kUsed, c.from);
        const sig::Audio before = ch.run(1.0);
        sig::switch_path(kUsed, c.from, c.to, kVolume, *ch.played.level);
        const sig::Audio after = ch.run(1.0);
        const double settled_before = sig::peak(before, ch.channel.at(0.5));
        const double settled_after = sig::peak(after, ch.channel.at(0.5));
        const double switching = sig::peak(after, 0, ch.channel.at(0.1));
        std::printf("%s: settled %.3f before, %.3f after; %.3f in the 100 ms after the switch\n", c.name,
                    settled_before, settled_after, switching);
        EXPECT_LT(switching, 1.12 * std::max(settled_before, settled_after));
    }
}

}  // namespace
