/*
 * Drives a bladeRF board through libbladeRF: opening wraps the library's handle in a
 * BladerfDevice, the setters adjust one direction of a channel, and read and write move blocks of
 * samples. The public setters only pick the board and the receive or transmit side; file-local
 * helpers make the library calls and log what the board reports. A stream start comes before reads
 * and writes, since it sizes the sample buffer, configures the synchronous interface and enables
 * the module. Each direction has its own buffer and lock, so receiving does not wait for sending.
 * Results are statuses, with 0 for success, never sample counts.
 */
#include "radio/drivers/bladerf.h"
#include "radio/sdrio_device.h"

#include "core/settings.h"

#include <libbladeRF.h>

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// Valid channel indexes are 0 and 1; both serves and open_bladerf_device test against this.
constexpr int kChannels = 2;
// Must stay above kSyncTransfers, because libbladeRF needs more buffers than transfers in flight.
constexpr unsigned kSyncBuffers = 32;
constexpr unsigned kSyncTransfers = 16;
// One step of the Q11 format: 2048 steps make 1.0, so a raw 1024 becomes 0.5.
constexpr double kQ11Scale = 1.0 / 2048.0;

// libbladeRF numbers both directions in one sequence, so a bare index does not name a receive
// channel: index 1 becomes 2 here, while 1 itself would mean the first transmit channel.
bladerf_channel rx_side(int channel)
{
    return BLADERF_CHANNEL_RX(channel);
}

// The transmit counterpart of rx_side: index 0 becomes 1 and index 1 becomes 3.
bladerf_channel tx_side(int channel)
{
    return BLADERF_CHANNEL_TX(channel);
}

// The library takes unsigned whole hertz: a negative request asks for zero.
template <typename Unsigned>
Unsigned whole_hertz(double value)
{
    // The limit comes before the cast because converting a negative double to an unsigned type is
    // undefined. The cast then drops the fraction: 1000.9 asks for 1000, and -5.0 asks for 0.
    return static_cast<Unsigned>(std::max(value, 0.0));
}

// One library call both sets the bandwidth and reports the value the board chose, and its status
// is the result. Each log line must hold exactly one floating-point conversion, since both values
// are passed as doubles in MHz.
int set_bandwidth(bladerf *device, bladerf_channel side, double bandwidth, const char *set_line, const char *actual_line)
{
    if (!device)
        return -1;
    // Starts at 0 so that the log line has a defined value to print even if the call fails before
    // filling it.
    bladerf_bandwidth actual = 0;
    const int status = bladerf_set_bandwidth(device, side, whole_hertz<bladerf_bandwidth>(bandwidth), &actual);
    if (debug_enabled) {
        qDebug(set_line, bandwidth / 1e6);
        qDebug(actual_line, actual / 1e6);
    }
    return status;
}

// Works like set_bandwidth: the library picks the nearest rate it can make and reports it through
// actual. That value reaches the log but not the caller, who gets the status alone.
int set_rate(bladerf *device, bladerf_channel side, double rate, const char *set_line, const char *actual_line)
{
    if (!device)
        return -1;
    bladerf_sample_rate actual = 0;
    const int status = bladerf_set_sample_rate(device, side, whole_hertz<bladerf_sample_rate>(rate), &actual);
    if (debug_enabled) {
        qDebug(set_line, rate / 1e6);
        qDebug(actual_line, actual / 1e6);
    }
    return status;
}

// Setting and reading back are two calls here, unlike the bandwidth and the rate. The setting's
// status goes only to the debug log; the result is the status of the read-back. Both log lines
// take a double in MHz followed by an int status.
int set_frequency(bladerf *device, bladerf_channel side, double frequency, const char *set_line,
                  const char *actual_line)
{
    if (!device)
        return -1;
    const int set = bladerf_set_frequency(device, side, whole_hertz<bladerf_frequency>(frequency));
    if (debug_enabled)
        qDebug(set_line, frequency / 1e6, set);
    bladerf_frequency actual = 0;
    const int status = bladerf_get_frequency(device, side, &actual);
    if (debug_enabled)
        qDebug(actual_line, actual / 1e6, status);
    return status;
}

