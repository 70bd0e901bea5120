// Processor time a running thread has used, so a benchmark can tell the
// program's share of the process from its stand-in peers' (a simulated
// radio, a paced sound card) that run inside the same process.
#pragma once

#include <pthread.h>
#include <thread>
#include <time.h>

// Seconds of processor time `thread` has used so far; 0 for a thread that
// is not running.
inline double thread_cpu_seconds(std::thread &thread)
{
    clockid_t clock{};
    timespec used{};
    if (!thread.joinable() || pthread_getcpuclockid(thread.native_handle(), &clock) != 0 ||
        clock_gettime(clock, &used) != 0)
        return 0.0;
    return double(used.tv_sec) + used.tv_nsec / 1e9;
}
