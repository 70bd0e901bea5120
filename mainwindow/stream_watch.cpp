/*
 * Keeps the length and the start time of the current run of failed reads; one good read clears
 * both.
 */
#include "mainwindow/stream_watch.h"

#include <algorithm>

int StreamWatch::read_done(bool ok, int64_t now_ms)
{
    if (ok) {
        reset();
        return 0;
    }
    const int n = failures.fetch_add(1, std::memory_order_relaxed) + 1;
    if (n == 1)
        first_failure_ms.store(now_ms, std::memory_order_relaxed);
    // The pause doubles from 1 ms: 1, 2, 4 up to 64, then 128 cut to 100. Capping the shift at 7
    // keeps it from overflowing in a long run.
    return std::min(kMaxPauseMs, 1 << std::min(n - 1, 7));
}

bool StreamWatch::log_this_failure() const
{
    const int n = failures_in_a_row();
    return n == 1 || n % 64 == 0;
}

bool StreamWatch::lost(int64_t now_ms) const
{
    const int64_t first = first_failure_ms.load(std::memory_order_relaxed);
    return first >= 0 && now_ms - first >= kGiveUpMs;
}

void StreamWatch::reset()
{
    failures.store(0, std::memory_order_relaxed);
    first_failure_ms.store(-1, std::memory_order_relaxed);
}
