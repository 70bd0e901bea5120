// FFTW's planner is not thread-safe: every plan made or destroyed inside the
// engine goes through this one lock (execution needs none).
#ifndef ORVEX_WDSP_COMMON_FFTW_PLANNER_H
#define ORVEX_WDSP_COMMON_FFTW_PLANNER_H

#include <mutex>

namespace wdsp {

std::mutex &fftw_planner_mutex();

}  // namespace wdsp

#endif
