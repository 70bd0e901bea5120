#include "radio/sdrio.h"

#include "core/settings.h"
#include "radio/sdrio_families.h"

#include <QDebug>
#include <cstring>

namespace {

// The names sdrio_open compares, in the order it compares them.
struct NamedType {
    const char *name;
    int type;
};
constexpr NamedType kDeviceNames[] = {
    {"demo", SDRIO_DEMO}, {"bladerf", SDRIO_BLADERF}, {"ettus", SDRIO_ETTUS}, {"hackrf", SDRIO_HACKRF},
    {"lime", SDRIO_LIME}, {"mchf", SDRIO_MCHF},       {"sdrplay", SDRIO_SDRPLAY}, {"hermes", SDRIO_HERMES},
};

constexpr int kFieldSize = sizeof(SdrSettings::DeviceName);

// Copies at most 64 characters; the caller may hand the field itself.
void copy_field(char *field, const char *text)
{
    if (text == nullptr || text == field)
        return;
    std::memmove(field, text, strnlen(text, kFieldSize));
    field[std::min<size_t>(strnlen(text, kFieldSize), kFieldSize - 1)] = '\0';
}

// Calls the family's operation, or answers -1 when the device type is
// unknown or its family's driver is not built.
template <typename Op, typename... Args>
int dispatch(Op SdrioDriver::*op, Args... args)
{
    const int type = sdr_settings.SdrDevice;
    if (type < 0 || type >= kSdrioFamilyCount)
        return SDRIO_ERROR;
    const SdrioDriver *driver = sdrio_families[type];
    if (driver == nullptr) {
        qDebug("sdrio: the %s driver is not built", sdrio_family_names[type]);
        return SDRIO_ERROR;
    }
    return (driver->*op)(args...);
}

void log_config(const char *line, int status)
{
    if (debug_enabled)
        qDebug(line, status);
}

}  // namespace

int sdrio_open(int channel, const char *device_name, const char *args)
{
    if (sdr_settings.DeviceChosen != 1) {
        copy_field(sdr_settings.DeviceName, device_name);
        copy_field(sdr_settings.DeviceArgs, args);
        sdr_settings.DeviceChosen = 1;
        for (const NamedType &entry : kDeviceNames) {
            if (device_name && std::strcmp(device_name, entry.name) == 0) {
                sdr_settings.SdrDevice = entry.type;
                break;
            }
        }
    }
    const int status = dispatch(&SdrioDriver::open_device, channel, args);
    log_config("sdrio open status=%d", status);
    return status;
}

int sdrio_close(int channel)
{
    const int status = dispatch(&SdrioDriver::close_device, channel);
    log_config("sdrio close status=%d", status);
    return status;
}

int sdrio_gpio_config(int channel)
{
    const int status = dispatch(&SdrioDriver::gpio_config, channel);
    log_config("sdrio_gpio_config, status=%d", status);
    return status;
}

int sdrio_gpio_write(int channel, int value)
{
    return dispatch(&SdrioDriver::gpio_write, channel, value);
}

int sdrio_rx_config(int channel, double frequency, double sample_rate, double bandwidth, double gain, bool agc)
{
    // Each step runs only while the earlier ones succeeded.
    int status = dispatch(&SdrioDriver::set_rx_sample_rate, channel, sample_rate);
    if (debug_enabled)
        qDebug("sdrio setting rx sample rate: %6.2f, status=%d", sample_rate, status);
    if (status == 0)
        status = sdrio_set_rx_bandwidth(channel, bandwidth);
    if (status == 0)
        status = sdrio_set_rx_gain(channel, gain);
    if (status == 0) {
        status = dispatch(&SdrioDriver::set_rx_agc, channel, agc ? 1 : 0);
        if (debug_enabled)
            qDebug("sdrio setting rx AGC to %d, status=%d", agc ? 1 : 0, status);
    }
    if (status == 0)
        status = sdrio_set_rx_frequency(channel, frequency);
    log_config("sdrio rx configuration status=%d", status);
    return status;
}

int sdrio_tx_config(int channel, double frequency, double sample_rate, double bandwidth, double gain)
{
    int status = dispatch(&SdrioDriver::set_tx_sample_rate, channel, sample_rate);
    if (debug_enabled)
        qDebug("sdrio setting tx sample rate: %6.2f, status=%d", sample_rate, status);
    if (status == 0)
        status = sdrio_set_tx_bandwidth(channel, bandwidth);
    if (status == 0)
        status = sdrio_set_tx_gain(channel, gain);
    if (status == 0)
        status = sdrio_set_tx_frequency(channel, frequency);
    log_config("sdrio tx configuration status=%d", status);
    return status;
}

