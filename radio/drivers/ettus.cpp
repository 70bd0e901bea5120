/*
 * Drives an Ettus radio through UHD's C interface: opening makes the USRP handle, the setters pass
 * values to UHD and mostly read them back, and read and write move float samples through one
 * streamer per direction. A stream start builds the streamer and its metadata; until then, reads
 * and writes return -1. rx_use_ and tx_use_ guard these handles, so a stream is not freed while a
 * block is moving. Closing ends both streams before it frees the radio.
 */
#include "radio/drivers/ettus.h"
#include "radio/sdrio_device.h"

#include "core/settings.h"

#include <uhd.h>

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// Channel indexes 0 and 1 are accepted; open_ettus_device and serves both test against this.
constexpr int kChannels = 2;
// Seconds, as UHD takes them. A stop or close waits for rx_use_, so it may wait this long for a
// read in progress.
constexpr double kReadTimeout = 3.0;
constexpr double kWriteTimeout = 0.1;
// UHD's name for the front-panel GPIO bank.
const char *const kGpioBank = "FP0";

// An ordinary function, so its arguments are evaluated even with logging off. Some callers put the
// UHD call itself in the status argument; removing such a log line would remove the action too.
void log_config(const char *line, int status)
{
    if (debug_enabled)
        qDebug(line, status);
}

void log_trace(const char *line, int status)
{
    if (debug_trace)
        qDebug(line, status);
}

// Copies UHD's text for the latest error out of a local array. Call it before any further UHD
// call, which may replace that text.
QByteArray last_error()
{
    char text[512] = {};
    uhd_get_last_error(text, sizeof text);
    return QByteArray(text);
}



// With both policies automatic, UHD itself divides the target between the analog front end and the
// digital shift, so the two explicit frequencies stay 0 and are not used.
uhd_tune_request_t tune_request(double frequency)
{
    uhd_tune_request_t request{};
    request.target_freq = frequency;
    request.rf_freq_policy = UHD_TUNE_REQUEST_POLICY_AUTO;
    request.rf_freq = 0;
    request.dsp_freq_policy = UHD_TUNE_REQUEST_POLICY_AUTO;
    request.dsp_freq = 0;
    request.args = nullptr;
    return request;
}

// The sample formats of a stream: floats here, 16 bits on the wire. UHD
// takes them as writable text, kept for as long as the arguments are used.
struct StreamFormats {
    // Each array has room for four letters and the terminating zero. The stream carries complex
    // floats in memory and complex 16-bit integers on the wire.
    char cpu[5] = "fc32";
    char wire[5] = "sc16";
    char none[1] = "";

    // The result points into this object and at channel, so both must live until UHD has made the
    // stream. The final 1 is the number of channels.
    uhd_stream_args_t args(size_t *channel) { return {cpu, wire, none, channel, 1}; }
};

// The two zeros are the start time in whole and fractional seconds, which UHD ignores when now is
// true.
uhd_stream_cmd_t stream_command(uhd_stream_mode_t mode, size_t samples, bool now)
{
    return {mode, samples, now, 0, 0.0};
}





float full_scale(float value)
{
    return std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

}  // namespace

// Null both for a channel out of range and after close, so callers need a single test before they
// use the radio.
uhd_usrp_handle EttusDevice::usrp(int channel) const
{
    return serves(channel) ? usrp_.load() : nullptr;
}

bool EttusDevice::serves(int channel) const
{
    return channel >= 0 && channel < kChannels;
}

// Drives only the pins in kEttusGpioMask and leaves the others of the bank alone. With an open
// radio the result is 0; UHD's own status goes to the debug log.
int EttusDevice::set_gpio_out(int channel, unsigned value, const char *line)
{
    uhd_usrp_handle radio = usrp(channel);
    if (!radio)
        return -1;
    log_config(line, uhd_usrp_set_gpio_attr(radio, kGpioBank, "OUT", value, kEttusGpioMask, 0));
    return 0;
}

// Sets a value, then reads back what the radio holds; the read-back's status
// is the result, the setting's own status is only logged.
template <typename Set, typename Get>
int EttusDevice::set_and_read_back(int channel, double value, double log_scale, const char *request_line,
                                   const char *actual_line, Set set, Get get)
{
    uhd_usrp_handle radio = usrp(channel);
    if (!radio)
        return -1;
    // set takes the value before the channel, while get takes the channel before the place for its
    // result. UHD functions with that shape are passed directly and the others through lambdas.
    const int set_status = set(radio, value, static_cast<size_t>(channel));
    // log_scale changes only the logged number: a rate of 2400000 with 1e6 shows as 2.40, while
    // UHD gets the value in hertz.
    if (debug_enabled)
        qDebug(request_line, value / log_scale, set_status);
    double actual = 0;
    const int status = get(radio, static_cast<size_t>(channel), &actual);
    if (debug_enabled)
        qDebug(actual_line, actual / log_scale, status);
    return status;
}

