/*
 * Routes the device-independent radio calls to whichever device object is open on a channel. The
 * first open fixes the family in sdr_settings, the family's factory builds the device, and the
 * registry holds it under its channel until it is closed or replaced. Later calls look the device
 * up afresh, run one operation on it and pass its status back, with a log line where a debug
 * switch asks for one. The family setting and the registry are the shared state, so an operation
 * before a successful open gets SDRIO_ERROR or, in the watches at the end, a neutral answer.
 */
#include "radio/sdrio.h"

#include "core/settings.h"
#include "radio/sdrio_families.h"

#include <QDebug>
#include <cstring>
#include <string>

namespace {

// The names sdrio_open compares, in the order it compares them.
struct NamedType {
    const char *name;
    int type;
};
// The match is exact and case-sensitive: "hackrf" selects SDRIO_HACKRF, while "HackRF" matches
// nothing and leaves the caller's fallback in force.
constexpr NamedType kDeviceNames[] = {
    {"demo", SDRIO_DEMO}, {"bladerf", SDRIO_BLADERF}, {"ettus", SDRIO_ETTUS}, {"hackrf", SDRIO_HACKRF},
    {"lime", SDRIO_LIME}, {"mchf", SDRIO_MCHF},       {"sdrplay", SDRIO_SDRPLAY}, {"hermes", SDRIO_HERMES},
};

// The size is taken from DeviceName but also bounds the copy into DeviceArgs, so DeviceArgs must
// be at least as large.
constexpr int kFieldSize = sizeof(SdrSettings::DeviceName);

// Copies at most 64 characters; the caller may hand the field itself.
void copy_field(char *field, const char *text)
{
    // A null text leaves the field as it was, so settings filled in earlier survive an open
    // without a name or arguments.
    if (text == nullptr || text == field)
        return;
    std::memmove(field, text, strnlen(text, kFieldSize));
    // A text that fills the whole field loses its last character to the terminator; a shorter one
    // is ended right behind its own length.
    field[std::min<size_t>(strnlen(text, kFieldSize), kFieldSize - 1)] = '\0';
}

// The channel's open device, or nullptr when the device type is unknown,
// its family's driver is not built (said in a line) or the channel holds no
// open radio. The watches the window polls ask quietly.
std::shared_ptr<SdrioDevice> channel_device(int channel, bool quiet = false)
{
    const int type = sdr_settings.SdrDevice;
    // The type indexes both the factory lookup and sdrio_family_names, so it must be in range
    // before either is used.
    if (type < 0 || type >= kSdrioFamilyCount)
        return nullptr;
    if (sdrio_registry().factory(type) == nullptr) {
        if (!quiet)
            qDebug("sdrio: the %s driver is not built", sdrio_family_names[type]);
        return nullptr;
    }
    return sdrio_registry().device(channel);
}

// Calls the operation of the channel's device, or answers -1 without one.
template <typename Op, typename... Args>
int forward(int channel, Op SdrioDevice::*op, Args... args)
{
    // The local shared_ptr keeps the device object alive until the operation returns, even if
    // another thread takes it out of the registry meanwhile. Arguments travel by value, so a
    // buffer or string pointer must stay valid for the length of the call.
    const std::shared_ptr<SdrioDevice> device = channel_device(channel);
    return device ? ((*device).*op)(channel, args...) : SDRIO_ERROR;
}

// Opens the chosen family's radio into the channel. A radio still open
// there is released first, as the hardware cannot be opened twice.
int open_device(int channel, const char *args)
{
    const int type = sdr_settings.SdrDevice;
    // These checks and the factory check below come before the earlier radio is touched, so a call
    // that cannot succeed leaves an open radio running.
    if (type < 0 || type >= kSdrioFamilyCount || channel < 0 || channel >= kSdrioChannels)
        return SDRIO_ERROR;
    const SdrioFactory factory = sdrio_registry().factory(type);
    if (factory == nullptr) {
        qDebug("sdrio: the %s driver is not built", sdrio_family_names[type]);
        sdrio_registry().set_open_error(std::string("This build has no driver for the ") + sdrio_family_names[type] +
                             " radio");
        return SDRIO_ERROR;
    }
    // The slot is emptied before close runs, so no new lookup gets the device that is shutting
    // down. If the factory then fails, the channel stays empty; the earlier radio is not restored.
    if (const std::shared_ptr<SdrioDevice> earlier = sdrio_registry().exchange(channel, nullptr)) {
        qDebug("sdrio: closing the radio that is still open on channel %d", channel);
        earlier->close();
    }
    SdrioOpened opened = factory(channel, args);
    // Success without a device counts as a failure, so a null pointer is never stored as an open
    // radio. No reason is set here; sdrio_open supplies a general one.
    if (opened.status == SDRIO_OK && opened.device == nullptr)
        return SDRIO_ERROR;
    if (opened.status == SDRIO_OK)
        sdrio_registry().exchange(channel, std::move(opened.device));
    else
        sdrio_registry().set_open_error(std::move(opened.error));
    return opened.status;
}

int close_device(int channel)
{
    if (channel_device(channel) == nullptr)
        return SDRIO_ERROR;
    // The local pointer holds the device through its close; the object is destroyed once this and
    // any other reference, such as that of a call still running, is gone.
    const std::shared_ptr<SdrioDevice> device = sdrio_registry().take(channel);
    return device ? device->close() : SDRIO_ERROR;
}

// The line is used as the format string itself, so it must contain exactly one %d and no other
// conversion.
void log_config(const char *line, int status)
{
    if (debug_enabled)
        qDebug(line, status);
}

}  // namespace

