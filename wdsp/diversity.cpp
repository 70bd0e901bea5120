// Diversity mixer: rotates each receiver's block by its complex weight and
// sums them, or passes one receiver through. The weights arrive from the GUI
// thread while the SDR thread mixes, so each unit has its own lock.
#include <algorithm>
#include <array>
#include <complex>
#include <mutex>

#include "wdsp/wdsp.h"

namespace {

constexpr int kUnits = 1;
constexpr int kMaxInputs = 8;

struct DiversityUnit {
    std::mutex mutex;
    bool run = false;
    int nr = 2;
    int output = 0;
    std::array<std::complex<double>, kMaxInputs> weight{};
};

std::array<DiversityUnit, kUnits> units;

DiversityUnit *unit(int id) { return (id >= 0 && id < kUnits) ? &units[static_cast<size_t>(id)] : nullptr; }

int clamp_nr(int nr) { return std::clamp(nr, 1, kMaxInputs); }

template <typename Fn> void change(int id, Fn &&fn)
{
    if (DiversityUnit *u = unit(id)) {
        std::lock_guard<std::mutex> lock(u->mutex);
        fn(*u);
    }
}

}  // namespace

extern "C" {

void create_divEXT(int id, int run, int nr, int /*size: xdivEXT is given the size of each block*/)
{
    change(id, [=](DiversityUnit &u) {
        u.run = run != 0;
        u.nr = clamp_nr(nr);
        u.output = 0;
        u.weight.fill({0.0, 0.0});
        u.weight[0] = 1.0;
    });
}

void SetEXTDIVOutput(int id, int output) { change(id, [=](DiversityUnit &u) { u.output = output; }); }
void SetEXTDIVNr(int id, int nr) { change(id, [=](DiversityUnit &u) { u.nr = clamp_nr(nr); }); }
void SetEXTDIVRun(int id, int run) { change(id, [=](DiversityUnit &u) { u.run = run != 0; }); }

void SetEXTDIVRotate(int id, int nr, double *i_rotate, double *q_rotate)
{
    if (i_rotate == nullptr || q_rotate == nullptr)
        return;
    change(id, [=](DiversityUnit &u) {
        const int n = std::clamp(nr, 0, kMaxInputs);
        for (int k = 0; k < n; ++k)
            u.weight[static_cast<size_t>(k)] = {i_rotate[k], q_rotate[k]};
    });
}

// Pairs are (Q, I): input value buf[2n+1] + j*buf[2n].
void xdivEXT(int id, int size, double **in, double *out)
{
    DiversityUnit *u = unit(id);
    if (u == nullptr || in == nullptr || out == nullptr || size <= 0)
        return;
    std::lock_guard<std::mutex> lock(u->mutex);
    const int nr = u->nr;
    for (int k = 0; k < nr; ++k)
        if (in[k] == nullptr)
            return;
    if (!u->run) {
        const double *src = in[std::clamp(u->output, 0, nr - 1)];
        if (src != out)
            std::copy(src, src + 2 * static_cast<size_t>(size), out);
        return;
    }
    for (int n = 0; n < size; ++n) {
        std::complex<double> sum = 0.0;
        for (int k = 0; k < nr; ++k)
            sum += u->weight[static_cast<size_t>(k)] * std::complex<double>(in[k][2 * n + 1], in[k][2 * n]);
        out[2 * n] = sum.imag();
        out[2 * n + 1] = sum.real();
    }
}

}  // extern "C"