// Copes with a half-built stream, where one handle is still null, and leaves both null so that a
// second call does nothing. It takes no lock: the caller must hold rx_use_.
void EttusDevice::free_rx()
{
    if (rx_streamer_)
        uhd_rx_streamer_free(&rx_streamer_);
    rx_streamer_ = nullptr;
    if (rx_metadata_)
        uhd_rx_metadata_free(&rx_metadata_);
    rx_metadata_ = nullptr;
}

// The transmit counterpart of free_rx, with the same rule: close and start_tx_stream hold tx_use_
// when they call it.
void EttusDevice::free_tx()
{
    if (tx_streamer_)
        uhd_tx_streamer_free(&tx_streamer_);
    tx_streamer_ = nullptr;
    if (tx_metadata_)
        uhd_tx_metadata_free(&tx_metadata_);
    tx_metadata_ = nullptr;
}

// Takes rx_use_ itself, so it must not be called with that lock held. It returns -1 when no stream
// exists, which close and start_rx_stream ignore; otherwise the result is the status of freeing
// the metadata.
int EttusDevice::stop_rx()
{
    std::lock_guard hold(rx_use_);
    if (!rx_streamer_)
        return -1;
    // The radio is told to stop while the streamer still exists, since the command travels through
    // it.
    const uhd_stream_cmd_t stop = stream_command(UHD_STREAM_MODE_STOP_CONTINUOUS, 0, false);
    uhd_rx_streamer_issue_stream_cmd(rx_streamer_, &stop);
    uhd_rx_streamer_free(&rx_streamer_);
    rx_streamer_ = nullptr;
    const int status = uhd_rx_metadata_free(&rx_metadata_);
    rx_metadata_ = nullptr;
    log_trace("Stopping Rx stream command, status=%d", status);
    return status;
}

// The name goes to UHD unchanged; UHD rejects one the radio lacks.
int EttusDevice::set_antenna(int channel, const char *antenna,
                             uhd_error (*select)(uhd_usrp_handle, const char *, size_t), const char *line)
{
    uhd_usrp_handle radio = usrp(channel);
    if (!radio)
        return -1;
    // A null name becomes an empty one, because both UHD and the %s in the log line need a real
    // string.
    const char *name = antenna ? antenna : "";
    const int status = select(radio, name, static_cast<size_t>(channel));
    if (debug_enabled)
        qDebug(line, name, status);
    return status;
}


// A null args is passed to UHD as an empty string. On success the new EttusDevice owns the USRP
// handle; on failure the caller gets the status and UHD's error text.
SdrioOpened open_ettus_device(int channel, const char *args)
{
    if (channel < 0 || channel >= kChannels)
        return {-1, nullptr, {}};
    // Asks for real-time scheduling of the calling thread. The status is not looked at, so a
    // system that refuses it still opens the radio.
    uhd_set_thread_priority(0.5f, true);
    uhd_usrp_handle made = nullptr;
    const int status = uhd_usrp_make(&made, args ? args : "");
    log_config("Creating USRP, status=%d", status);
    std::unique_ptr<EttusDevice> device;
    std::string why;
    if (status == UHD_ERROR_NONE) {
        device = std::make_unique<EttusDevice>(made);
    } else {
        qDebug("Ettus open failed: %s", last_error().constData());
        // The error text is fetched before the free below, which is another UHD call and may
        // replace it.
        why = "The Ettus radio did not open: " + last_error().toStdString();
        // No device took the handle over, so one left by a failed make is released here.
        if (made)
            uhd_usrp_free(&made);
    }
    log_config("Ettus open status=%d", status);
    return sdrio_opened(status, std::move(device), why);
}

// The streams end first because they belong to the radio, which is freed last. A second call finds
// no handle and returns -1.
int EttusDevice::close()
{
    if (!usrp_.load())
        return -1;
    stop_rx();
    {
        // Waits for a write in progress, so its streamer is not freed under it.
        std::lock_guard hold(tx_use_);
        free_tx();
    }
    // From here on usrp() gives null, so later calls return -1 instead of reaching the freed
    // radio.
    uhd_usrp_handle radio = usrp_.exchange(nullptr);
    const int status = uhd_usrp_free(&radio);
    log_config("ETTUS close status=%d", status);
    return status;
}

