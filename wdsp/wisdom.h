// FFT plans of the analyzer, made under the engine's planner lock from the
// wisdom that WDSPwisdom loads or measures.
#ifndef ORVEX_WDSP_WISDOM_H
#define ORVEX_WDSP_WISDOM_H

#include <fftw3.h>

namespace wdsp {

// Name of the wisdom file inside the folder given to WDSPwisdom.
inline constexpr const char *kWisdomFileName = "wdsp_fftw_wisdom";

// A forward complex FFT of size n over in and out: measured from wisdom when
// there is some for this size, estimated otherwise (never slow).
fftw_plan plan_forward_dft(int n, fftw_complex *in, fftw_complex *out);
void destroy_plan(fftw_plan plan);

// Waits for the background measurement WDSPwisdom started (tests, and the
// file's last write).
void wait_for_wisdom();

}  // namespace wdsp

#endif
