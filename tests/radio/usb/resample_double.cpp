/*
 * Implements the three resampler calls over one static handle and one static record, so a new
 * create revives the handle. Because destroying only clears a flag, a late use can be recorded.
 */
#include "resample_double.h"

#include "wdsp/wdsp.h"

namespace {
ResampleDouble state;
struct Handle {
    int step;
    bool alive;
};
Handle handle;
}  // namespace

ResampleDouble &resample_double()
{
    return state;
}

extern "C" {

void *create_resampleV(int in_rate, int out_rate)
{
    if (in_rate <= 0 || out_rate <= 0 || in_rate % out_rate != 0)
        return nullptr;
    state.in_rate = in_rate;
    state.out_rate = out_rate;
    ++state.created;
    handle = {in_rate / out_rate, true};
    return &handle;
}

void xresampleV(double *in, double *out, int in_count, int *out_count, void *resampler)
{
    auto *h = static_cast<Handle *>(resampler);
    if (!h->alive)
        state.used_after_destroy = true;
    int produced = 0;
    // Each call starts at its first pair, so 10 pairs at step 4 take 0, 4 and 8 and produce 3.
    for (int k = 0; k < in_count; k += h->step, ++produced) {
        out[2 * produced] = in[2 * k];
        out[2 * produced + 1] = in[2 * k + 1];
    }
    *out_count = produced;
}

void destroy_resampleV(void *resampler)
{
    static_cast<Handle *>(resampler)->alive = false;
    ++state.destroyed;
}

}  // extern "C"