void sdrio_choose_device(const char *device_name, const char *args)
{
    // Once a choice is made, a later name is ignored: after a first open with "lime", an open with
    // "hermes" still goes to the lime factory. The arguments of that later call do reach the
    // factory, as sdrio_open passes them on directly.
    if (sdr_settings.DeviceChosen == 1)
        return;
    copy_field(sdr_settings.DeviceName, device_name);
    copy_field(sdr_settings.DeviceArgs, args);
    sdr_settings.DeviceChosen = 1;
    // With a null or unknown name the type already in the settings stays, and it is fixed from
    // then on just the same.
    sdr_settings.SdrDevice = sdrio_family_of(device_name, sdr_settings.SdrDevice);
}

int sdrio_family_of(const char *device_name, int otherwise)
{
    for (const NamedType &entry : kDeviceNames)
        if (device_name && std::strcmp(device_name, entry.name) == 0)
            return entry.type;
    return otherwise;
}

int sdrio_open(int channel, const char *device_name, const char *args)
{
    sdrio_choose_device(device_name, args);
    // The reason is cleared before the attempt, so the test for an empty one below tells whether
    // this open gave its own.
    sdrio_registry().set_open_error({});
    const int status = open_device(channel, args);
    log_config("sdrio open status=%d", status);
    // A specific reason from open_device or the factory wins over this general one. With a type
    // out of range, open_device returns SDRIO_ERROR without a reason, and the text becomes "The
    // unknown radio did not open (status -1)".
    if (status != 0 && sdrio_registry().open_error().empty()) {
        const int type = sdr_settings.SdrDevice;
        const char *family = type >= 0 && type < kSdrioFamilyCount ? sdrio_family_names[type] : "unknown";
        sdrio_registry().set_open_error(std::string("The ") + family + " radio did not open (status " +
                             std::to_string(status) + ")");
    }
    return status;
}

std::string sdrio_open_error() { return sdrio_registry().open_error(); }

int sdrio_close(int channel)
{
    const int status = close_device(channel);
    log_config("sdrio close status=%d", status);
    return status;
}

int sdrio_gpio_config(int channel)
{
    const int status = forward(channel, &SdrioDevice::gpio_config);
    log_config("sdrio_gpio_config, status=%d", status);
    return status;
}

int sdrio_gpio_write(int channel, int value)
{
    return forward(channel, &SdrioDevice::gpio_write, value);
}

// Applies sample rate, bandwidth, gain, AGC and frequency in that order and returns the first
// status that is not 0. Nothing is rolled back: if the gain fails, the new rate and bandwidth stay
// set, while AGC and frequency are not attempted.
int sdrio_rx_config(int channel, double frequency, double sample_rate, double bandwidth, double gain, bool agc)
{
    // Each step runs only while the earlier ones succeeded.
    int status = forward(channel, &SdrioDevice::set_rx_sample_rate, sample_rate);
    if (debug_enabled)
        qDebug("sdrio setting rx sample rate: %6.2f, status=%d", sample_rate, status);
    if (status == 0)
        status = sdrio_set_rx_bandwidth(channel, bandwidth);
    if (status == 0)
        status = sdrio_set_rx_gain(channel, gain);
    if (status == 0) {
        status = forward(channel, &SdrioDevice::set_rx_agc, agc ? 1 : 0);
        if (debug_enabled)
            qDebug("sdrio setting rx AGC to %d, status=%d", agc ? 1 : 0, status);
    }
    if (status == 0)
        status = sdrio_set_rx_frequency(channel, frequency);
    log_config("sdrio rx configuration status=%d", status);
    return status;
}

// Works like sdrio_rx_config without the AGC step: a failure skips the remaining steps and keeps
// the settings already made.
int sdrio_tx_config(int channel, double frequency, double sample_rate, double bandwidth, double gain)
{
    int status = forward(channel, &SdrioDevice::set_tx_sample_rate, sample_rate);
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
    const int status = forward(channel, &SdrioDevice::set_rx_frequency, frequency);
    // Only the log line converts to MHz, so 14074000.0 shows as 14.07400MHz; the device receives
    // the value unchanged.
    if (debug_enabled)
        qDebug("sdrio setting rx frequency to %6.5fMHz, status=%d", frequency / 1000000.0, status);
    return status;
}

int sdrio_set_rx_bandwidth(int channel, double bandwidth)
{
    const int status = forward(channel, &SdrioDevice::set_rx_bandwidth, bandwidth);
    if (debug_enabled)
        qDebug("sdrio setting rx bandwidth: %6.2f, status=%d", bandwidth, status);
    return status;
}