// Converts the gain to the board's scale before setting it, then reads it back. The result is the
// read-back's status. The log lines print whole numbers, the first with one %d for the converted
// gain, the second with two for the gain read and the status.
int set_gain(bladerf *device, bladerf_channel side, double gain, const char *set_line, const char *actual_line)
{
    if (!device)
        return -1;
    const int value = bladerf_board_gain(gain);
    bladerf_set_gain(device, side, value);
    if (debug_enabled)
        qDebug(set_line, value);
    bladerf_gain actual = 0;
    const int status = bladerf_get_gain(device, side, &actual);
    if (debug_enabled)
        qDebug(actual_line, actual, status);
    return status;
}

// A null antenna name is replaced by an empty one for both the library and the log, since printing
// a null pointer through %s is undefined. The library decides whether the port name exists, and
// its status is the result.
int set_port(bladerf *device, bladerf_channel side, const char *antenna, const char *line)
{
    if (!device)
        return -1;
    const int status = bladerf_set_rf_port(device, side, antenna ? antenna : "");
    if (debug_enabled)
        qDebug(line, antenna ? antenna : "", status);
    return status;
}


// The library gives limits as raw numbers to be multiplied by the range's scale; unit then turns
// them into what the line shows. A raw maximum of 6000 with scale 1000 and unit 1e6 prints as 6.0.
// Step and scale are printed as they come. The line must take four doubles; a null range prints
// nothing.
void log_range(const char *range_line, const bladerf_range *range, double unit)
{
    if (range)
        qDebug(range_line, range->min * range->scale / unit, range->max * range->scale / unit,
               static_cast<double>(range->step), static_cast<double>(range->scale));
}

// One direction's ranges and values, as the debug log shows them.
struct SideLines {
    // Printed through %s, so it may hold any text. The other members are used as format strings
    // themselves: the range lines must take four doubles and the value lines one, and a mismatch
    // is undefined behaviour at run time.
    const char *title;
    const char *frequency_range;
    const char *frequency;
    const char *gain_range;
    const char *gain;
    const char *bandwidth_range;
    const char *bandwidth;
    const char *rate_range;
    const char *rate;
};

// Asks the board for one direction's ranges and present values and logs those that succeed; a
// failed query just leaves its line out. It does not test debug_enabled, so the caller decides
// whether to log.
void log_side(bladerf *device, bladerf_channel side, const SideLines &lines)
{
    qDebug("%s", lines.title);
    qDebug("---------------------------------");
    // Shared by all the range queries: each points it at a range description owned by the library,
    // so nothing is freed here.
    const bladerf_range *range = nullptr;
    // Kept as a lambda because the frequency lines are logged twice, before and after the other
    // queries.
    const auto frequency_lines = [&] {
        bladerf_frequency frequency = 0;
        if (bladerf_get_frequency_range(device, side, &range) == 0)
            log_range(lines.frequency_range, range, 1e6);
        if (bladerf_get_frequency(device, side, &frequency) == 0)
            qDebug(lines.frequency, frequency / 1e6);
    };
    frequency_lines();
    bladerf_gain gain = 0;
    if (bladerf_get_gain_range(device, side, &range) == 0)
        log_range(lines.gain_range, range, 1.0);
    // bladerf_gain is an integer, so it is cast to suit the floating-point conversion in the line.
    if (bladerf_get_gain(device, side, &gain) == 0)
        qDebug(lines.gain, static_cast<double>(gain));
    bladerf_bandwidth bandwidth = 0;
    if (bladerf_get_bandwidth_range(device, side, &range) == 0)
        log_range(lines.bandwidth_range, range, 1e6);
    if (bladerf_get_bandwidth(device, side, &bandwidth) == 0)
        qDebug(lines.bandwidth, bandwidth / 1e6);
    bladerf_sample_rate rate = 0;
    if (bladerf_get_sample_rate_range(device, side, &range) == 0)
        log_range(lines.rate_range, range, 1e6);
    if (bladerf_get_sample_rate(device, side, &rate) == 0)
        qDebug(lines.rate, rate / 1e6);
    frequency_lines();
}

