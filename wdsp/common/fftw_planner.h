// FFTW's planner is not thread-safe: every plan made or destroyed inside the
// engine goes through this one lock (execution needs none). Its first use
// also turns on FFTW's own planner lock, so plans made outside the engine
// (the CW decoder's) never run beside one of the engine's.
#ifndef ORVEX_WDSP_COMMON_FFTW_PLANNER_H
#define ORVEX_WDSP_COMMON_FFTW_PLANNER_H

#include <mutex>

namespace wdsp {

std::mutex &fftw_planner_mutex();

// A channel or display being set up makes several plans in a row. While one
// is, the background measuring starts no new size, so the set-up waits for the
// size being measured at most, not for the whole measuring (the planner lock
// alone lets the measuring take it back after every size).
class PlanningFirst {
public:
    PlanningFirst();
    ~PlanningFirst();
    PlanningFirst(const PlanningFirst &) = delete;
    PlanningFirst &operator=(const PlanningFirst &) = delete;
};

// The planner lock for a plan of the engine's, taken ahead of the measuring.
class PlannerLock {
public:
    PlannerLock() : lock_(fftw_planner_mutex()) {}

private:
    PlanningFirst first_;  // announced before the lock is asked for, given up after it
    std::lock_guard<std::mutex> lock_;
};

// The planner lock for one size of the background measuring, once no set-up
// is planning.
std::unique_lock<std::mutex> measuring_turn();

// The planner learns measured plans after the channels are open (the first
// start measures them in the background): a plan made before is an estimate,
// up to twice as slow. Owners of long-lived plans note this count when they
// plan and plan again once it has moved on.
unsigned measured_plans_generation();
// Called once measured plans were added to the planner's knowledge.
void measured_plans_learnt();

}  // namespace wdsp

#endif
