/*
 * Holds the transmit settings of each channel and the C setters that change them. A setter wraps
 * its arguments in a small lambda, and set() hands that to the update() of the channel's TxParams,
 * so a setter touches stored settings and never the running chain. The reading side copies the
 * whole TxSettings out under the same object's mutex, together with a version number that tells
 * whether anything changed since the last copy. Values are stored as given; the equalizer profile
 * and the channel number are what get range checks here.
 */
#include "wdsp/tx_chain.h"

#include <algorithm>
#include <array>

#include "wdsp/wdsp.h"

namespace wdsp {

namespace {
// Channel numbers index the table directly, so 0 to 31 are valid and the transmit channel 8 uses
// slot 8.
constexpr int kChannels = 32;
}

// Polls for new settings without ever waiting for the mutex. False means either that nothing
// changed or that the lock was busy; in both cases out and seen are left alone, so after a busy
// lock the next call sees the version still differing and tries again.
bool TxParams::try_snapshot(TxSettings &out, unsigned &seen) const
{
    // Compared before locking, so an unchanged version costs no lock and no copy.
    if (version() == seen)
        return false;
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    out = values_;
    // Taken while the lock is still held, so that seen belongs to the values just copied. Relaxed
    // order is enough because the mutex does the ordering.
    seen = version_.load(std::memory_order_relaxed);
    return true;
}

// Waits for the mutex and always copies. The returned version can serve as the starting seen of
// try_snapshot, which then skips settings already held.
unsigned TxParams::snapshot(TxSettings &out) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    out = values_;
    return version_.load(std::memory_order_relaxed);
}

TxParams &tx_params(int channel)
{
    // Built on the first call, which C++ makes thread-safe, and kept until the program ends, so
    // settings can be stored before a channel is opened.
    static std::array<TxParams, kChannels> table;
    static TxParams scratch;
    // Numbers such as -1 or 32 all share one scratch object, so a bad channel neither indexes
    // outside the table nor alters a real channel.
    if (channel < 0 || channel >= kChannels)
        return scratch;
    return table[static_cast<size_t>(channel)];
}

}  // namespace wdsp

using wdsp::TxSettings;

namespace {

template <typename Fn> void set(int channel, Fn &&change)
{
    wdsp::tx_params(channel).update(change);
}

// Replaces the equalizer profile. Slots beyond the new eq_points keep their old contents, so
// readers must stop at eq_points.
void store_eq(TxSettings &s, int nfreqs, const double *freq, const double *gain)
{
    // A missing array or a negative count gives an empty profile: nfreqs of -3 becomes 0 and the
    // loop copies nothing.
    if (freq == nullptr || gain == nullptr || nfreqs < 0)
        nfreqs = 0;
    // Extra points are dropped from the end, keeping the first kTxEqMaxPoints. Both arrays must
    // hold at least eq_points values.
    s.eq_points = std::min(nfreqs, wdsp::kTxEqMaxPoints);
    for (int i = 0; i < s.eq_points; ++i) {
        s.eq_freq[i] = freq[i];
        s.eq_gain_db[i] = gain[i];
    }
}

}  // namespace

