#include "wdsp/common/fftw_planner.h"

#include <atomic>
#include <condition_variable>
#include <fftw3.h>

namespace wdsp {

namespace {
std::atomic<unsigned> plans_generation{0};
// Set-ups planning now: raised without the lock, so a set-up never waits to
// say it is there; lowered under it, so the measuring cannot miss the end.
std::atomic<int> setups_planning{0};
std::condition_variable setups_done;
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

PlanningFirst::PlanningFirst() { setups_planning.fetch_add(1, std::memory_order_acq_rel); }

PlanningFirst::~PlanningFirst()
{
    {
        std::lock_guard<std::mutex> lock(fftw_planner_mutex());
        setups_planning.fetch_sub(1, std::memory_order_acq_rel);
    }
    setups_done.notify_all();
}

std::unique_lock<std::mutex> measuring_turn()
{
    std::unique_lock<std::mutex> lock(fftw_planner_mutex());
    setups_done.wait(lock, [] { return setups_planning.load(std::memory_order_acquire) == 0; });
    return lock;
}

unsigned measured_plans_generation() { return plans_generation.load(std::memory_order_acquire); }

void measured_plans_learnt() { plans_generation.fetch_add(1, std::memory_order_release); }

}  // namespace wdsp
