// A fixed ring of complex samples; the caller holds the lock that guards it.
#pragma once

#include "radio/sdrio_types.h"

#include <algorithm>
#include <array>

class HermesRing {
public:
    static constexpr int kCapacity = 32768;

    void clear() { count_ = write_ = read_ = 0; }
    int count() const { return count_; }

    // Appends what fits; the rest is dropped. Returns the number appended.
    int push(const sdrio_sample *samples, int n)
    {
        const int taken = std::clamp(n, 0, kCapacity - count_);
        for (int k = 0; k < taken; ++k) {
            data_[write_] = samples[k];
            write_ = (write_ + 1) % kCapacity;
        }
        count_ += taken;
        return taken;
    }

    // Moves up to n samples out; returns the number moved.
    int pop(sdrio_sample *out, int n)
    {
        const int moved = std::clamp(n, 0, count_);
        for (int k = 0; k < moved; ++k) {
            out[k] = data_[read_];
            read_ = (read_ + 1) % kCapacity;
        }
        count_ -= moved;
        return moved;
    }

private:
    std::array<sdrio_sample, kCapacity> data_{};
    int count_ = 0;
    int write_ = 0;
    int read_ = 0;
};
