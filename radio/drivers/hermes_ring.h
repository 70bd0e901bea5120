// A fixed ring of complex samples; the caller holds the lock that guards it.
#pragma once

#include "radio/sdrio_types.h"

#include <algorithm>
#include <vector>

template <int Capacity>
class HermesRing {
public:
    static constexpr int kCapacity = Capacity;

    void clear() { count_ = write_ = read_ = 0; }
    int count() const { return count_; }

    // Appends what fits; the rest is dropped. Returns the number appended.
    int push(const sdrio_sample *samples, int n)
    {
        const int taken = std::clamp(n, 0, kCapacity - count_);
        const int first = std::min(taken, kCapacity - write_);
        std::copy(samples, samples + first, data_.begin() + write_);
        std::copy(samples + first, samples + taken, data_.begin());
        write_ = (write_ + taken) % kCapacity;
        count_ += taken;
        return taken;
    }

    // Moves up to n samples out; returns the number moved.
    int pop(sdrio_sample *out, int n)
    {
        const int moved = std::clamp(n, 0, count_);
        const int first = std::min(moved, kCapacity - read_);
        std::copy(data_.begin() + read_, data_.begin() + read_ + first, out);
        std::copy(data_.begin(), data_.begin() + (moved - first), out + first);
        read_ = (read_ + moved) % kCapacity;
        count_ -= moved;
        return moved;
    }

private:
    std::vector<sdrio_sample> data_ = std::vector<sdrio_sample>(size_t(kCapacity));
    int count_ = 0;
    int write_ = 0;
    int read_ = 0;
};

// A receive ring holds half a second at the highest rate, 384 kS/s: a stall
// of the reader that long loses nothing. It adds no delay: the reader takes
// what is there, so a reader that fell behind catches up.
using HermesRxRing = HermesRing<196608>;
// The transmit ring: blocks of the transmit layer wait for room in it.
using HermesTxRing = HermesRing<32768>;
