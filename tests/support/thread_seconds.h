// The calling thread's processor time, for benchmarks that time their own
// work apart from the threads around it.
#pragma once

#include <ctime>

inline double thread_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}
