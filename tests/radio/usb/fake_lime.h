// A fake LimeSuite: records the driver's calls, returns scripted statuses and
// delivers numbered samples (sample n is (n, -n)) to each receive call.
#pragma once

#include "fake_calls.h"

#include <atomic>
#include <vector>

struct FakeLime {
    int boards = 1;
    // How each receive answers: all samples, half of them, or none after the time-out.
    enum class Delivery { All, Half, Stalled } delivery = Delivery::All;
    long long next_sample = 0;
    std::atomic<bool> in_receive{false};
    std::atomic<bool> destroyed_during_receive{false};
    std::vector<float> sent;  // I, Q, I, Q ... of every send
    double nco[16] = {};
};

FakeCalls &fake_lime_calls();
FakeLime &fake_lime();
void fake_lime_reset();
