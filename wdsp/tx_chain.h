// Transmit chain of the DSP engine: stereo audio at the DSP rate in, complex
// (Q, I) pairs out. The channel framework owns one TxChain per open transmit
// channel and handles the rate conversion and the up and down ramps.
#ifndef ORVEX_WDSP_TX_CHAIN_H
#define ORVEX_WDSP_TX_CHAIN_H

#include <atomic>
#include <memory>
#include <mutex>

namespace wdsp {

constexpr int kTxEqMaxPoints = 32;
constexpr int kTxDefaultChannel = 8;

// Generator modes shared by the pre- and post-generator.
enum TxGenMode { kGenTone = 0, kGenTwoTone = 1, kGenSweep = 3, kGenOff = 9 };

// Every value the SetTXA* / TXASet* calls carry, as plain data.
struct TxSettings {
    int mode = 0;  // RadioMode; WFM (12) is sent as FM
    // Kept as sent; the chain's filters are linear-phase designs whose
    // length follows the rate, so these two do not change them.
    int nc = 4096;
    int mp = 0;

    int panel_run = 1;
    int panel_select = 2;  // 0 none, 1 right, 2 left, 3 both
    double panel_gain = 1.0;

    double bp_low = 32.0;
    double bp_high = 23000.0;
    int bp_window = 1;  // 0: 4-term, 1: 7-term Blackman-Harris
    int bp_run = 1;

    int fm_emph_position = 0;  // 0 before the equaliser and leveler, 1 just before the modulator
    double fm_deviation = 5000.0;

    int cfir_run = 0;
    int eq_run = 0;
    int eq_points = 0;
    double eq_freq[kTxEqMaxPoints] = {};
    double eq_gain_db[kTxEqMaxPoints] = {};

    double ctcss_freq = 100.0;
    int ctcss_run = 0;
    int amsq_run = 0;
    int osctrl_run = 0;

    int alc_attack_ms = 1;
    int alc_decay_ms = 10;
    int alc_on = 1;
    int leveler_attack_ms = 1;
    int leveler_decay_ms = 100;
    double leveler_top_db = 5.0;
    int leveler_on = 0;

    int pregen_mode = kGenTone;
    int pregen_run = 0;
    double pregen_tone_mag = 0.0;
    double pregen_tone_freq = 0.0;
    double pregen_sweep_f1 = 0.0;
    double pregen_sweep_f2 = 0.0;
    double pregen_sweep_rate = 0.0;

    int postgen_mode = kGenTone;
    int postgen_run = 0;
    double postgen_tone_freq = 0.0;
    double postgen_tone_mag = 0.0;
    double postgen_tt_f1 = 0.0;
    double postgen_tt_f2 = 0.0;
    double postgen_tt_m1 = 0.0;
    double postgen_tt_m2 = 0.0;
    double postgen_sweep_f1 = 0.0;
    double postgen_sweep_f2 = 0.0;
    double postgen_sweep_mag = 0.0;
    double postgen_sweep_rate = 0.0;

    double am_carrier_level = 0.0;
    int compressor_run = 0;
    double compressor_gain_db = 0.0;
};

// The transmit values of one channel. Setters (GUI thread) change them under
// the mutex and bump the version; the chain (SDR thread) only try-locks at the
// start of a block to copy a newer version, so it never waits for a setter.
class TxParams {
public:
    template <typename Fn> void update(Fn &&change)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        change(values_);
        version_.fetch_add(1, std::memory_order_release);
    }

    // Copies the values into out when they changed since seen and the lock is
    // free at once; returns whether out was refreshed.
    bool try_snapshot(TxSettings &out, unsigned &seen) const;
    // Copies the values, waiting for the lock; returns their version.
    unsigned snapshot(TxSettings &out) const;
    unsigned version() const { return version_.load(std::memory_order_acquire); }

private:
    mutable std::mutex mutex_;
    TxSettings values_;
    std::atomic<unsigned> version_{1};
};

// The parameters of a transmit channel; kept while the channel is closed. An
// index outside the engine's channels gets a scratch record.
TxParams &tx_params(int channel);

class TxStages;

class TxChain {
public:
    TxChain(int dsp_rate, int max_frames, int channel = kTxDefaultChannel);
    ~TxChain();
    TxChain(const TxChain &) = delete;
    TxChain &operator=(const TxChain &) = delete;

    // audio_lr: frames (left, right) pairs; iq_qi: frames (Q, I) pairs. Any
    // block length is accepted. Blocks of max_frames pass without delay when
    // the filters fit in them; otherwise the output lags by one filter block.
    void process(const double *audio_lr, double *iq_qi, int frames);
    // Clears every stage's state and what waits for a whole block.
    void reset();

private:
    TxParams &params_;
    TxSettings settings_;
    unsigned seen_version_ = 0;
    std::unique_ptr<TxStages> stages_;
};

}  // namespace wdsp

#endif
