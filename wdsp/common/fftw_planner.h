// FFTW's planner is not thread-safe: every plan made or destroyed inside the
// engine goes through this one lock (execution needs none). Its first use
// also turns on FFTW's own planner lock, so plans made outside the engine
// (the CW decoder's) never run beside one of the engine's.
#ifndef ORVEX_WDSP_COMMON_FFTW_PLANNER_H
#define ORVEX_WDSP_COMMON_FFTW_PLANNER_H

#include <mutex>

namespace wdsp {

std::mutex &fftw_planner_mutex();

}  // namespace wdsp

#endif