extern "C" {

void SetTXAMode(int ch, int mode) { set(ch, [=](TxSettings &s) { s.mode = mode; }); }
void TXASetNC(int ch, int nc) { set(ch, [=](TxSettings &s) { s.nc = nc; }); }
void TXASetMP(int ch, int mp) { set(ch, [=](TxSettings &s) { s.mp = mp; }); }
void SetTXAPanelGain1(int ch, double g) { set(ch, [=](TxSettings &s) { s.panel_gain = g; }); }
void SetTXAPanelSelect(int ch, int sel) { set(ch, [=](TxSettings &s) { s.panel_select = sel; }); }
void SetTXAPanelRun(int ch, int run) { set(ch, [=](TxSettings &s) { s.panel_run = run; }); }

void SetTXABandpassFreqs(int ch, double low, double high)
{
    set(ch, [=](TxSettings &s) {
        // Both edges go in one change; two separate changes would let a snapshot fall between them
        // and pair a new low edge with the old high one.
        s.bp_low = low;
        s.bp_high = high;
    });
}

void SetTXABandpassWindow(int ch, int w) { set(ch, [=](TxSettings &s) { s.bp_window = w; }); }
void SetTXABandpassRun(int ch, int run) { set(ch, [=](TxSettings &s) { s.bp_run = run; }); }
void SetTXAFMEmphPosition(int ch, int p) { set(ch, [=](TxSettings &s) { s.fm_emph_position = p; }); }
void SetTXAFMDeviation(int ch, double d) { set(ch, [=](TxSettings &s) { s.fm_deviation = d; }); }
void SetTXACFIRRun(int ch, int run) { set(ch, [=](TxSettings &s) { s.cfir_run = run; }); }

// The lambda captures the pointers, not the arrays, so F and G must stay valid until the change
// has run.
void SetTXAEQProfile(int ch, int nfreqs, double *F, double *G)
{
    set(ch, [=](TxSettings &s) { store_eq(s, nfreqs, F, G); });
}

void SetTXAEQRun(int ch, int run) { set(ch, [=](TxSettings &s) { s.eq_run = run; }); }
void SetTXACTCSSFreq(int ch, double f) { set(ch, [=](TxSettings &s) { s.ctcss_freq = f; }); }
void SetTXACTCSSRun(int ch, int run) { set(ch, [=](TxSettings &s) { s.ctcss_run = run; }); }
void SetTXAAMSQRun(int ch, int run) { set(ch, [=](TxSettings &s) { s.amsq_run = run; }); }
void SetTXAosctrlRun(int ch, int run) { set(ch, [=](TxSettings &s) { s.osctrl_run = run; }); }
void SetTXAALCAttack(int ch, int ms) { set(ch, [=](TxSettings &s) { s.alc_attack_ms = ms; }); }
void SetTXAALCDecay(int ch, int ms) { set(ch, [=](TxSettings &s) { s.alc_decay_ms = ms; }); }
void SetTXAALCSt(int ch, int st) { set(ch, [=](TxSettings &s) { s.alc_on = st; }); }
void SetTXALevelerAttack(int ch, int ms) { set(ch, [=](TxSettings &s) { s.leveler_attack_ms = ms; }); }
void SetTXALevelerDecay(int ch, int ms) { set(ch, [=](TxSettings &s) { s.leveler_decay_ms = ms; }); }
void SetTXALevelerTop(int ch, double db) { set(ch, [=](TxSettings &s) { s.leveler_top_db = db; }); }
void SetTXALevelerSt(int ch, int st) { set(ch, [=](TxSettings &s) { s.leveler_on = st; }); }

void SetTXAPreGenMode(int ch, int mode) { set(ch, [=](TxSettings &s) { s.pregen_mode = mode; }); }
void SetTXAPreGenToneMag(int ch, double m) { set(ch, [=](TxSettings &s) { s.pregen_tone_mag = m; }); }
void SetTXAPreGenToneFreq(int ch, double f) { set(ch, [=](TxSettings &s) { s.pregen_tone_freq = f; }); }

void SetTXAPreGenSweepFreq(int ch, double f1, double f2)
{
    set(ch, [=](TxSettings &s) {
        s.pregen_sweep_f1 = f1;
        s.pregen_sweep_f2 = f2;
    });
}

void SetTXAPreGenSweepRate(int ch, double r) { set(ch, [=](TxSettings &s) { s.pregen_sweep_rate = r; }); }
void SetTXAPreGenRun(int ch, int run) { set(ch, [=](TxSettings &s) { s.pregen_run = run; }); }

void SetTXAPostGenMode(int ch, int mode) { set(ch, [=](TxSettings &s) { s.postgen_mode = mode; }); }
void SetTXAPostGenRun(int ch, int run) { set(ch, [=](TxSettings &s) { s.postgen_run = run; }); }
void SetTXAPostGenToneFreq(int ch, double f) { set(ch, [=](TxSettings &s) { s.postgen_tone_freq = f; }); }
void SetTXAPostGenToneMag(int ch, double m) { set(ch, [=](TxSettings &s) { s.postgen_tone_mag = m; }); }

void SetTXAPostGenTTFreq(int ch, double f1, double f2)
{
    set(ch, [=](TxSettings &s) {
        s.postgen_tt_f1 = f1;
        s.postgen_tt_f2 = f2;
    });
}

void SetTXAPostGenTTMag(int ch, double m1, double m2)
{
    set(ch, [=](TxSettings &s) {
        // The two magnitudes change together, but separately from the two frequencies, so a
        // snapshot may hold new frequencies with old magnitudes.
        s.postgen_tt_m1 = m1;
        s.postgen_tt_m2 = m2;
    });
}

void SetTXAPostGenSweepFreq(int ch, double f1, double f2)
{
    set(ch, [=](TxSettings &s) {
        s.postgen_sweep_f1 = f1;
        s.postgen_sweep_f2 = f2;
    });
}

void SetTXAPostGenSweepMag(int ch, double m) { set(ch, [=](TxSettings &s) { s.postgen_sweep_mag = m; }); }
void SetTXAPostGenSweepRate(int ch, double r) { set(ch, [=](TxSettings &s) { s.postgen_sweep_rate = r; }); }
void SetTXAAMCarrierLevel(int ch, double c) { set(ch, [=](TxSettings &s) { s.am_carrier_level = c; }); }
void SetTXACompressorGain(int ch, double g) { set(ch, [=](TxSettings &s) { s.compressor_gain_db = g; }); }
void SetTXACompressorRun(int ch, int run) { set(ch, [=](TxSettings &s) { s.compressor_run = run; }); }

}  // extern "C"
