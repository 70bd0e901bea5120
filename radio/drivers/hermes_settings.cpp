// The settings of a Hermes radio: each goes into the control image and out
// with the host stream (before START on its own), and keying.
#include "radio/drivers/hermes_link.h"

#include "core/settings.h"
#include "radio/net/net.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

// The radio has no such setting: the call is logged and succeeds.
template <typename... Args>
int log_only_setting(const char *line, int channel, Args... args)
{
    if (debug_enabled)
        qDebug(line, channel, args..., 0);
    return 0;
}

// A frequency as the radio's 32 unsigned bits; one that does not fit is
// refused with a line.
bool frequency_fits(const char *direction, int channel, double frequency, uint32_t *hz)
{
    if (hermes_frequency_value(frequency, hz))
        return true;
    qDebug("Setting %s frequency channel=%d: %.0f Hz is beyond the radio's 32-bit frequency", direction, channel,
           frequency);
    return false;
}

// A name that is not the radio's own selects by its place in the list.
void log_by_place(const char *antenna, const char *list_key, int index)
{
    if (debug_enabled && index >= 0 && hermes_antenna_index(antenna) < 0)
        qDebug("Hermes: antenna \"%s\" is number %d of %s: %s", antenna, index + 1, list_key,
               hermes_antenna_at(index).name);
}

}  // namespace

int HermesLink::set_rx_sample_rate(int channel, double rate)
{
    int status;
    {
        std::lock_guard lock(send_mutex);
        control.rate_code = hermes_rate_code(rate);
        rx_rate = hermes_rate_of_code(control.rate_code);
        status = publish(HERMES_STEP_CONFIG);
    }
    if (debug_enabled)
        qDebug("Setting Rx sample rate channel=%d to %6.4fMHz, status=%d", channel, rate / 1000000.0, status);
    return status;
}

int HermesLink::set_rx_frequency(int channel, double frequency)
{
    // Channels beyond the radio's receiver commands would land on another
    // command code; they are refused.
    if (channel < 0 || channel > kHermesMaxRxFrequencyChannel) {
        qDebug("Setting Rx frequency channel=%d: the radio has no such receiver", channel);
        return SDRIO_ERROR;
    }
    uint32_t hz = 0;
    if (!frequency_fits("Rx", channel, frequency, &hz))
        return SDRIO_ERROR;
    int status;
    {
        std::lock_guard lock(send_mutex);
        if (channel < kHermesReceivers) {
            control.rx_hz[channel] = hz;
            rx2_frequency_set = rx2_frequency_set || channel == 1;
            if (channel == 0 && !rx2_frequency_set)
                control.rx_hz[1] = hz;
            status = publish(channel == 0 ? HERMES_STEP_RX1_FREQUENCY : HERMES_STEP_RX2_FREQUENCY);
            if (channel == 0)
                mark(HERMES_STEP_DRIVE);  // the filters follow the frequency
        } else {
            status = send_frame(data_socket.load(), uint8_t(HERMES_VFO_FREQ_RX1 + 2 * channel), hz, false);
        }
    }
    if (debug_enabled)
        qDebug("Setting Rx frequency channel=%d to %6.4f MHz, status=%d", channel, frequency / 1000000.0, status);
    return status;
}

int HermesLink::set_rx_gain(int channel, double gain)
{
    int status = SDRIO_ERROR;
    if (channel == 0 || channel == 1) {
        std::lock_guard lock(send_mutex);
        // Receiver 1's ADC has the Alex attenuator; receiver 2's has only the
        // step attenuator of its ADC.
        // The preamp and attenuator bits of SET_CONFIG ride in every frame.
        control.frontend[channel] = hermes_frontend_for_gain(gain, channel == 0);
        status = publish(HERMES_STEP_PREAMP);
        if (channel == 1)
            mark(HERMES_STEP_STEP_ATTENUATOR);
    }
    if (debug_enabled)
        qDebug("Setting Rx gain channel=%d to %5.2fdB, status=%d", channel, gain, status);
    return status;
}

