#include "wdsp/wisdom.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "core/file_write.h"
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
    const PlannerLock lock;
    fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    if (plan == nullptr)
        plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
    return plan;
}

void destroy_plan(fftw_plan plan)
{
    if (plan == nullptr)
        return;
    const PlannerLock lock;
    fftw_destroy_plan(plan);
}

}  // namespace wdsp

namespace wdsp {

namespace {

// The wisdom reader aborts the process on some damaged files, so a file is
// first read by a child process; one the child cannot read is set aside.
bool wisdom_file_is_readable(const std::string &file)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        std::signal(SIGABRT, SIG_DFL);
        _exit(fftw_import_wisdom_from_filename(file.c_str()) != 0 ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Measures the usual sizes in the background, one size at a time under the
// planner lock, and keeps them in the file; the program meanwhile plans
// with estimates.
class Measurer {
public:
    ~Measurer() { stop(); }
    void start(std::string file)
    {
        stop();
        stop_ = false;
        thread_ = std::thread([this, file = std::move(file)] { run(file); });
    }
    void stop()
    {
        stop_ = true;
        join();
    }
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    void run(const std::string &file)
    {
        bool learnt = false;
        fftw_complex *in = fftw_alloc_complex(kLargestMeasured);
        fftw_complex *out = fftw_alloc_complex(kLargestMeasured);
        for (int n = kSmallestMeasured; n <= kLargestMeasured && !stop_; n *= 2)
            for (int sign : {FFTW_FORWARD, FFTW_BACKWARD}) {
                // Transforms run forward into another array (the analyzer,
                // the filters' spectra) and back in place (the filters).
                fftw_complex *to = sign == FFTW_FORWARD ? out : in;
                std::unique_lock<std::mutex> lock = measuring_turn();
                fftw_plan known = fftw_plan_dft_1d(n, in, to, sign, FFTW_MEASURE | FFTW_WISDOM_ONLY);
                if (known == nullptr) {
                    known = fftw_plan_dft_1d(n, in, to, sign, FFTW_MEASURE);
                    learnt = true;
                }
                fftw_destroy_plan(known);
            }
        fftw_free(in);
        fftw_free(out);
        if (learnt)
            measured_plans_learnt();  // the channels' plans are made again from these
        if (learnt && !stop_ && !file.empty())
            keep(file);
    }

    // Written whole or not at all: a cut file would be set aside at the
    // next start and every plan measured again.
    static void keep(const std::string &file)
    {
        std::string plans;
        {
            // One pass over the planner's table, as a file export makes:
            // the string export walks it twice.
            std::lock_guard<std::mutex> lock(fftw_planner_mutex());
            char *text = nullptr;
            size_t size = 0;
            if (FILE *memory = open_memstream(&text, &size)) {
                fftw_export_wisdom_to_file(memory);
                if (std::fclose(memory) == 0 && text != nullptr)
                    plans.assign(text, size);
            }
            std::free(text);
        }
        const std::string why = plans.empty() ? "the planner gave no plans" : write_file_whole(file, plans);
        if (!why.empty())
            std::fprintf(stderr, "WDSPwisdom: %s not written: %s; kept as it was\n", file.c_str(), why.c_str());
    }

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

Measurer measurer;

}  // namespace

void wait_for_wisdom()
{
    measurer.join();
}

}  // namespace wdsp

// Reads the plans kept in the folder (a damaged file is set aside as
// "<name>.bad") and measures what they lack in the background, so the call
// returns at once; until then plans are estimated.
extern "C" void WDSPwisdom(char *directory)
{
    std::error_code ec;
    const bool have_dir = directory != nullptr && std::filesystem::is_directory(directory, ec);
    const std::string file = have_dir ? (std::filesystem::path(directory) / wdsp::kWisdomFileName).string() : "";
    // The planner's locks are set up here, before the measuring thread runs.
    wdsp::fftw_planner_mutex();
    if (have_dir && std::filesystem::exists(file, ec)) {
        if (!wdsp::wisdom_file_is_readable(file)) {
            std::fprintf(stderr, "WDSPwisdom: %s is damaged, set aside as %s.bad and measured again\n", file.c_str(),
                         file.c_str());
            std::filesystem::rename(file, file + ".bad", ec);
        } else {
            std::lock_guard<std::mutex> lock(wdsp::fftw_planner_mutex());
            if (fftw_import_wisdom_from_filename(file.c_str()) != 0)
                wdsp::measured_plans_learnt();
        }
    }
    wdsp::measurer.start(file);
}