int sdrio_set_rx_gain(int channel, double gain)
{
    const int status = forward(channel, &SdrioDevice::set_rx_gain, gain);
    if (debug_enabled)
        qDebug("sdrio setting rx Gain: %3.2fdB, status=%d", gain, status);
    return status;
}

int sdrio_set_rx_antenna(int channel, const char *antenna)
{
    const int status = forward(channel, &SdrioDevice::set_rx_antenna, antenna);
    // A null antenna reaches the device as null; it is replaced by an empty text only here,
    // because %s must not be given a null pointer.
    if (debug_enabled)
        qDebug("sdrio setting rx antenna to %s, status=%d", antenna ? antenna : "", status);
    return status;
}

int sdrio_set_tx_frequency(int channel, double frequency)
{
    const int status = forward(channel, &SdrioDevice::set_tx_frequency, frequency);
    if (debug_enabled)
        qDebug("sdrio setting tx frequency to %6.5fMHz, status=%d", frequency / 1000000.0, status);
    return status;
}

int sdrio_set_tx_bandwidth(int channel, double bandwidth)
{
    const int status = forward(channel, &SdrioDevice::set_tx_bandwidth, bandwidth);
    if (debug_enabled)
        qDebug("sdrio setting tx bandwidth: %6.2f, status=%d", bandwidth, status);
    return status;
}

int sdrio_set_tx_gain(int channel, double gain)
{
    const int status = forward(channel, &SdrioDevice::set_tx_gain, gain);
    if (debug_enabled)
        qDebug("sdrio setting tx Gain: %3.2fdB, status=%d", gain, status);
    return status;
}

int sdrio_set_tx_antenna(int channel, const char *antenna)
{
    const int status = forward(channel, &SdrioDevice::set_tx_antenna, antenna);
    if (debug_enabled)
        qDebug("sdrio setting tx Antenna to %s, status=%d", antenna ? antenna : "", status);
    return status;
}

int sdrio_set_channel_mode(int channel, int mode)
{
    const int status = forward(channel, &SdrioDevice::set_channel_mode, mode);
    // Any mode other than 0 is logged as Tx. The line gives the mode asked for; whether the device
    // took it is told by the returned status alone.
    if (debug_enabled)
        qDebug("sdrio channel %d to %s mode", channel, mode ? "Tx" : "Rx");
    return status;
}

int sdrio_start_rx_stream(int channel, int max_samples)
{
    const int status = forward(channel, &SdrioDevice::start_rx_stream, max_samples);
    if (debug_enabled)
        qDebug("sdrio start rx stream(%d) max_samples:%d status=%d", channel, max_samples, status);
    return status;
}

int sdrio_start_tx_stream(int channel, int max_samples)
{
    const int status = forward(channel, &SdrioDevice::start_tx_stream, max_samples);
    log_config("sdrio start tx stream status=%d", status);
    return status;
}

int sdrio_stop_rx_stream(int channel)
{
    const int status = forward(channel, &SdrioDevice::stop_rx_stream);
    log_config("sdrio stop rx stream status=%d", status);
    return status;
}

int sdrio_read(int channel, sdrio_sample *buffer, int count)
{
    const int status = forward(channel, &SdrioDevice::read, buffer, count);
    // Reads and writes log under debug_trace rather than debug_enabled, so the ordinary debug
    // output is not flooded with a line for every buffer.
    if (debug_trace)
        qDebug("sdrio read, status=%d", status);
    return status;
}

int sdrio_write(int channel, sdrio_sample *buffer, int count)
{
    const int status = forward(channel, &SdrioDevice::write, buffer, count);
    if (debug_trace)
        qDebug("sdrio write, status=%d", status);
    return status;
}

int sdrio_get_temperature(int channel, double *celsius)
{
    // A null target is answered with SDRIO_ERROR before any lookup, so devices are never handed a
    // null pointer to write to.
    const std::shared_ptr<SdrioDevice> device = celsius ? channel_device(channel, true) : nullptr;
    return device ? device->get_temperature(channel, celsius) : SDRIO_ERROR;
}

bool sdrio_device_streams(int channel)
{
    const std::shared_ptr<SdrioDevice> device = channel_device(channel, true);
    // A channel without a device counts as streaming, so failing reads are excused only when an
    // open device itself says it has no stream.
    return device == nullptr || device->streams();
}

bool sdrio_radio_lost(int channel)
{
    const std::shared_ptr<SdrioDevice> device = channel_device(channel, true);
    // Without a device the answer is false: a radio that was never opened, or has been closed, is
    // not reported as lost.
    return device != nullptr && device->radio_lost(channel);
}

sdrio_damage sdrio_stream_damage(int channel)
{
    const std::shared_ptr<SdrioDevice> device = channel_device(channel, true);
    // Zeros are also the answer for a channel without a device, so they do not prove that a stream
    // is running undamaged; the same holds for the stops below.
    return device ? device->stream_damage(channel) : sdrio_damage{0, 0};
}

sdrio_stops sdrio_stream_stops(int channel)
{
    const std::shared_ptr<SdrioDevice> device = channel_device(channel, true);
    return device ? device->stream_stops(channel) : sdrio_stops{0, 0};
}
