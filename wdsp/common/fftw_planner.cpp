#include "wdsp/common/fftw_planner.h"

#include <fftw3.h>

namespace wdsp {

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

}  // namespace wdsp