int HermesLink::set_rx_agc(int channel, int agc)
{
    return log_only_setting("Setting Rx AGC channel=%d to %d, status=%d", channel, agc);
}

int HermesLink::set_rx_antenna(int channel, const char *antenna)
{
    const int index = hermes_antenna_for(antenna, rx_antenna_names, int(sizeof rx_antenna_names));
    log_by_place(antenna, "RxAntennaNames", index);
    int status = SDRIO_ERROR;
    if (index < 0) {
        qDebug("Hermes has no antenna named \"%s\" (ANT1, ANT2, ANT3, EXT1, EXT2, XVTR, or the first six of "
               "RxAntennaNames by their place); the antenna stays",
               antenna ? antenna : "");
    } else if (channel == 0) {
        std::lock_guard lock(send_mutex);
        control.rx_antenna = index;
        status = publish(HERMES_STEP_CONFIG);
    } else {
        status = 0;  // the antenna switch serves receiver 1's ADC
    }
    if (debug_enabled)
        qDebug("Setting Rx Antenna channel=%d to %s, status=%d", channel, antenna ? antenna : "", status);
    return status;
}

int HermesLink::set_rx_bandwidth(int channel, double bandwidth)
{
    return log_only_setting("Setting Rx bandwidth channel=%d to %6.2f Hz, status=%d", channel, bandwidth);
}

int HermesLink::set_tx_antenna(int channel, const char *antenna)
{
    const int index = hermes_antenna_for(antenna, tx_antenna_names, int(sizeof tx_antenna_names));
    log_by_place(antenna, "TxAntennaNames", index);
    int status = SDRIO_ERROR;
    if (index < 0 || !hermes_antenna_at(index).transmit) {
        qDebug("Hermes cannot transmit on an antenna named \"%s\" (ANT1, ANT2, ANT3, or the first three of "
               "TxAntennaNames by their place); the antenna stays",
               antenna ? antenna : "");
    } else {
        std::lock_guard lock(send_mutex);
        control.tx_antenna = index;
        status = publish(HERMES_STEP_CONFIG);
    }
    if (debug_enabled)
        qDebug("Setting Tx Antenna channel=%d to %s, status=%d", channel, antenna ? antenna : "", status);
    return status;
}

int HermesLink::set_tx_bandwidth(int channel, double bandwidth)
{
    return log_only_setting("Setting Tx bandwidth channel=%d to %6.2f Hz, status=%d", channel, bandwidth);
}

int HermesLink::set_tx_sample_rate(int channel, double rate)
{
    return log_only_setting("Setting Tx sample rate channel=%d to %6.4fMHz, status=%d", channel, rate / 1000000.0);
}

int HermesLink::set_tx_frequency(int channel, double frequency)
{
    uint32_t hz = 0;
    if (!frequency_fits("Tx", channel, frequency, &hz))
        return SDRIO_ERROR;
    int status;
    {
        std::lock_guard lock(send_mutex);
        control.tx_hz = hz;
        status = publish(HERMES_STEP_TX_FREQUENCY);
        if (control.mox)
            mark(HERMES_STEP_DRIVE);
    }
    if (debug_enabled)
        qDebug("Setting Tx frequency channel=%d to %6.4f MHz, status=%d", channel, frequency / 1000000.0, status);
    return status;
}

int HermesLink::set_tx_gain(int channel, double gain)
{
    int status;
    {
        std::lock_guard lock(send_mutex);
        tx_gain_db = gain;
        update_drive_level();
        status = publish(HERMES_STEP_DRIVE);
    }
    if (debug_trace)
        qDebug("Setting Tx gain channel=%d to %5.2fdB, status=%d", channel, gain, status);
    return status;
}

