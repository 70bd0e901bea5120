#include "wdsp/wisdom.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "wdsp/common/fftw_planner.h"
#include "wdsp/wdsp.h"

namespace wdsp {

namespace {
// The analyzer's and the filters' usual sizes, measured once and kept.
constexpr int kSmallestMeasured = 64;
constexpr int kLargestMeasured = 16384;
}  // namespace

fftw_plan plan_forward_dft(int n, fftw_complex *in, fftw_complex *out)
{
    std::lock_guard<std::mutex> lock(fftw_planner_mutex());
    fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    if (plan == nullptr)
        plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
    return plan;
}

void destroy_plan(fftw_plan plan)
{
    if (plan == nullptr)
        return;
    std::lock_guard<std::mutex> lock(fftw_planner_mutex());
    fftw_destroy_plan(plan);
}

namespace {

// Measures the usual sizes that the wisdom does not hold yet; returns
// whether anything new was learnt.
bool measure_usual_sizes()
{
    bool learnt = false;
    fftw_complex *in = fftw_alloc_complex(kLargestMeasured);
    fftw_complex *out = fftw_alloc_complex(kLargestMeasured);
    for (int n = kSmallestMeasured; n <= kLargestMeasured; n *= 2) {
        for (int sign : {FFTW_FORWARD, FFTW_BACKWARD}) {
            fftw_plan known = fftw_plan_dft_1d(n, in, out, sign, FFTW_MEASURE | FFTW_WISDOM_ONLY);
            if (known == nullptr) {
                known = fftw_plan_dft_1d(n, in, out, sign, FFTW_MEASURE);
                learnt = true;
            }
            fftw_destroy_plan(known);
        }
    }
    fftw_free(in);
    fftw_free(out);
    return learnt;
}

}  // namespace

}  // namespace wdsp

extern "C" void WDSPwisdom(char *directory)
{
    std::error_code ec;
    const bool have_dir = directory != nullptr && std::filesystem::is_directory(directory, ec);
    const std::string file = have_dir ? (std::filesystem::path(directory) / wdsp::kWisdomFileName).string() : "";
    std::lock_guard<std::mutex> lock(wdsp::fftw_planner_mutex());
    if (have_dir && std::filesystem::exists(file, ec) && fftw_import_wisdom_from_filename(file.c_str()) == 0)
        std::fprintf(stderr, "WDSPwisdom: could not read %s, measuring again\n", file.c_str());
    const bool learnt = wdsp::measure_usual_sizes();
    if (have_dir && learnt && fftw_export_wisdom_to_filename(file.c_str()) == 0)
        std::fprintf(stderr, "WDSPwisdom: could not write %s\n", file.c_str());
}