const SideLines kRxLines = {
    "BladeRF Rx Information:",
    "Rx frequency range: %0.4fMhz to %0.4fMhz, step %0.2fHz, scale %4.2f",
    "Rx frequency:       %0.4fMhz",
    "Rx gain range:      %0.2fdB to %0.2fdB, step %0.2fdB scale %4.2f",
    "Rx gain:            %0.2fdB",
    "Rx bandwidth range: %0.2fMHz to %0.2fMHz, step %0.2fHz scale %4.2f",
    "Rx bandwidth:       %0.2fMHz",
    "Rx rate range:      %0.2fMHz to %0.2fMHz, step %0.2fHz scale %4.2f",
    "Rx rate:            %0.2fMHz",
};

const SideLines kTxLines = {
    "BladeRF Tx Information:",
    "Tx frequency range: %0.4fMhz to %0.4fMhz, step %0.2f scale %4.2f",
    "Tx frequency:       %0.4fMhz",
    "Tx gain range:      %0.2fdB to %0.2fdB, step %0.2fdB scale %4.2f",
    "Tx gain:            %0.2fdB",
    "Tx bandwidth range: %0.2fMHz to %0.2fMHz step %0.2fHz scale %4.2f",
    "Tx bandwidth:       %0.2fHz",
    "Tx rate range:      %0.2fMHz to %0.2fMHz, step %0.2fHz scale %4.2f",
    "Tx rate:            %0.2fMHz",
};

}  // namespace

// The gate for the methods that take a channel: an index out of range and a closed board both give
// null, which they turn into -1.
bladerf *BladerfDevice::board(int channel) const
{
    return serves(channel) ? board_.load() : nullptr;
}

bool BladerfDevice::serves(int channel) const
{
    return channel >= 0 && channel < kChannels;
}

// Shared by both directions. It sizes the sample buffer, configures the library's synchronous
// interface and then enables the module, in that order, because the interface must be configured
// before samples flow. A closed board, a bad channel or a block size outside 1 to kSdrioMaxSamples
// gives -1 without touching anything.
int BladerfDevice::start_stream(int channel, int max_samples, bool tx)
{
    bladerf *device = board(channel);
    int status = -1;
    if (device && max_samples > 0 && max_samples <= kSdrioMaxSamples) {
        {
            // The lock keeps a read or write from using the buffer while assign may move it. There
            // are two values per sample and never fewer than kBladerfBufferSamples samples: a
            // block of 1024 still gives 16384 values, a block of 10000 gives 20000. The lock ends
            // with this scope, before the library calls.
            std::lock_guard hold(tx ? tx_use_ : rx_use_);
            (tx ? tx_buffer_ : rx_buffer_)
                .assign(2 * static_cast<size_t>(std::max(max_samples, kBladerfBufferSamples)), 0);
        }
        // The X1 layouts mean a single channel, so the buffers hold plain I, Q pairs with no
        // second channel interleaved. The block size is also the length of each library buffer.
        status = bladerf_sync_config(device, tx ? BLADERF_TX_X1 : BLADERF_RX_X1, BLADERF_FORMAT_SC16_Q11,
                                     kSyncBuffers, static_cast<unsigned>(max_samples), kSyncTransfers,
                                     kBladerfTimeoutMs);
        if (status == 0)
            status = bladerf_enable_module(device, tx ? tx_side(channel) : rx_side(channel), true);
        else
            qDebug("bladerf_sync_config failed: %s", bladerf_strerror(status));
    }
    if (debug_enabled)
        qDebug(tx ? "bladerf_start_tx_stream: status=%d" : "bladerf_start_rx_stream: status=%d", status);
    return status;
}