int HermesLink::set_channel_mode(int channel, int mode)
{
    if (mode == 1) {
        {
            std::lock_guard lock(tx_mutex);
            tx_sample_count = 0;
            tx_clock.restart();
            tx_primed = false;
        }
        {
            std::lock_guard lock(send_mutex);
            control.mox = 1;
            mox = true;
            update_drive_level();
            // The filters change with MOX; the antenna relay rides in every frame.
            mark(HERMES_STEP_DRIVE);
        }
        wake_readers();
        wake_tx_thread();  // keyed, each owed frame goes out at once
    } else {
        {
            std::lock_guard lock(send_mutex);
            control.mox = 0;
            mox = false;
        }
        set_tx_gain(channel, 0.0);
        // The round repeats the drive-off register while the stream runs;
        // without it the second frame follows on its own.
        if (!host_stream) {
            QThread::msleep(100);
            set_tx_gain(channel, 0.0);
        }
        // What was queued or received while keyed is stale now: the receive
        // rings restart together and no old transmit audio waits for the
        // next keying.
        clear_tx_ring();
        clear_rx_rings();
    }
    if (debug_enabled)
        qDebug("Setting channel %d to %s mode", channel, mode ? "Tx" : "Rx");
    return 0;
}

int HermesLink::start_rx_stream(int channel)
{
    int status = 0;
    // Both receive rings start empty together, so receiver 2 stays aligned
    // with receiver 1.
    clear_rx_rings();
    // Receiver 1's start begins both streams anew, receiver 2's its own.
    if (channel == 0)
        forget_reads(0);
    forget_reads(1);
    if (channel == 0) {
        if (debug_enabled)
            qDebug("Sending START command");
        counters.clear();
        rx_sequence_restart = true;
        if (send_start_stop(true) == 0) {
            radio_lost = false;
            rx1_streaming = true;
            {
                std::lock_guard lock(send_mutex);
                round_step = 0;
                pending_steps = 0;
            }
            {
                std::lock_guard lock(pace_mutex);
                host_stream = true;
            }
            wake_tx_thread();
        } else {
            if (debug_enabled)
                qDebug("START command failed errno=%d", errno);
            status = -1;
        }
    } else {
        rx2_enabled = true;
    }
    if (debug_enabled)
        qDebug("Starting Rx stream channel=%d status=%d", channel, status);
    return status;
}

int HermesLink::stop_rx_stream(int channel)
{
    int status = 0;
    if (channel == 0) {
        host_stream = false;
        wake_tx_thread();
        if (debug_enabled)
            qDebug("Sending STOP command");
        // A lost radio streams nothing: there is nothing to stop.
        if (send_start_stop(false) != 0 && !radio_lost) {
            if (debug_enabled)
                qDebug("STOP command failed errno=%d", errno);
            status = -1;
        }
        rx1_streaming = false;
        if (debug_enabled)
            log_statistics();
    } else {
        rx2_enabled = false;
    }
    wake_readers();
    if (debug_enabled)
        qDebug("Rx stream stopped channel=%d status=%d", channel, status);
    return status;
}

int HermesLink::start_tx_stream(int channel)
{
    if (channel == 0) {
        tx_stream_on = true;
        std::lock_guard lock(send_mutex);
        update_drive_level();
    }
    if (debug_enabled)
        qDebug("Starting Tx stream channel=%d status=%d", channel, 0);
    return 0;
}

int HermesLink::gpio_config(int channel)
{
    if (debug_enabled)
        qDebug("Configuring GPIO channel=%d", channel);
    return 0;
}

int HermesLink::gpio_write(int channel, int value)
{
    std::lock_guard lock(send_mutex);
    // The open-collector outputs ride in every frame's SET_CONFIG block.
    control.open_collector = uint8_t(value << 1);
    if (debug_enabled)
        qDebug("Writing GPIO channel=%d value=%d", channel, value);
    return set_tx_gain(channel, tx_gain_db);
}

int HermesLink::get_temperature(int, double *celsius)
{
    const double reading = hermes_temperature(ain[4].load(std::memory_order_relaxed));
    if (celsius)
        *celsius = reading;
    return std::isnan(reading) ? SDRIO_ERROR : SDRIO_OK;
}

// The drive level follows the stored gain while keyed with the stream on.
void HermesLink::update_drive_level()
{
    control.drive_level = tx_stream_on && control.mox ? hermes_drive_level(tx_gain_db) : 0;
}
