// A recording stand-in of the DSP engine for device-free tests of the DSP
// layers: every call is kept with its numeric arguments; the exchange gives
// a fixed stereo level and the resampler repeats or drops frames.
#pragma once

#include <string>
#include <vector>

struct FakeWdspCall {
    std::string name;
    std::vector<double> args;
};

void fake_wdsp_record(const char *name, std::vector<double> args);
// The calls since the last reset, optionally only those whose name starts with prefix.
std::vector<FakeWdspCall> fake_wdsp_calls(const std::string &prefix = "");
std::vector<std::string> fake_wdsp_names(const std::string &prefix = "");
void fake_wdsp_reset();

// What the fake gives back.
struct FakeWdspBehaviour {
    int exchange_error = 0;
    double exchange_left = 0.25;  // every output pair of fexchange0 is (left, right)
    double exchange_right = -0.5;
    bool resampler_available = true;
};
extern FakeWdspBehaviour fake_wdsp;