int sdrio_set_rx_frequency(int channel, double frequency)
{
    const int status = dispatch(&SdrioDriver::set_rx_frequency, channel, frequency);
    if (debug_enabled)
        qDebug("sdrio setting rx frequency to %6.5fMHz, status=%d", frequency / 1000000.0, status);
    return status;
}

int sdrio_set_rx_bandwidth(int channel, double bandwidth)
{
    const int status = dispatch(&SdrioDriver::set_rx_bandwidth, channel, bandwidth);
    if (debug_enabled)
        qDebug("sdrio setting rx bandwidth: %6.2f, status=%d", bandwidth, status);
    return status;
}

int sdrio_set_rx_gain(int channel, double gain)
{
    const int status = dispatch(&SdrioDriver::set_rx_gain, channel, gain);
    if (debug_enabled)
        qDebug("sdrio setting rx Gain: %3.2fdB, status=%d", gain, status);
    return status;
}

int sdrio_set_rx_antenna(int channel, const char *antenna)
{
    const int status = dispatch(&SdrioDriver::set_rx_antenna, channel, antenna);
    if (debug_enabled)
        qDebug("sdrio setting rx antenna to %s, status=%d", antenna ? antenna : "", status);
    return status;
}

int sdrio_set_tx_frequency(int channel, double frequency)
{
    const int status = dispatch(&SdrioDriver::set_tx_frequency, channel, frequency);
    if (debug_enabled)
        qDebug("sdrio setting tx frequency to %6.5fMHz, status=%d", frequency / 1000000.0, status);
    return status;
}

int sdrio_set_tx_bandwidth(int channel, double bandwidth)
{
    const int status = dispatch(&SdrioDriver::set_tx_bandwidth, channel, bandwidth);
    if (debug_enabled)
        qDebug("sdrio setting tx bandwidth: %6.2f, status=%d", bandwidth, status);
    return status;
}

int sdrio_set_tx_gain(int channel, double gain)
{
    const int status = dispatch(&SdrioDriver::set_tx_gain, channel, gain);
    if (debug_enabled)
        qDebug("sdrio setting tx Gain: %3.2fdB, status=%d", gain, status);
    return status;
}

int sdrio_set_tx_antenna(int channel, const char *antenna)
{
    const int status = dispatch(&SdrioDriver::set_tx_antenna, channel, antenna);
    if (debug_enabled)
        qDebug("sdrio setting tx Antenna to %s, status=%d", antenna ? antenna : "", status);
    return status;
}

int sdrio_set_channel_mode(int channel, int mode)
{
    const int status = dispatch(&SdrioDriver::set_channel_mode, channel, mode);
    if (debug_enabled)
        qDebug("sdrio channel %d to %s mode", channel, mode ? "Tx" : "Rx");
    return status;
}

int sdrio_start_rx_stream(int channel, int max_samples)
{
    const int status = dispatch(&SdrioDriver::start_rx_stream, channel, max_samples);
    if (debug_enabled)
        qDebug("sdrio start rx stream(%d) max_samples:%d status=%d", channel, max_samples, status);
    return status;
}

int sdrio_start_tx_stream(int channel, int max_samples)
{
    const int status = dispatch(&SdrioDriver::start_tx_stream, channel, max_samples);
    log_config("sdrio start tx stream status=%d", status);
    return status;
}

int sdrio_stop_rx_stream(int channel)
{
    const int status = dispatch(&SdrioDriver::stop_rx_stream, channel);
    log_config("sdrio stop rx stream status=%d", status);
    return status;
}

int sdrio_read(int channel, sdrio_sample *buffer, int count)
{
    const int status = dispatch(&SdrioDriver::read, channel, buffer, count);
    if (debug_trace)
        qDebug("sdrio read, status=%d", status);
    return status;
}

int sdrio_write(int channel, sdrio_sample *buffer, int count)
{
    const int status = dispatch(&SdrioDriver::write, channel, buffer, count);
    if (debug_trace)
        qDebug("sdrio write, status=%d", status);
    return status;
}

int sdrio_get_temperature(int channel, double *celsius)
{
    const int type = sdr_settings.SdrDevice;
    if (celsius == nullptr || type < 0 || type >= kSdrioFamilyCount || sdrio_families[type] == nullptr)
        return SDRIO_ERROR;
    const SdrioDriver *driver = sdrio_families[type];
    return driver->get_temperature ? driver->get_temperature(channel, celsius) : SDRIO_NOT_SUPPORTED;
}

bool sdrio_radio_lost(int channel)
{
    const int type = sdr_settings.SdrDevice;
    if (type < 0 || type >= kSdrioFamilyCount || sdrio_families[type] == nullptr)
        return false;
    const SdrioDriver *driver = sdrio_families[type];
    return driver->radio_lost != nullptr && driver->radio_lost(channel);
}