// Widens to double for the multiplication and narrows afterwards; -2048 becomes -1.0 and 2047
// becomes about 0.9995.
float bladerf_q11_to_sample(int16_t value)
{
    return static_cast<float>(value * kQ11Scale);
}

int16_t bladerf_sample_to_q11(float value)
{
    // NaN must go first: clamp would pass it through, and casting it to an integer is undefined.
    if (std::isnan(value))
        return 0;
    // Truncates toward zero, then saturates. 0.5 gives 1024 and -1.0 gives -2048, but 1.0 would
    // give 2048 and is held at 2047, the largest value of the 12-bit range.
    return static_cast<int16_t>(std::clamp(std::trunc(value * 2048.0f), -2048.0f, 2047.0f));
}

// Drops the fraction toward zero before taking off the fixed 16: 20.7 becomes 20 and then 4, and 0
// becomes -16. The library receives the result as it is; no range is checked here.
int bladerf_board_gain(double gain)
{
    return static_cast<int>(gain) - 16;
}

// The second argument is not used to choose a board. On success the new BladerfDevice owns the
// handle and closes it; on failure no device is made and the reason text carries the library's
// message.
SdrioOpened open_bladerf_device(int channel, const char *)
{
    if (channel < 0 || channel >= kChannels)
        return {-1, nullptr, {}};
    bladerf_devinfo info{};
    // Fills the description with wildcards, so the open below matches any board rather than a
    // given serial number or USB address.
    bladerf_init_devinfo(&info);
    if (debug_enabled) {
        qDebug("Serial:       %s", info.serial);
        qDebug("Manufacturer: %s", info.manufacturer);
        qDebug("Product:      %s", info.product);
        qDebug("USB Bus:      %d", info.usb_bus);
        qDebug("USB Addr:     %d", info.usb_addr);
    }
    bladerf *opened = nullptr;
    const int status = bladerf_open_with_devinfo(&opened, &info);
    std::unique_ptr<BladerfDevice> device;
    std::string why;
    if (status == 0) {
        device = std::make_unique<BladerfDevice>(opened, channel);
        if (debug_enabled)
            device->print_info(channel);
    } else {
        qDebug("BladeRF open failed: %s", bladerf_strerror(status));
        why = std::string("The bladeRF did not open: ") + bladerf_strerror(status);
    }
    if (debug_enabled)
        qDebug("BladeRF open status=%d", status);
    return sdrio_opened(status, std::move(device), why);
}

// Logs unconditionally, so open_bladerf_device calls it only with debug logging on. It needs an
// open board and returns -1 otherwise.
int BladerfDevice::print_info(int channel)
{
    bladerf *device = board(channel);
    if (!device)
        return -1;
    struct bladerf_version version {};
    bladerf_version(&version);
    qDebug("BladeRF device information:");
    qDebug("Version:      %s", version.describe ? version.describe : "");
    qDebug("Board:        %s", bladerf_get_board_name(device));
    switch (bladerf_device_speed(device)) {
    case BLADERF_DEVICE_SPEED_HIGH:
        qDebug("Speed:        HIGH");
        break;
    case BLADERF_DEVICE_SPEED_SUPER:
        qDebug("Speed:        SUPER");
        break;
    default:
        qDebug("Speed:        UNKNOWN");
        break;
    }
    log_side(device, rx_side(channel), kRxLines);
    log_side(device, tx_side(channel), kTxLines);
    return 0;
}

