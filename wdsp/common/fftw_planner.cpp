#include "wdsp/common/fftw_planner.h"

namespace wdsp {

std::mutex &fftw_planner_mutex()
{
    static std::mutex mutex;
    return mutex;
}

}  // namespace wdsp