EttusDevice::~EttusDevice()
{
    // Covers a device dropped without a close; after one the handle is null and nothing is done.
    if (usrp_.load())
        close();
}

// Makes the masked pins outputs, puts them under manual control instead of UHD's automatic
// transmit/receive switching, and then sets the receive level, so the radio starts out receiving.
int EttusDevice::gpio_config(int channel)
{
    uhd_usrp_handle radio = usrp(channel);
    if (!radio)
        return -1;
    log_config("Setting FPO-DDR GPIO config, status=%d",
               uhd_usrp_set_gpio_attr(radio, kGpioBank, "DDR", kEttusGpioMask, kEttusGpioMask, 0));
    log_config("Setting FPO-CTRL GPIO config, status=%d",
               uhd_usrp_set_gpio_attr(radio, kGpioBank, "CTRL", 0, kEttusGpioMask, 0));
    return set_gpio_out(channel, kEttusGpioReceive, "Setting to Receive Mode, status=%d");
}

// Any nonzero mode means transmit. Only the GPIO pins change; the streams are left as they are.
int EttusDevice::set_channel_mode(int channel, int mode)
{
    if (mode != 0)
        return set_gpio_out(channel, kEttusGpioTransmit, "Setting to Transmit Mode, status=%d");
    return set_gpio_out(channel, kEttusGpioReceive, "Setting to Receive Mode, status=%d");
}

int EttusDevice::set_rx_sample_rate(int channel, double rate)
{
    return set_and_read_back(channel, rate, 1e6, "Setting Rx sample rate: %0.2fMhz, status=%d",
                             "Actual Rx sample rate: %0.2fMhz, status=%d", uhd_usrp_set_rx_rate, uhd_usrp_get_rx_rate);
}

int EttusDevice::set_tx_sample_rate(int channel, double rate)
{
    return set_and_read_back(channel, rate, 1e6, "Setting Tx sample rate: %0.2fMhz, status=%d",
                             "Actual Tx sample rate: %0.2fMhz, status=%d", uhd_usrp_set_tx_rate, uhd_usrp_get_tx_rate);
}

int EttusDevice::set_rx_bandwidth(int channel, double bandwidth)
{
    return set_and_read_back(channel, bandwidth, 1e6, "Setting Rx bandwidth: %0.2fMhz, status=%d",
                             "Actual Rx bandwidth: %0.2fMhz, status=%d", uhd_usrp_set_rx_bandwidth,
                             uhd_usrp_get_rx_bandwidth);
}

int EttusDevice::set_tx_bandwidth(int channel, double bandwidth)
{
    return set_and_read_back(channel, bandwidth, 1e6, "Setting Tx bandwidth: %0.2fMhz, status=%d",
                             "Actual Tx bandwidth: %0.2fMhz, status=%d", uhd_usrp_set_tx_bandwidth,
                             uhd_usrp_get_tx_bandwidth);
}

int EttusDevice::set_rx_gain(int channel, double gain)
{
    // UHD's gain calls take an extra name argument, so lambdas fit them to the order
    // set_and_read_back expects.
    return set_and_read_back(
        channel, gain, 1.0, "Setting Rx Gain: %0.2fdB, status=%d", "Actual Rx Gain: %0.2fdB, status=%d",
        [](uhd_usrp_handle radio, double value, size_t chan) { return uhd_usrp_set_rx_gain(radio, value, chan, ""); },
        [](uhd_usrp_handle radio, size_t chan, double *out) { return uhd_usrp_get_rx_gain(radio, chan, "", out); });
}

int EttusDevice::set_tx_gain(int channel, double gain)
{
    return set_and_read_back(
        channel, gain, 1.0, "Setting Tx Gain: %0.2fdB, status=%d", "Actual Tx Gain: %0.2fdB, status=%d",
        [](uhd_usrp_handle radio, double value, size_t chan) { return uhd_usrp_set_tx_gain(radio, value, chan, ""); },
        [](uhd_usrp_handle radio, size_t chan, double *out) { return uhd_usrp_get_tx_gain(radio, chan, "", out); });
}

