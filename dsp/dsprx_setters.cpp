/*
 * Changes a receiver's settings while it runs: a value goes into the record, where dsprx_open can
 * find it again, and then to the engine under the record's mutex. Deviation, squelch and panel
 * gain depend on the stored mode, so dsprx_set_mode has to come before them, and a later mode
 * change affects them only when they are called again. Mute is the exception that never reaches
 * the engine.
 */
#include "core/settings.h"
#include "dsp/dsprx.h"
#include "dsp/dsprx_internal.h"
#include "wdsp/wdsp.h"

#include <QDebug>

namespace {

using Lock = std::lock_guard<std::mutex>;

// The same numbers that dsprx_set_mode stores and hands to SetRXAMode.
constexpr int kModeLsb = 0, kModeUsb = 1, kModeFm = 5, kModeAm = 6, kModeWfm = 12;

// The time constants a change of AGC mode sends: attack, hang, decay (ms)
// and the hang threshold.
struct AgcPreset {
    int attack, hang, decay;
    double hang_threshold;
};
// Indexed by AgcMode, so the order must follow the enum: AGC_MEDIUM, 3, picks attack 2, hang 0,
// decay 250 and threshold 100. The first entry only fills the place of AGC_OFF, which returns
// before the table is read.
constexpr AgcPreset kAgcPresets[] = {
    {0, 0, 0, 0}, {2, 2000, 2000, 0}, {2, 1000, 500, 0}, {2, 0, 250, 100}, {2, 0, 50, 100},
};

}  // namespace

// The caller must not hold the mutex: it is not recursive, and locking it again here would hang.
void dsprx_send_agc(DspRxChannel &rx, int mode, int slope, double top)
{
    {
        Lock lock(rx.mutex);
        SetRXAAGCMode(rx.channel, mode);
        SetRXAAGCSlope(rx.channel, slope);
        SetRXAAGCTop(rx.channel, top);
    }
    // With AGC off no time constants are sent, and the record keeps those of the last mode.
    if (mode == AGC_OFF)
        return;
    // A mode outside the table leaves the record's constants as they are, and those are what is
    // sent below.
    if (mode > AGC_OFF && mode <= AGC_FAST) {
        const AgcPreset &p = kAgcPresets[mode];
        rx.agc_attack = p.attack;
        rx.agc_hang = p.hang;
        rx.agc_decay = p.decay;
        rx.agc_hang_threshold = p.hang_threshold;
    }
    Lock lock(rx.mutex);
    SetRXAAGCAttack(rx.channel, rx.agc_attack);
    SetRXAAGCHang(rx.channel, rx.agc_hang);
    SetRXAAGCDecay(rx.channel, rx.agc_decay);
    SetRXAAGCHangThreshold(rx.channel, int(rx.agc_hang_threshold));
}

