/*
 * Changes transmit settings while the program runs. Each setter works on tx_channel; those for
 * mode, deviation, generator and equalizer also call the engine, while the monitor and gain
 * setters just store atomic values that dsptx_read_input and dsptx_exchange read at the next
 * block. Stored band-pass edges and deviation are sent again by dsptx_open. A channel other than 0
 * gets -1 and changes nothing.
 */
#include "core/settings.h"
#include "dsp/dsptx.h"
#include "wdsp/wdsp.h"

#include <QDebug>

namespace {

constexpr int kModeFm = 5;

// The sideband band-pass of each mode; SPEC and modes above 11 keep the
// stored edges.
bool mode_bandpass(int mode, double fm_deviation, double &low, double &high)
{
    switch (mode) {
    case 0:  // LSB
    case 3:  // CWL
    case 9:  // DIGL
        low = -23000;
        high = -23;
        return true;
    case 1:  // USB
    case 4:  // CWH
    case 7:  // DIGU
        low = 23;
        high = 23000;
        return true;
    case 2:   // DSB
    case 6:   // AM
    case 10:  // SAM
        low = -23000;
        high = 23000;
        return true;
    case kModeFm:
        // A deviation of 2500 gives -4000 to 4000; one of 5000 already gives -8000 to 8000.
        high = fm_deviation < 5000 ? 4000 : 8000;
        low = -high;
        return true;
    case 11:
        low = 7000;
        high = 17000;
        return true;
    default:
        return false;
    }
}

}  // namespace

dsp_status dsptx_set_mode(int ch, int mode)
{
    if (ch != 0)
        return -1;
    DspTxChannel &tx = tx_channel;
    // dsptx_open sends the stored edges but not the mode, so the mode has to be set after an open.
    tx.mode = mode;
    SetTXAMode(tx.channel, mode);
    double low, high;
    if (mode_bandpass(mode, tx.fm_deviation, low, high)) {
        tx.bandpass_low = low;
        tx.bandpass_high = high;
    }
    // Sent even when the mode has no edges of its own: going from USB to mode 8 keeps 23 to 23000.
    SetTXABandpassFreqs(tx.channel, tx.bandpass_low, tx.bandpass_high);
    return 0;
}

dsp_status dsptx_set_fm_deviation(int ch, double hz)
{
    if (ch != 0)
        return -1;
    DspTxChannel &tx = tx_channel;
    tx.fm_deviation = hz;
    // In other modes the value just waits in the record, where mode_bandpass and dsptx_open find
    // it.
    if (tx.mode == kModeFm)
        SetTXAFMDeviation(tx.channel, hz);
    return 0;
}

dsp_status dsptx_set_postgen(int ch, int mode, double magn1, double magn2, double freq1,
                             double freq2, int run)
{
    if (ch != 0)
        return -1;
    DspTxChannel &tx = tx_channel;
    const int c = tx.channel;
    tx.postgen_magn1 = magn1;
    tx.postgen_magn2 = magn2;
    tx.postgen_freq1 = freq1;
    tx.postgen_freq2 = freq2;
    tx.postgen_mode = mode;
    tx.postgen_sweep_rate = 5000.0;
    tx.postgen_run = run;
    // Only a run of exactly 1 starts the generator; any other value takes the branch that silences
    // it.
    if (run == 1) {
        SetTXAPostGenMode(c, mode);
        if (mode == POSTGEN_TONE) {
            SetTXAPostGenToneFreq(c, freq1);
            SetTXAPostGenToneMag(c, magn1);
        } else if (mode == POSTGEN_TWO_TONE) {
            SetTXAPostGenTTFreq(c, freq1, freq2);
            SetTXAPostGenTTMag(c, magn1, magn2);
        } else if (mode == POSTGEN_SWEEP) {
            SetTXAPostGenSweepFreq(c, freq1, freq2);
            SetTXAPostGenSweepMag(c, magn1);
            SetTXAPostGenSweepRate(c, tx.postgen_sweep_rate);
        }
        // Switched on last, so the generator starts with its new levels and frequencies in place.
        SetTXAPostGenRun(c, 1);
    } else {
        // Clears the levels and frequencies in the engine, while the record keeps those the caller
        // passed.
        SetTXAPostGenMode(c, POSTGEN_OFF);
        SetTXAPostGenToneMag(c, 0.0);
        SetTXAPostGenToneFreq(c, 0.0);
        SetTXAPostGenTTMag(c, 0.0, 0.0);
        SetTXAPostGenTTFreq(c, 0.0, 0.0);
        SetTXAPostGenRun(c, 0);
    }
    if (debug_trace)
        qDebug("dsptx_set_postgen: mode:%d magn1:%4.3f magn2:%4.3f freq1:%5.4f freq2:%5.4f "
               "run:%d",
               mode, magn1, magn2, freq1, freq2, run);
    return 0;
}

dsp_status dsptx_set_eq_profile(int ch)
{
    if (ch != 0)
        return -1;
    // Sends what eq_freq and eq_gain hold now, so fill them before calling.
    SetTXAEQProfile(tx_channel.channel, kTxEqPoints, tx_channel.eq_freq, tx_channel.eq_gain);
    return 0;
}

dsp_status dsptx_monitor_on(int ch)
{
    if (ch != 0)
        return -1;
    tx_channel.monitor_on = 1;
    if (debug_trace)
        qDebug("dsptx_monitor: enabled");
    return 0;
}

dsp_status dsptx_monitor_off(int ch)
{
    if (ch != 0)
        return -1;
    tx_channel.monitor_on = 0;
    if (debug_trace)
        qDebug("dsptx_monitor: disabled");
    return 0;
}

dsp_status dsptx_mon_gain(int ch, int percent)
{
    if (ch != 0)
        return -1;
    // Kept as a percentage, since dsptx_exchange divides by 100; mic_gain is stored already
    // divided, 50 as 0.5.
    tx_channel.monitor_gain = percent;
    if (debug_trace)
        qDebug("dsptx_mon_gain: gain=%5.3f", percent / 100.0);
    return 0;
}

dsp_status dsptx_audio_gain(int ch, int percent)
{
    if (ch != 0)
        return -1;
    tx_channel.mic_gain = percent / 100.0;
    if (debug_trace)
        qDebug("dsptx_audio_gain: gain:%d", percent);
    return 0;
}
