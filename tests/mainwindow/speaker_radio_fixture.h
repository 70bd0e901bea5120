// The window on the simulated Hermes radio with a speaker whose output is
// read back: the radio started with the test's options, the window powered
// on with the Run button, and what the speaker played measured.
#pragma once

#include "mainwindow/main_window.h"
#include "tests/dsp/alsa_test_home.h"
#include "tests/mainwindow/loopback_radio.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class SpeakerWindow : public MainWindow {
public:
    bool radio_running() const { return run_state.running; }
    void press(const char *button);
};

class SpeakerRadioTest : public ::testing::Test {
protected:
    static constexpr double kAudioRate = 48000.0;
    static constexpr double kCarrierHz = 7.1e6;
    static constexpr int kBoundMs = 30000;

    // The receive station at kCarrierHz with the given volume, and the radio
    // with `options` (sped up or slowed as result tests run it).
    void start_station(hermes_sim::Options options, int volume);
    void TearDown() override;

    // The left channel of what the speaker played (its silence left out).
    std::vector<double> played() const;
    // Waits until `seconds` more of sound have played and returns them.
    std::vector<double> next_seconds(double seconds);
    // Waits while the radio sends `seconds` of its stream at the rate the
    // program set, whatever plays.
    void let_the_radio_send(double seconds);
    // What the speaker played so far: no sample is non-finite, none at `level` or above.
    void expect_nothing_at(double level) const;
    void start_radio();

    AlsaTestHome home;  // before the window: the speaker it finds
    std::unique_ptr<LoopbackRadio> radio;
    std::unique_ptr<SpeakerWindow> window;
};
