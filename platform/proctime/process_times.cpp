/*
 * Asks the system for CPU times, clock and processor count, and scales times to 100 ns units.
 */
#include "platform/proctime/process_times.h"

#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int64_t to_100ns(const timeval &tv)
{
    // 2 s and 500 us give 20,000,000 + 5,000 = 20,005,000.
    return static_cast<int64_t>(tv.tv_sec) * 10000000 + static_cast<int64_t>(tv.tv_usec) * 10;
}

}  // namespace

bool platform_process_times(ProcessTimes &times)
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return false;
    times.kernel = to_100ns(usage.ru_stime);
    times.user = to_100ns(usage.ru_utime);
    return true;
}

int64_t platform_wall_clock()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
}

int platform_processor_count()
{
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure, which becomes 1.
    return n > 0 ? static_cast<int>(n) : 1;
}
