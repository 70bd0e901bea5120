// FFTW's planner is not thread-safe: every plan made or destroyed inside the
// engine goes through this one lock (execution needs none). Its first use
// also turns on FFTW's own planner lock, so plans made outside the engine
// (the CW decoder's) never run beside one of the engine's.
#ifndef ORVEX_WDSP_COMMON_FFTW_PLANNER_H
#define ORVEX_WDSP_COMMON_FFTW_PLANNER_H

#include <mutex>

namespace wdsp {

std::mutex &fftw_planner_mutex();

// The planner learns measured plans after the channels are open (the first
// start measures them in the background): a plan made before is an estimate,
// up to twice as slow. Owners of long-lived plans note this count when they
// plan and plan again once it has moved on.
unsigned measured_plans_generation();
// Called once measured plans were added to the planner's knowledge.
void measured_plans_learnt();

}  // namespace wdsp

#endif
