/*
 * A function-local static keeps the processor's answer, so concurrent first calls probe once.
 */
#include "wdsp/common/cpu_features.h"

namespace wdsp {

bool cpu_has_avx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

}  // namespace wdsp