// Declares `rx` as a reference to the record, or returns -1 from the enclosing function for a bad
// index. It expands to several statements, so it belongs at the top of a function body, not under
// a bare if.
#define DSPRX_CHANNEL(rx, ch)             \
    DspRxChannel *rx##_p = dsprx_channel(ch); \
    if (!rx##_p)                          \
        return -1;                        \
    DspRxChannel &rx = *rx##_p

namespace {

// The setters of one switch or number: store it, then send it under the lock.
template <typename Field>
dsp_status store_and_send(int ch, Field DspRxValues::*field, int value, void (*send)(int, int))
{
    // The member pointer names the field to fill. Its type is a template parameter because some
    // switches are plain int and others Relaxed<int>.
    DSPRX_CHANNEL(rx, ch);
    rx.*field = value;
    Lock lock(rx.mutex);
    send(rx.channel, value);
    return 0;
}

}  // namespace

dsp_status dsprx_set_mode(int ch, int mode)
{
    return store_and_send(ch, &DspRxValues::mode, mode, SetRXAMode);
}

dsp_status dsprx_set_passband(int ch, double low, double high)
{
    DSPRX_CHANNEL(rx, ch);
    rx.passband_low = low;
    rx.passband_high = high;
    Lock lock(rx.mutex);
    RXASetPassband(rx.channel, low, high);
    return 0;
}

dsp_status dsprx_set_fm_deviation(int ch, double hz)
{
    DSPRX_CHANNEL(rx, ch);
    rx.fm_deviation = hz;
    Lock lock(rx.mutex);
    // In other modes the value is only stored; switching to FM later does not send it by itself.
    if (rx.mode == kModeFm)
        SetRXAFMDeviation(rx.channel, hz);
    else if (rx.mode == kModeWfm)
        SetRXAWFMDeviation(rx.channel, hz);
    return 0;
}

// One switch serves every mode, so both run fields get the same value, while only the squelch
// stage of the current mode is told. The threshold goes out before the run flag, so a stage being
// switched on does not start with the old one.
dsp_status dsprx_set_squelch(int ch, int run, double threshold)
{
    DSPRX_CHANNEL(rx, ch);
    rx.squelch_threshold = threshold;
    rx.fm_squelch_run = run;
    rx.am_squelch_run = run;
    Lock lock(rx.mutex);
    if (rx.mode == kModeAm) {
        SetRXAAMSQThreshold(rx.channel, threshold);
        SetRXAAMSQRun(rx.channel, run);
    } else if (rx.mode == kModeFm) {
        SetRXAFMSQThreshold(rx.channel, threshold);
        SetRXAFMSQRun(rx.channel, run);
    } else if (rx.mode == kModeWfm) {
        SetRXAWFMSQThreshold(rx.channel, threshold);
        SetRXAWFMSQRun(rx.channel, run);
    }
    return 0;
}

dsp_status dsprx_set_agc(int ch, int mode, int slope, double top)
{
    DSPRX_CHANNEL(rx, ch);
    rx.agc_mode = mode;
    rx.agc_slope = slope;
    rx.agc_top = top;
    dsprx_send_agc(rx, mode, slope, top);
    return 0;
}

// The stored flag matters beyond the engine call: dsprx_exchange reads it on each block to decide
// whether to call the blanker at all. The same holds for nb2_run below.
dsp_status dsprx_set_nb1(int ch, int run)
{
    return store_and_send(ch, &DspRxValues::nb1_run, run, SetEXTANBRun);
}

dsp_status dsprx_set_nb2(int ch, int run)
{
    return store_and_send(ch, &DspRxValues::nb2_run, run, SetEXTNOBRun);
}

namespace {

// Under the record's mutex.
void send_anr_values(const DspRxChannel &rx)
{
    SetRXAANRVals(rx.channel, rx.anr_taps, rx.anr_delay, rx.anr_gain, rx.anr_leakage);
}

// Needs the mutex held by the caller, as send_anr_values does.
void send_nr2_values(const DspRxChannel &rx)
{
    SetRXAEMNRgainMethod(rx.channel, rx.emnr_gain_method);
    SetRXAEMNRnpeMethod(rx.channel, rx.emnr_npe_method);
    SetRXAEMNRaeRun(rx.channel, rx.emnr_ae_run);
    SetRXAEMNRPosition(rx.channel, rx.emnr_position);
    SetRXAEMNRtrainZetaThresh(rx.channel, rx.emnr_zeta_thresh);
    SetRXAEMNRtrainT2(rx.channel, rx.emnr_t2);
}

}  // namespace

dsp_status dsprx_set_nr(int ch, int run)
{
    DSPRX_CHANNEL(rx, ch);
    rx.anr_run = run;
    Lock lock(rx.mutex);
    // The values go ahead of the switch, so the stage starts with the record's current ones.
    // Switching off needs none of them.
    if (run)
        send_anr_values(rx);
    SetRXAANRRun(rx.channel, run);
    return 0;
}

dsp_status dsprx_set_nr2(int ch, int run)
{
    DSPRX_CHANNEL(rx, ch);
    rx.emnr_run = run;
    Lock lock(rx.mutex);
    if (run)
        send_nr2_values(rx);
    SetRXAEMNRRun(rx.channel, run);
    return 0;
}

dsp_status dsprx_set_noise_values(int ch)
{
    DSPRX_CHANNEL(rx, ch);
    // One lock covers both groups, so no block is processed with only half of the new values.
    Lock lock(rx.mutex);
    send_anr_values(rx);
    send_nr2_values(rx);
    return 0;
}

dsp_status dsprx_set_anf(int ch, int run)
{
    return store_and_send(ch, &DspRxValues::anf_run, run, SetRXAANFRun);
}

dsp_status dsprx_set_snb(int ch, int run)
{
    return store_and_send(ch, &DspRxValues::snb_run, run, SetRXASNBARun);
}

dsp_status dsprx_set_binaural(int ch, int on)
{
    return store_and_send(ch, &DspRxValues::panel_binaural, on, SetRXAPanelBinaural);
}

// A volume of 50 gives a gain of 0.5 in LSB, USB and FM, 0.1 in WFM and 1.0 in the other modes.
dsp_status dsprx_set_panel_gain(int ch, int volume)
{
    DSPRX_CHANNEL(rx, ch);
    // Quieter modes get more gain for the same volume setting.
    if (rx.mode == kModeLsb || rx.mode == kModeUsb || rx.mode == kModeFm)
        rx.panel_gain = volume / 100.0;
    else if (rx.mode == kModeWfm)
        rx.panel_gain = volume / 500.0;
    else
        rx.panel_gain = volume / 50.0;
    if (debug_trace)
        qDebug("dsprx_set_panel_gain: vol=%5.3f", rx.panel_gain);
    {
        Lock lock(rx.mutex);
        SetRXAPanelGain1(rx.channel, rx.panel_gain);
    }
    if (debug_trace)
        qDebug("dsprx_set_panel_pan: pan=%5.3f", rx.panel_pan);
    {
        // The pan has no argument here; the record's value is sent again with each gain change.
        Lock lock(rx.mutex);
        SetRXAPanelPan(rx.channel, rx.panel_pan);
    }
    if (rx_audio_output)
        rx_audio_output->audio_output_stats();
    return 0;
}

dsp_status dsprx_set_freq_shift(int ch, int enable, double offset_hz)
{
    DSPRX_CHANNEL(rx, ch);
    rx.shift_freq = offset_hz;
    if (debug_trace)
        qDebug("dsprx_set_freq_shift: enable=%d offset=%7.4f", enable, offset_hz);
    Lock lock(rx.mutex);
    SetRXAShiftFreq(rx.channel, offset_hz);
    return 0;
}

// Takes its curve from the record, so the caller fills eq_freq and eq_gain beforehand. Whether the
// equalizer runs is not changed here.
dsp_status dsprx_set_eq_profile(int ch)
{
    DSPRX_CHANNEL(rx, ch);
    if (debug_trace) {
        qDebug("RxEQ (%d) Profile:", rx.channel);
        for (int i = 0; i < kEqPoints; i++)
            qDebug("%-7.2f Hz : %4.2f dB", rx.eq_freq[i], rx.eq_gain[i]);
    }
    Lock lock(rx.mutex);
    SetRXAEQProfile(rx.channel, kEqPoints, rx.eq_freq, rx.eq_gain);
    return 0;
}

dsp_status dsprx_set_mute(int ch, int mute)
{
    DSPRX_CHANNEL(rx, ch);
    // Nothing is sent to the engine: dsprx_exchange tests the flag before it feeds the speaker, so
    // the change is heard from the next block on while reception continues.
    rx.mute = mute != 0;
    if (debug_trace)
        qDebug("dsprx_set_mute: %d", mute);
    return 0;
}
