#include "wdsp/common/fftw_planner.h"

#include <atomic>
#include <fftw3.h>

namespace wdsp {

namespace {
std::atomic<unsigned> plans_generation{0};
}  // namespace

std::mutex &fftw_planner_mutex()
{
    static std::mutex mutex;
    static const bool fftw_locks_its_planner = [] {
        fftw_make_planner_thread_safe();
        return true;
    }();
    (void)fftw_locks_its_planner;
    return mutex;
}

unsigned measured_plans_generation() { return plans_generation.load(std::memory_order_acquire); }

void measured_plans_learnt() { plans_generation.fetch_add(1, std::memory_order_release); }

}  // namespace wdsp
