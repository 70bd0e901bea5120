// Types shared by the device layer and every radio driver.
#pragma once

#include <cstdint>

// One complex baseband sample, I then Q, full scale about +-1.0.
struct sdrio_sample {
    float i;
    float q;
};
static_assert(sizeof(sdrio_sample) == 8, "a sample is two 32-bit floats");

enum sdrio_device_type {
    SDRIO_DEMO = 0,
    SDRIO_BLADERF = 1,
    SDRIO_ETTUS = 2,
    SDRIO_HACKRF = 3,
    SDRIO_HERMES = 4,
    SDRIO_LIME = 5,
    SDRIO_MCHF = 6,
    SDRIO_SDRPLAY = 7,
};

// Every radio operation returns an int status; non-zero is a failure and may
// also be a vendor library's own code passed through.
enum sdrio_status {
    SDRIO_OK = 0,
    SDRIO_ERROR = -1,
    SDRIO_NOT_SUPPORTED = -2,
};

// What a stream lost since it started: frames the radio sent that never
// came, and frames from the radio's address left out as not its stream's.
struct sdrio_damage {
    uint64_t lost;
    uint64_t out_of_sequence;
};

// What a device counted of its stream's stops since the stream started: the
// times the radio stopped sending and each stop's start commands sent again
// until it streamed (or was given up).
struct sdrio_stops {
    uint64_t stops;
    uint64_t restarts;
};

// The largest block any caller reads or writes.
constexpr int kSdrioMaxSamples = 262144;
