/*
 * Turns a mode or filter choice into calls on the DSP channels. mode_send sets up the receive
 * channel and, with transmit enabled, goes on to mode_send_tx; both send an FM mode's deviation
 * before the mode itself. Deviation, squelch and volume come in from the caller, as nothing is
 * remembered here.
 */
#include "mainwindow/radio_modes.h"

#include "core/settings.h"
#include "mainwindow/filter_table.h"
#include "mainwindow/mode_table.h"

namespace {

constexpr double kFmDeviationHz = 5000.0;
constexpr double kWfmDeviationHz = 75000.0;

bool is_fm(int mode)
{
    return mode == MODE_FM || mode == MODE_WFM;
}

}  // namespace

int tx_mode_sent(int tx_mode)
{
    return tx_mode == MODE_WFM ? MODE_FM : tx_mode;
}

double tx_fm_deviation(int)
{
    return kFmDeviationHz;
}

double rx_fm_deviation(int rx_mode, double current)
{
    if (rx_mode == MODE_FM)
        return kFmDeviationHz;
    if (rx_mode == MODE_WFM)
        return kWfmDeviationHz;
    // After WFM, a change to USB keeps 75000; a later change to FM sets 5000.
    return current;
}

void mode_send_squelch(RadioCalls &calls, int ch, int rx_mode, double fm_deviation,
                       int squelch_on, double squelch_level)
{
    if (is_fm(rx_mode)) {
        calls.dsprx_set_fm_deviation(ch, fm_deviation);
        calls.dsprx_set_squelch(ch, squelch_on, squelch_level);
    } else if (rx_mode == MODE_AM || rx_mode == MODE_SAM) {
        // Modes that match neither branch get no call, so a change to USB leaves the channel's
        // squelch settings as they were.
        calls.dsprx_set_squelch(ch, squelch_on, squelch_level);
    }
}

void mode_send(RadioCalls &calls, const ModeDspInputs &in)
{
    mode_send_squelch(calls, in.rx_channel, in.rx_mode, in.fm_deviation, in.squelch_on,
                      in.squelch_level);
    calls.dsprx_set_panel_gain(in.rx_channel, 0);
    calls.dsprx_set_mode(in.rx_channel, in.rx_mode);
    calls.dsprx_set_panel_gain(in.rx_channel, in.volume);
    if (in.tx_enabled)
        mode_send_tx(calls, in.tx_channel, in.tx_mode);
}

void mode_send_tx(RadioCalls &calls, int tx_channel, int tx_mode)
{
    // The test takes the mode as chosen, so WFM passes too: it sends 5000 Hz here, then FM as the
    // mode.
    if (is_fm(tx_mode))
        calls.dsptx_set_fm_deviation(tx_channel, tx_fm_deviation(tx_mode));
    calls.dsptx_set_mode(tx_channel, tx_mode_sent(tx_mode));
}

int transmit_mode(const SdrSettings &settings)
{
    return settings.SplitVfo ? settings.Tx[0].TxMode : settings.ModeSelect;
}

void filter_send(RadioCalls &calls, int rx_channel, int mode, int filter)
{
    const FilterEntry &e = filter_preset(mode, filter);
    calls.dsprx_set_passband(rx_channel, e.low_hz, e.high_hz);
}