// Disables both modules of the channel given at opening, then releases the handle. The modules go
// first because they need the handle that bladerf_close ends. The result is the transmit module's
// status, and a second call returns -1.
int BladerfDevice::close()
{
    bladerf *device = board_.load();
    if (!device)
        return -1;
    // Takes both locks together, so it waits for a read or write that holds one, and scoped_lock
    // avoids a deadlock over their order.
    std::scoped_lock hold(rx_use_, tx_use_);
    bladerf_enable_module(device, rx_side(channel_), false);
    const int status = bladerf_enable_module(device, tx_side(channel_), false);
    bladerf_close(device);
    board_ = nullptr;
    if (debug_enabled)
        qDebug("BladeRF closed");
    return status;
}

BladerfDevice::~BladerfDevice()
{
    // After an explicit close the pointer is null, so the board is not released twice.
    if (board_.load())
        close();
}

int BladerfDevice::set_rx_bandwidth(int channel, double bandwidth)
{
    return set_bandwidth(board(channel), rx_side(channel), bandwidth, "Rx bandwidth set to: %0.2fMhz",
                         "Actual Rx bandwidth: %0.2fMhz");
}

int BladerfDevice::set_tx_bandwidth(int channel, double bandwidth)
{
    return set_bandwidth(board(channel), tx_side(channel), bandwidth, "Tx bandwidth set to: %0.2fMhz",
                         "Actual Tx bandwidth: %0.2fMhz");
}

int BladerfDevice::set_rx_sample_rate(int channel, double rate)
{
    return set_rate(board(channel), rx_side(channel), rate, "Rx sample rate set to: %0.2fMhz",
                    "Actual Rx sample rate: %0.2fMhz");
}

int BladerfDevice::set_tx_sample_rate(int channel, double rate)
{
    return set_rate(board(channel), tx_side(channel), rate, "Tx sample rate set to: %0.2fMhz",
                    "Actual Tx sample rate: %0.2fMhz");
}

int BladerfDevice::set_rx_frequency(int channel, double frequency)
{
    return set_frequency(board(channel), rx_side(channel), frequency, "Setting Rx frequency to %6.4fMhz, status=%d",
                         "Actual Rx frequency is %6.4fMhz, status=%d");
}

int BladerfDevice::set_tx_frequency(int channel, double frequency)
{
    return set_frequency(board(channel), tx_side(channel), frequency, "Setting Tx frequency to %6.4fMhz, status=%d",
                         "Actual Tx frequency is %6.4fMhz, status=%d");
}

int BladerfDevice::set_rx_gain(int channel, double gain)
{
    return set_gain(board(channel), rx_side(channel), gain, "Rx gain set to: %ddB", "Actual Rx Gain: %ddB, status=%d");
}

int BladerfDevice::set_tx_gain(int channel, double gain)
{
    return set_gain(board(channel), tx_side(channel), gain, "Tx gain set to: %ddB", "Actual Tx Gain: %ddB, status=%d");
}

// Any nonzero agc selects the library's default gain mode, zero the manual one, in which the value
// from set_rx_gain applies.
int BladerfDevice::set_rx_agc(int channel, int agc)
{
    bladerf *device = board(channel);
    if (!device)
        return -1;
    const int status = bladerf_set_gain_mode(device, rx_side(channel), agc ? BLADERF_GAIN_DEFAULT : BLADERF_GAIN_MGC);
    if (debug_enabled)
        qDebug("Setting Rx AGC to %d, status=%d", agc, status);
    return status;
}

int BladerfDevice::set_rx_antenna(int channel, const char *antenna)
{
    return set_port(board(channel), rx_side(channel), antenna, "Setting Rx Antenna to %s, status=%d");
}

int BladerfDevice::set_tx_antenna(int channel, const char *antenna)
{
    return set_port(board(channel), tx_side(channel), antenna, "Setting Tx Antenna to %s, status=%d");
}

int BladerfDevice::start_rx_stream(int channel, int max_samples)
{
    return start_stream(channel, max_samples, false);
}

int BladerfDevice::start_tx_stream(int channel, int max_samples)
{
    return start_stream(channel, max_samples, true);
}

