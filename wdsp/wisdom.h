// FFTW planning for the whole engine: the planner is not thread-safe, so
// every plan is made and destroyed under one lock, and plans use the wisdom
// that WDSPwisdom loads or measures.
#ifndef ORVEX_WDSP_WISDOM_H
#define ORVEX_WDSP_WISDOM_H

#include <mutex>

#include <fftw3.h>

namespace wdsp {

std::mutex &fftw_planner_mutex();

// Name of the wisdom file inside the folder given to WDSPwisdom.
inline constexpr const char *kWisdomFileName = "wdsp_fftw_wisdom";

// A forward complex FFT of size n over in and out: measured from wisdom when
// there is some for this size, estimated otherwise (never slow).
fftw_plan plan_forward_dft(int n, fftw_complex *in, fftw_complex *out);
void destroy_plan(fftw_plan plan);

}  // namespace wdsp

#endif