int EttusDevice::set_rx_frequency(int channel, double frequency)
{
    return set_and_read_back(
        channel, frequency, 1e6, "Setting Rx frequency to %6.4fMhz, status=%d",
        "Actual Rx frequency is %6.4fMhz, status=%d",
        [](uhd_usrp_handle radio, double value, size_t chan) {
            uhd_tune_request_t request = tune_request(value);
            uhd_tune_result_t result{};
            // The tune result is required by the call but dropped; the frequency read back
            // afterwards is what the log shows.
            return uhd_usrp_set_rx_freq(radio, &request, chan, &result);
        },
        uhd_usrp_get_rx_freq);
}

int EttusDevice::set_tx_frequency(int channel, double frequency)
{
    return set_and_read_back(
        channel, frequency, 1e6, "Setting Tx frequency to %6.4fMhz, status=%d",
        "Actual Tx frequency is %6.4fMhz, status=%d",
        [](uhd_usrp_handle radio, double value, size_t chan) {
            uhd_tune_request_t request = tune_request(value);
            uhd_tune_result_t result{};
            return uhd_usrp_set_tx_freq(radio, &request, chan, &result);
        },
        uhd_usrp_get_tx_freq);
}

// There is no read-back here: the result is the status of the setting itself.
int EttusDevice::set_rx_agc(int channel, int agc)
{
    uhd_usrp_handle radio = usrp(channel);
    if (!radio)
        return -1;
    const int status = uhd_usrp_set_rx_agc(radio, agc != 0, static_cast<size_t>(channel));
    if (debug_enabled)
        qDebug("Setting Rx AGC to %d, status=%d", agc, status);
    return status;
}

int EttusDevice::set_rx_antenna(int channel, const char *antenna)
{
    return set_antenna(channel, antenna, uhd_usrp_set_rx_antenna, "Setting Rx Antenna to %s, status=%d");
}

int EttusDevice::set_tx_antenna(int channel, const char *antenna)
{
    return set_antenna(channel, antenna, uhd_usrp_set_tx_antenna, "Setting Tx Antenna to %s, status=%d");
}

// The block size is not used, since UHD gives its own limit per receive. Each step runs only if
// the one before succeeded, and any failure frees what was made, so rx_streamer_ is non-null only
// for a stream that started.
int EttusDevice::start_rx_stream(int channel, int)
{
    uhd_usrp_handle radio = usrp(channel);
    if (!radio)
        return -1;
    // Ends an earlier stream, so its handles are not overwritten and lost. It must come before the
    // lock below, because stop_rx takes the same one.
    stop_rx();
    std::lock_guard hold(rx_use_);
    int status = uhd_rx_streamer_make(&rx_streamer_);
    log_config("Creating Rx Streamer, status=%d", status);
    if (status == UHD_ERROR_NONE) {
        status = uhd_rx_metadata_make(&rx_metadata_);
        log_config("Creating Rx metadata, status=%d", status);
    }
    // Declared outside the block below, as the stream arguments hold its address.
    size_t stream_channel = static_cast<size_t>(channel);
    if (status == UHD_ERROR_NONE) {
        StreamFormats formats;
        uhd_stream_args_t args = formats.args(&stream_channel);
        status = uhd_usrp_get_rx_stream(radio, &args, rx_streamer_);
        log_config("Setting up Rx streamer, status=%d", status);
    }
    if (status == UHD_ERROR_NONE) {
        status = uhd_rx_streamer_max_num_samps(rx_streamer_, &rx_max_samples_);
        if (debug_enabled)
            qDebug("Max # samples per recv: %d, status=%d", static_cast<int>(rx_max_samples_), status);
    }
    if (status == UHD_ERROR_NONE) {
        const uhd_stream_cmd_t start =
            stream_command(UHD_STREAM_MODE_START_CONTINUOUS, rx_max_samples_, true);
        status = uhd_rx_streamer_issue_stream_cmd(rx_streamer_, &start);
        log_trace("Starting Rx stream, status=%d", status);
    }
    if (status != UHD_ERROR_NONE) {
        // Logged before free_rx, whose UHD calls may replace the error text.
        qDebug("Ettus Rx stream failed: %s", last_error().constData());
        free_rx();
    }
    return status;
}

int EttusDevice::stop_rx_stream(int channel)
{
    if (!usrp(channel))
        return -1;
    return stop_rx();
}

