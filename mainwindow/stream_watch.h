// Watches the first receiver's reads on the SDR thread: a run of failed
// reads is paced instead of spinning, logged at a limited rate, and given up
// as a lost radio once it has lasted long enough.
#pragma once

#include <atomic>
#include <cstdint>

class StreamWatch {
public:
    // Reads that have failed for this long without a good one: the radio is
    // taken as lost.
    static constexpr int64_t kGiveUpMs = 3000;
    static constexpr int kMaxPauseMs = 100;

    // After each read, with a monotonic time in ms: the pause before the
    // next read, 0 after a good read, growing over a run of failures.
    int read_done(bool ok, int64_t now_ms);
    // Whether the failure just counted is one to log: the first of a run,
    // then one in 64.
    bool log_this_failure() const;
    int failures_in_a_row() const { return failures.load(std::memory_order_relaxed); }
    bool lost(int64_t now_ms) const;
    void reset();

private:
    std::atomic<int64_t> first_failure_ms{-1};
    std::atomic<int> failures{0};
};
