// Which vector builds this processor runs, asked once at the first use (not
// by a load-time resolver, which runs before a sanitizer's runtime is up).
#ifndef ORVEX_WDSP_COMMON_CPU_FEATURES_H
#define ORVEX_WDSP_COMMON_CPU_FEATURES_H

namespace wdsp {

bool cpu_has_avx2();

}  // namespace wdsp

#endif
