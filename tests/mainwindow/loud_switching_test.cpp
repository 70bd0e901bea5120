// Mode, band and filter buttons clicked at random, several a second, for a
// minute of the simulated radio's stream, with its loud signal (an FM
// broadcast carrier and a carrier near its converter's full scale) at the
// program's first volume: the speaker never plays at full scale. SAM is
// left out: on an FM broadcast it cannot lock to, its in-phase audio swings
// through the whole of its range, at this volume full scale, whatever is
// clicked.
#include "tests/mainwindow/speaker_radio_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kVolume = 10;  // the program's first volume
constexpr double kFullScale = 0.95;
constexpr double kClickingSeconds = 60.0;

class LoudSwitchingInTheWindow : public SpeakerRadioTest {
protected:
    void SetUp() override
    {
        hermes_sim::Options options;
        options.signal = hermes_sim::Signal::Loud;
        ASSERT_NO_FATAL_FAILURE(start_station(options, kVolume));
    }
};

std::vector<std::string> numbered(const char *stem, int count)
{
    std::vector<std::string> names;
    for (int k = 1; k <= count; ++k)
        names.push_back(stem + std::to_string(k) + "_Button");
    return names;
}

TEST_F(LoudSwitchingInTheWindow, AMinuteOfRandomModeBandAndFilterClicksNeverPlaysAtFullScale)
{
    ASSERT_NO_FATAL_FAILURE(start_radio());
    const std::vector<std::string> kinds[] = {
        {"LSB_Button", "USB_Button", "DSB_Button", "CWL_Button", "CWH_Button", "FM_Button", "AM_Button",
         "DIGL_Button", "DIGU_Button", "SPEC_Button", "WFM_Button"},
        numbered("B", 8),
        numbered("F", 12),
    };
    std::mt19937 random(55);
    std::uniform_real_distribution<double> apart(0.05, 0.4);
    // Where the speaker stood at each click, for a burst's story.
    std::vector<std::pair<size_t, std::string>> clicked;
    // Where the radio runs slower than real time (ORVEX_RADIO_SPEED, as in a
    // sanitizer's build) the clicks take the same minute on the clock, over
    // less of the stream: the bound a test has is on the clock.
    const double clicking_seconds = kClickingSeconds * LoopbackRadio::result_test_speed();
    int clicks = 0;
    for (double sent = 0.0; sent < clicking_seconds; ++clicks) {
        const std::vector<std::string> &kind = kinds[random() % std::size(kinds)];
        const std::string &button = kind[random() % kind.size()];
        clicked.emplace_back(played().size(), button);
        window->press(button.c_str());
        const double wait = apart(random);
        ASSERT_NO_FATAL_FAILURE(let_the_radio_send(wait));
        QCoreApplication::processEvents();
        sent += wait;
    }
    next_seconds(0.5);  // what the last clicks queued
    std::printf("%d clicks in %.0f s of the radio's stream\n", clicks, clicking_seconds);
    expect_nothing_at(kFullScale);
    const std::vector<double> all = played();
    int told = 0;
    for (size_t k = 0, last_told = 0; k < all.size() && told < 5; ++k) {
        if (std::abs(all[k]) < kFullScale || (told > 0 && k < last_told + 4800))
            continue;
        std::string before;
        for (const auto &[at, name] : clicked)
            if (at <= k && at + 48000 > k)
                before += " " + name + " (" + std::to_string((k - at) / 48) + " ms before)";
        ADD_FAILURE() << all[k] << " at " << k / 48 << " ms of sound; clicks in the second before:" << before;
        last_told = k;
        ++told;
    }
}

}  // namespace
