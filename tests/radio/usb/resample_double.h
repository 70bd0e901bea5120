// A stand-in for the DSP engine's resampler in the driver tests: it keeps
// every n-th pair for an integer ratio and notes misuse of a freed handle.
#pragma once

struct ResampleDouble {
    int in_rate = 0;
    int out_rate = 0;
    int created = 0;
    int destroyed = 0;
    bool used_after_destroy = false;
};

ResampleDouble &resample_double();