// Sends nothing to the board: the result says only whether the channel is valid and the board
// open. The module stays enabled until close.
int BladerfDevice::stop_rx_stream(int channel)
{
    const int status = board(channel) ? 0 : -1;
    if (debug_enabled)
        qDebug("Rx stream stopped, status=%d", status);
    return status;
}

// Receives count samples into rx_buffer_ and converts them into the caller's buffer, which must
// have room for count. If it fails, the caller's buffer is left unchanged.
int BladerfDevice::read(int channel, sdrio_sample *buffer, int count)
{
    bladerf *device = board(channel);
    if (!device || count <= 0)
        return -1;
    std::lock_guard hold(rx_use_);
    // Two values per sample: the initial buffer of 16384 values takes 8192 samples, and a larger
    // block needs a stream start that declared it.
    if (2 * static_cast<size_t>(count) > rx_buffer_.size()) {
        qDebug("BladeRF read of %d samples is above the receive buffer of %d", count,
               static_cast<int>(rx_buffer_.size() / 2));
        return -1;
    }
    bladerf_metadata meta{};
    meta.flags = static_cast<uint32_t>(BLADERF_META_FLAG_RX_NOW);
    const int status =
        bladerf_sync_rx(device, rx_buffer_.data(), static_cast<unsigned>(count), &meta, kBladerfTimeoutMs);
    if (status != 0) {
        qDebug("Rx IQ Data receive failed, error=%s", bladerf_strerror(status));
        return status;
    }
    // An overrun is logged but does not fail the read; the whole block is still converted.
    if (meta.status & BLADERF_META_STATUS_OVERRUN)
        qDebug("Rx IQ Data receive overrun, actual=%d", static_cast<int>(meta.actual_count));
    // Sample k lies at 2k and 2k + 1, so sample 3 comes from values 6 and 7.
    for (int k = 0; k < count; ++k)
        buffer[k] = {bladerf_q11_to_sample(rx_buffer_[2 * k]),
                     bladerf_q11_to_sample(rx_buffer_[2 * k + 1])};
    if (debug_trace)
        qDebug("BladeRF read %d samples time:%lld", static_cast<int>(meta.actual_count),
               static_cast<long long>(meta.timestamp));
    return status;
}

// Converts under the lock, so the block stays intact in tx_buffer_ until the library call returns.
// A count of zero is accepted, unlike in read, and a block above the buffer is refused whole
// rather than split.
int BladerfDevice::write(int channel, sdrio_sample *buffer, int count)
{
    bladerf *device = board(channel);
    if (!device || count < 0)
        return -1;
    std::lock_guard hold(tx_use_);
    if (2 * static_cast<size_t>(count) > tx_buffer_.size()) {
        qDebug("BladeRF write of %d samples is above the transmit buffer of %d", count,
               static_cast<int>(tx_buffer_.size() / 2));
        return -1;
    }
    for (int k = 0; k < count; ++k) {
        // The conversion saturates, so samples beyond full scale are limited instead of wrapping
        // to the opposite sign.
        tx_buffer_[2 * k] = bladerf_sample_to_q11(buffer[k].i);
        tx_buffer_[2 * k + 1] = bladerf_sample_to_q11(buffer[k].q);
    }
    bladerf_metadata meta{};
    meta.flags = BLADERF_META_FLAG_TX_NOW;
    const int status =
        bladerf_sync_tx(device, tx_buffer_.data(), static_cast<unsigned>(count), &meta, kBladerfTimeoutMs);
    if (status != 0)
        qDebug("Tx IQ Data send failed, error=%s", bladerf_strerror(status));
    if (meta.status & 1)
        qDebug("Tx IQ Data send overrun, actual=%d", static_cast<int>(meta.actual_count));
    if (debug_trace)
        qDebug("BladeRF write %d samples time:%lld", static_cast<int>(meta.actual_count),
               static_cast<long long>(meta.timestamp));
    return status;
}
