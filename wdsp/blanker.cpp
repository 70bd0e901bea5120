#include "wdsp/blanker.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <numbers>

#include "wdsp/wdsp.h"

namespace wdsp {

namespace {
constexpr int kLimitStep = 16;

int samples(double seconds, double rate) { return std::max(0, static_cast<int>(std::lround(seconds * rate))); }
}  // namespace

Blanker::Blanker(const BlankerSetup &setup)
    : setup_(setup), tau_n_(std::max(1, samples(setup.tau, setup.rate))), adv_n_(samples(setup.advance, setup.rate)),
      hang_n_(samples(setup.hang, setup.rate)), delay_(tau_n_ + adv_n_),
      back_(std::exp(-1.0 / std::max(setup.backtau * setup.rate, 1.0))), threshold_(setup.threshold),
      line_(static_cast<size_t>(delay_) + 1), mags_(static_cast<size_t>(std::max(setup.size, 0))),
      predictor_(2 * tau_n_ + adv_n_ + hang_n_ + 16), guard_(setup.stage)
{
}

// Gain at step of a slew down: 1 at step 0, 0 after tau.
double Blanker::ramp(int step) const { return 0.5 * (1.0 + std::cos(std::numbers::pi * step / tau_n_)); }

void Blanker::process(const double *in, double *out)
{
    // The hot values live in locals: out may alias nothing of ours, but the
    // compiler cannot know that and would reload them after every store.
    const size_t line_pairs = line_.size();
    const double back = back_, threshold = threshold_;
    double average = average_;
    size_t pos = pos_;
    Pair *line = line_.data();
    double *mag = mags_.data();
    for (int k = 0; k < setup_.size; ++k)
        mag[k] = std::sqrt(in[2 * k] * in[2 * k] + in[2 * k + 1] * in[2 * k + 1]);
    double limit = threshold * average;
    for (int k = 0; k < setup_.size; ++k, ++in_count_) {
        const Pair x{in[2 * k], in[2 * k + 1]};
        // The limit follows the average every kLimitStep samples: the average
        // moves over thousands of samples, and the short chain keeps this fast.
        if (k % kLimitStep == 0) {
            if (average == 0.0)
                average = mag[k];  // start from the first sample rather than from silence
            limit = threshold * average;
        }
        if (mag[k] > limit && average > 0.0)
            blank_until_ = std::max(blank_until_, in_count_ + hang_n_);
        // An impulse adds at most the threshold to the average, so a burst
        // cannot lift the average above what it blanks.
        average = back * average + (1.0 - back) * std::min(mag[k], limit);

        line[pos] = x;
        if (++pos == line_pairs)
            pos = 0;
        const Pair y = line[pos];  // delay_ samples old
        const bool pending = blank_until_ >= in_count_ - delay_;
        if (state_ == kPass && !pending) {
            held_ = y;
            predictor_.push({y.i, y.q});
            out[2 * k] = y.q;
            out[2 * k + 1] = y.i;
            continue;
        }

        if (state_ == kPass) {
            state_ = kDown;
            step_ = 0;
            predictor_.start();
        } else if (state_ == kUp && pending) {
            state_ = kDown;
            step_ = tau_n_ - step_;
        }
        double gain = 0.0;
        switch (state_) {
        case kDown:
            gain = ramp(step_);
            if (++step_ >= tau_n_)
                state_ = kBlank;
            break;
        case kBlank:
            if (!pending) {
                state_ = kUp;
                step_ = 0;
            }
            break;
        default:  // kUp
            gain = 1.0 - ramp(step_);
            if (++step_ >= tau_n_)
                state_ = kPass;
            break;
        }
        const std::complex<double> predicted = predictor_.next();
        const Pair fill = setup_.hold ? held_ : Pair{predicted.imag(), predicted.real()};
        const Pair mixed{gain * y.q + (1.0 - gain) * fill.q, gain * y.i + (1.0 - gain) * fill.i};
        predictor_.push({mixed.i, mixed.q});
        out[2 * k] = mixed.q;
        out[2 * k + 1] = mixed.i;
    }
    average_ = average;
    pos_ = pos;
    // The input is the device's, unchecked: a non-finite sample lands in the
    // average and the delay line.
    if (!guard_.pass(out, 2 * static_cast<size_t>(std::max(setup_.size, 0)), average_))
        reset();
}

void Blanker::reset()
{
    std::fill(line_.begin(), line_.end(), Pair{});
    average_ = 0.0;
    pos_ = 0;
    blank_until_ = std::numeric_limits<long long>::min();
    state_ = kPass;
    step_ = 0;
    held_ = Pair{};
    predictor_.reset();
}

namespace {

constexpr int kUnits = 2;

// One unit slot: replaced by create, used by the SDR thread's blanking call.
struct Slot {
    std::mutex mutex;
    std::unique_ptr<Blanker> unit;
    std::atomic<int> run{0};
};

std::array<Slot, kUnits> anb_slots;
std::array<Slot, kUnits> nob_slots;

Slot *slot(std::array<Slot, kUnits> &slots, int id)
{
    return (id >= 0 && id < kUnits) ? &slots[static_cast<size_t>(id)] : nullptr;
}

void create(std::array<Slot, kUnits> &slots, int id, int run, const BlankerSetup &setup)
{
    Slot *s = slot(slots, id);
    if (s == nullptr) {
        std::fprintf(stderr, "noise blanker %d: no such unit\n", id);
        return;
    }
    if (setup.size <= 0 || setup.rate <= 0.0) {
        std::fprintf(stderr, "noise blanker %d: cannot work on %d pairs at %.0f Hz, not created\n", id, setup.size,
                     setup.rate);
        return;
    }
    auto unit = std::make_unique<Blanker>(setup);
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->unit.swap(unit);
    }
    s->run.store(run != 0, std::memory_order_relaxed);
}  // the old unit is freed here, outside the lock

void execute(std::array<Slot, kUnits> &slots, int id, double *in, double *out)
{
    Slot *s = slot(slots, id);
    if (s == nullptr || in == nullptr || out == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!s->unit)
        return;
    if (s->run.load(std::memory_order_relaxed))
        s->unit->process(in, out);
    else if (in != out)
        std::copy(in, in + 2 * static_cast<size_t>(s->unit->size()), out);
}

void set_run(std::array<Slot, kUnits> &slots, int id, int run)
{
    if (Slot *s = slot(slots, id))
        s->run.store(run != 0, std::memory_order_relaxed);
}

BlankerSetup setup_of(int size, double rate, double tau, double hang, double adv, double backtau,
                      double threshold, bool hold, const char *stage)
{
    return BlankerSetup{size, rate, tau, hang, adv, backtau, threshold, hold, stage};
}

}  // namespace

}  // namespace wdsp

using namespace wdsp;

extern "C" {

void create_anbEXT(int id, int run, int buffsize, double samplerate, double tau, double hangtime,
                   double advtime, double backtau, double threshold)
{
    create(anb_slots, id, run, setup_of(buffsize, samplerate, tau, hangtime, advtime, backtau, threshold, false, "ANB"));
}

// Mode 0 fills the blanked stretch with the prediction like the first
// blanker; any other mode holds the last good sample across it.
void create_nobEXT(int id, int run, int mode, int buffsize, double samplerate, double tau,
                   double hangtime, double advtime, double backtau, double threshold)
{
    create(nob_slots, id, run,
           setup_of(buffsize, samplerate, tau, hangtime, advtime, backtau, threshold, mode != 0, "NOB"));
}

void SetEXTANBRun(int id, int run) { set_run(anb_slots, id, run); }
void SetEXTNOBRun(int id, int run) { set_run(nob_slots, id, run); }
void xanbEXT(int id, double *in, double *out) { execute(anb_slots, id, in, out); }
void xnobEXT(int id, double *in, double *out) { execute(nob_slots, id, in, out); }

}  // extern "C"
