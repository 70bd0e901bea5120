// The mcHF's settings that only log: the capture always runs at 48 kHz and
// the radio does not transmit through this program.
#include "radio/drivers/mchf.h"

#include "core/settings.h"

#include <QDebug>

namespace {

// Logs the setting with its always-0 status and returns that status.
template <typename Value>
int log_setting(const char *format, Value value)
{
    if (debug_enabled)
        qDebug(format, value, 0);
    return 0;
}

const char *text(const char *antenna)
{
    return antenna ? antenna : "";
}

} // namespace

int MchfDevice::set_rx_sample_rate(int, double rate)
{
    return log_setting("Setting Rx sample rate: %6.4fMHz, status=%d", rate / 1e6);
}

int MchfDevice::set_rx_bandwidth(int, double bandwidth)
{
    return log_setting("Setting Rx bandwidth: %6.2f Hz, status=%d", bandwidth);
}

int MchfDevice::set_rx_gain(int, double gain)
{
    return log_setting("Setting Rx Gain: %5.2fdB, status=%d", gain);
}

int MchfDevice::set_rx_agc(int, int agc)
{
    return log_setting("Setting Rx AGC to %d, status=%d", agc);
}

int MchfDevice::set_rx_antenna(int, const char *antenna)
{
    return log_setting("Setting Rx Antenna to %s, status=%d", text(antenna));
}

int MchfDevice::set_tx_sample_rate(int, double rate)
{
    return log_setting("Setting Tx sample rate: %6.4fMHz, status=%d", rate / 1e6);
}

int MchfDevice::set_tx_bandwidth(int, double bandwidth)
{
    return log_setting("Setting Tx bandwidth: %6.2f Hz, status=%d", bandwidth);
}

int MchfDevice::set_tx_gain(int, double gain)
{
    return log_setting("Setting Tx Gain: %5.2fdB, status=%d", gain);
}

int MchfDevice::set_tx_frequency(int, double frequency)
{
    return log_setting("Setting Tx frequency to %6.4f MHz, status=%d", frequency / 1e6);
}

int MchfDevice::set_tx_antenna(int, const char *antenna)
{
    return log_setting("Setting tx Antenna to %s, status=%d", text(antenna));
}