// Builds the transmit streamer in the same chained way as the receive one, but sends no start
// command: samples go out with the first write. The block size is unused.
int EttusDevice::start_tx_stream(int channel, int)
{
    uhd_usrp_handle radio = usrp(channel);
    if (!radio)
        return -1;
    std::lock_guard hold(tx_use_);
    // Drops an earlier stream. Unlike stop_rx, free_tx takes no lock, so it belongs inside this
    // one.
    free_tx();
    int status = uhd_tx_streamer_make(&tx_streamer_);
    log_config("Creating Tx Streamer, status=%d", status);
    if (status == UHD_ERROR_NONE) {
        // Every write reuses this metadata: no send time, so the time values do not matter, with
        // start of burst set and end of burst clear.
        status = uhd_tx_metadata_make(&tx_metadata_, false, 0, 0.1, true, false);
        log_config("Creating Tx metadata, status=%d", status);
    }
    if (status == UHD_ERROR_NONE) {
        size_t stream_channel = static_cast<size_t>(channel);
        StreamFormats formats;
        uhd_stream_args_t args = formats.args(&stream_channel);
        status = uhd_usrp_get_tx_stream(radio, &args, tx_streamer_);
        log_config("Starting Tx streamer, status=%d", status);
    }
    if (status != UHD_ERROR_NONE) {
        qDebug("Ettus Tx stream failed: %s", last_error().constData());
        free_tx();
    }
    return status;
}

// Requests count samples and waits for them under rx_use_. The result is a status: 0 can also mean
// a block shorter than count, whose length appears only in the trace log.
int EttusDevice::read(int channel, sdrio_sample *buffer, int count)
{
    if (!usrp(channel) || count <= 0)
        return -1;
    std::lock_guard hold(rx_use_);
    if (!rx_streamer_)
        return -1;
    const uhd_stream_cmd_t more = stream_command(UHD_STREAM_MODE_NUM_SAMPS_AND_MORE, static_cast<size_t>(count), true);
    log_trace("Issuing Rx stream command, status=%d", uhd_rx_streamer_issue_stream_cmd(rx_streamer_, &more));
    void *buffers[1] = {buffer};
    size_t received = 0;
    // The false lets UHD gather several packets to reach count instead of returning after the
    // first.
    int status = uhd_rx_streamer_recv(rx_streamer_, buffers, static_cast<size_t>(count), &rx_metadata_,
                                      kReadTimeout, false, &received);
    if (status == UHD_ERROR_NONE) {
        uhd_rx_metadata_error_code_t error = UHD_RX_METADATA_ERROR_CODE_NONE;
        uhd_rx_metadata_error_code(rx_metadata_, &error);
        // Receive errors come in the metadata, apart from the call's status. An overflow that
        // still delivered 500 samples is logged and the read returns 0; with none delivered it
        // returns -1.
        if (error != UHD_RX_METADATA_ERROR_CODE_NONE)
            qDebug("Rx IQ Data receive failed, error=%d", static_cast<int>(error));
        // A time-out with nothing received means the radio stopped delivering.
        if (error == UHD_RX_METADATA_ERROR_CODE_TIMEOUT || received == 0)
            status = -1;
        if (debug_trace) {
            int64_t seconds = 0;
            double fraction = 0;
            uhd_rx_metadata_time_spec(rx_metadata_, &seconds, &fraction);
            qDebug("Rx packet: %d samples, %ld secs, %f frac secs", static_cast<int>(received),
                   static_cast<long>(seconds), fraction);
        }
    }
    if (debug_trace)
        qDebug("Ettus read, status=%d total=%d", status, static_cast<int>(received));
    return status;
}

// Limits the samples in a scratch copy, so the caller's buffer stays as it was. A count of zero is
// accepted, but a transmit stream must have been started.
int EttusDevice::write(int channel, sdrio_sample *buffer, int count)
{
    if (!usrp(channel) || count < 0)
        return -1;
    std::lock_guard hold(tx_use_);
    if (!tx_streamer_)
        return -1;
    // UHD's conversion to 16 bits on the wire is limited to full scale first.
    tx_scratch_.resize(std::max(tx_scratch_.size(), static_cast<size_t>(count)));
    // Uses the first count entries only. The scratch buffer grows to the largest block seen and
    // never shrinks, so entries beyond count may hold older samples, which the send below does not
    // reach.
    for (int k = 0; k < count; ++k)
        tx_scratch_[k] = {full_scale(buffer[k].i), full_scale(buffer[k].q)};
    const void *buffers[1] = {tx_scratch_.data()};
    size_t sent = 0;
    const int status = uhd_tx_streamer_send(tx_streamer_, buffers, static_cast<size_t>(count),
                                            &tx_metadata_, kWriteTimeout, &sent);
    if (debug_trace)
        qDebug("Ettus write, status=%d actual=%d", status, static_cast<int>(sent));
    return status;
}
