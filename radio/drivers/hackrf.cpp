/*
 * Drives a HackRF through libhackrf behind the sdrio device interface. The library's callbacks and
 * the SDR's read and write meet in two rings of 8-bit I/Q pairs, each with its own lock, condition
 * variable and streaming flag. Receive runs the device at four times the requested rate:
 * rx_transfer fills the ring, and read drains it, converts to doubles and resamples down through
 * WDSP. Transmit is not resampled: write queues bytes that tx_transfer hands to the device. The
 * receive rate must be set before start_rx_stream, which builds the resampler from it. Setters
 * return the library's status, or -1 once the handle is gone.
 */
#include "radio/drivers/hackrf.h"

#include "core/settings.h"
#include "wdsp/wdsp.h"

#include <QDebug>

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// How long read and write wait without any movement in their ring before they give up with -1.
constexpr auto kStall = std::chrono::milliseconds(kHackrfStallMs);

const char *error_name(int status)
{
    return hackrf_error_name(static_cast<hackrf_error>(status));
}

// libhackrf takes unsigned gain steps: a split below zero asks for the least.
uint32_t gain_step(int value)
{
    return static_cast<uint32_t>(std::max(value, 0));
}

// libhackrf's callbacks carry the device that started the stream.
int rx_callback(hackrf_transfer *transfer)
{
    return static_cast<HackrfDevice *>(transfer->rx_ctx)->rx_transfer(transfer);
}

int tx_callback(hackrf_transfer *transfer)
{
    return static_cast<HackrfDevice *>(transfer->tx_ctx)->tx_transfer(transfer);
}

}  // namespace

// From 28 up the amplifier is switched on and 14 is taken off the LNA share to make room for it. A
// gain of 20 gives amp 0 and LNA 8; 40 gives amp 1 and LNA 16 - 14 = 2. Just at the switch the
// share goes negative: 28 gives 11 - 14 = -3, which gain_step later raises to 0. The VGA stays at
// 6 whatever the gain.
HackrfRxGain hackrf_rx_gain_split(double gain)
{
    HackrfRxGain split{};
    split.amp = gain >= 28 ? 1 : 0;
    split.lna = static_cast<int>(std::trunc(0.4 * gain)) - (split.amp ? 14 : 0);
    split.vga = 6;
    return split;
}

// The same scheme as for receive, with one variable stage: 20 gives amp 0 and 9, 47 gives amp 1
// and 22 - 14 = 8. At 28 the result is 13 - 14 = -1, so callers must pass it through gain_step.
HackrfTxGain hackrf_tx_gain_split(double gain)
{
    HackrfTxGain split{};
    split.amp = gain >= 28 ? 1 : 0;
    split.txvga = static_cast<int>(std::trunc(0.47 * gain)) - (split.amp ? 14 : 0);
    return split;
}

// The factor is 1/128, so -128 becomes -1.0 and 127 becomes 0.9921875; the result never reaches
// +1.0.
double hackrf_byte_to_sample(int8_t value)
{
    return value * 0.0078125;
}

// Inverse of hackrf_byte_to_sample, cutting toward zero: 0.5 becomes 64 and -1.0 becomes -128.
// Full scale +1.0 would be 128, which does not fit, so it is clamped to 127, as is anything
// louder.
int8_t hackrf_sample_to_byte(float value)
{
    // A NaN passes through clamp unchanged, and converting it to an integer is undefined, so it is
    // sent as silence.
    if (std::isnan(value))
        return 0;
    return static_cast<int8_t>(std::clamp(std::trunc(value * 128.0f), -128.0f, 127.0f));
}

// Every successful hackrf_init is paired with one hackrf_exit: here when the open fails, otherwise
// in HackrfDevice::close. The index and the string argument are ignored; hackrf_open takes the
// first device it finds.
SdrioOpened open_hackrf_device(int, const char *)
{
    int status = hackrf_init();
    if (status != HACKRF_SUCCESS) {
        qDebug("Could not initialze HackRF library, status=%d", status);
        return {status, nullptr, std::string("The HackRF library did not start: ") + error_name(status)};
    }
    qDebug("HackRF Library version: %s", hackrf_library_version());
    qDebug("HackRF Library release: %s", hackrf_library_release());
    hackrf_device *opened = nullptr;
    status = hackrf_open(&opened);
    std::unique_ptr<HackrfDevice> device;
    std::string why;
    if (status != HACKRF_SUCCESS) {
        qDebug("hackrf_open failed, status=%s", error_name(status));
        why = std::string("The HackRF did not open: ") + error_name(status);
        hackrf_exit();  // nothing stays open after a failed open
    } else {
        device = std::make_unique<HackrfDevice>(opened);
        // Its result is ignored: a board that will not report its identity is still opened.
        device->print_info();
    }
    if (debug_enabled)
        qDebug("HackRF Open status=%d", status);
    return sdrio_opened(status, std::move(device), why);
}

// Stops at the first query that fails and returns -1; the values are only logged.
int HackrfDevice::print_info()
{
    hackrf_device *device = device_.load();
    if (!device)
        return -1;
    uint8_t board_id = 0;
    int status = hackrf_board_id_read(device, &board_id);
    if (status != HACKRF_SUCCESS) {
        qDebug("Could not read HackRF board ID status=%s", error_name(status));
        return -1;
    }
    qDebug("HackRF Board ID: %d", board_id);
    char version[64] = {};
    // One byte less than the array is offered, which leaves room for the terminating zero.
    status = hackrf_version_string_read(device, version, sizeof version - 1);
    if (status != HACKRF_SUCCESS) {
        qDebug("Could not read HackRF version status=%s", error_name(status));
        return -1;
    }
    qDebug("HackRF version: %s", version);
    read_partid_serialno_t ids{};
    status = hackrf_board_partid_serialno_read(device, &ids);
    if (status != HACKRF_SUCCESS) {
        qDebug("Could not read HackRF Part ID Serial status=%s", error_name(status));
        return -1;
    }
    qDebug("HackRF PartID: %x%x", ids.part_id[0], ids.part_id[1]);
    qDebug("HackRF SerialNo: %x%x%x%x", ids.serial_no[0], ids.serial_no[1], ids.serial_no[2],
           ids.serial_no[3]);
    uint16_t usb_api = 0;
    status = hackrf_usb_api_version_read(device, &usb_api);
    if (status != HACKRF_SUCCESS) {
        qDebug("Could not read USB API version status=%s", error_name(status));
        return -1;
    }
    qDebug("HackRF USB API version: %d", usb_api);
    return 0;
}

// The exchange lets just one caller obtain the handle, so hackrf_close and hackrf_exit run once
// per open; a second close returns -1. The flags are cleared even then, which wakes a read or
// write still waiting on its ring. The resampler is left alone, because a read may still be using
// it.
int HackrfDevice::close()
{
    hackrf_device *device = device_.exchange(nullptr);
    int status = -1;
    if (device) {
        status = hackrf_close(device);
        if (status != HACKRF_SUCCESS)
            qDebug("hackrf_close failed, status=%s", error_name(status));
        hackrf_exit();
    }
    set_streaming(rx_ring_, rx_streaming_, false);
    set_streaming(tx_ring_, tx_streaming_, false);
    if (debug_enabled)
        qDebug("HackRF Close status=%d", status);
    return status;
}

// Taking read_lock_ before freeing makes sure that a read which was inside the resampler has left
// it.
HackrfDevice::~HackrfDevice()
{
    if (device_.load())
        close();
    std::lock_guard hold(read_lock_);
    free_resampler();
}

// Marks the ring full of zeros. With read and write both at 0 the indexes look the same for a full
// and an empty ring; count is what tells them apart.
void HackrfDevice::ByteRing::fill_with_silence()
{
    std::lock_guard hold(lock);
    std::fill(&pairs[0][0], &pairs[0][0] + 2 * kHackrfRingPairs, int8_t{0});
    count = kHackrfRingPairs;
    write = read = 0;
}

// The flag changes under the ring's lock because waiters test it under that lock before they
// sleep. Set without it, the change could fall between a waiter's test and its wait, and the
// notification would be missed until the stall timeout.
void HackrfDevice::set_streaming(ByteRing &ring, std::atomic<bool> &flag, bool on)
{
    {
        std::lock_guard hold(ring.lock);
        flag = on;
    }
    ring.changed.notify_all();
}

// The caller must hold read_lock_, since read uses the resampler and both buffers under it.
// Calling it with nothing allocated does no harm.
void HackrfDevice::free_resampler()
{
    if (resampler_)
        destroy_resampleV(resampler_);
    resampler_ = nullptr;
    resample_in_ = {};
    resample_out_ = {};
}

// The device is run at four times the requested rate, for example 192000 for 48000, and read
// brings it back down. Both rates are kept even if the library refuses, and the resampler takes
// them up only at the next start_rx_stream.
int HackrfDevice::set_rx_sample_rate(int, double rate)
{
    hackrf_device *device = device_.load();
    if (!device)
        return -1;
    requested_rate_ = static_cast<int>(rate);
    device_rate_ = static_cast<int>(4 * rate);
    const int status = hackrf_set_sample_rate(device, device_rate_);
    if (status != HACKRF_SUCCESS)
        qDebug("Setting Rx sample rate failed %s", error_name(status));
    if (debug_enabled)
        qDebug("Setting Rx sample rate: %6.2fHz, status=%d", static_cast<double>(requested_rate_), status);
    return status;
}

int HackrfDevice::set_rx_bandwidth(int, double bandwidth)
{
    hackrf_device *device = device_.load();
    if (!device)
        return -1;
    const int status = hackrf_set_baseband_filter_bandwidth(device, static_cast<uint32_t>(bandwidth));
    if (status != HACKRF_SUCCESS)
        qDebug("Setting Rx bandwidth failed %s", error_name(status));
    if (debug_enabled)
        qDebug("Setting Rx bandwidth: %6.2f Hz, status=%d", bandwidth, status);
    return status;
}

namespace {

// One tuner serves both directions; the whole 64-bit width reaches the library.
int tune(hackrf_device *device, double frequency, const char *failure_line)
{
    // A negative double cannot be converted to an unsigned type with a defined result, so it is
    // raised to zero first.
    const int status = hackrf_set_freq(device, static_cast<uint64_t>(std::max(frequency, 0.0)));
    if (status != HACKRF_SUCCESS)
        qDebug(failure_line, error_name(status));
    return status;
}

// The failure line is a format that must take the amp value as %d and then the error name as %s;
// tune's takes the error name alone.
int set_amp(hackrf_device *device, int amp, const char *failure_line)
{
    const int status = hackrf_set_amp_enable(device, static_cast<uint8_t>(amp));
    if (status != HACKRF_SUCCESS)
        qDebug(failure_line, amp, error_name(status));
    return status;
}

}  // namespace

// Whatever the name, the one antenna port is powered.
int HackrfDevice::enable_antenna(const char *antenna, const char *line)
{
    hackrf_device *device = device_.load();
    if (!device)
        return -1;
    // The name is used only for the log line, whose format must take a %s and then a %d; a null
    // name prints as empty text.
    const int status = hackrf_set_antenna_enable(device, 1);
    if (status != HACKRF_SUCCESS)
        qDebug("hackrf_set_antenna_enable failed, status=%s", error_name(status));
    if (debug_enabled)
        qDebug(line, antenna ? antenna : "", status);
    return status;
}

// Without a handle the log-only setters still report, with -1.
int HackrfDevice::log_only() const
{
    return device_.load() ? 0 : -1;
}

int HackrfDevice::set_rx_frequency(int, double frequency)
{
    hackrf_device *device = device_.load();
    if (!device)
        return -1;
    const int status = tune(device, frequency, "Setting Rx frequency failed %s");
    if (debug_enabled)
        qDebug("Setting Rx frequency to %6.4f MHz, status=%d", frequency / 1000000.0, status);
    return status;
}

int HackrfDevice::set_tx_frequency(int, double frequency)
{
    hackrf_device *device = device_.load();
    if (!device)
        return -1;
    const int status = tune(device, frequency, "Setting Tx frequency failed %s");
    if (debug_enabled)
        qDebug("Setting Tx frequency to %6.4f MHz, status=%d", frequency / 1000000.0, status);
    return status;
}

// The three stages are set one after the other, and a failure in one does not keep the next from
// being tried. The status returned is that of the VGA call; amp and LNA failures are only logged.
int HackrfDevice::set_rx_gain(int, double gain)
{
    hackrf_device *device = device_.load();
    if (!device)
        return -1;
    const HackrfRxGain split = hackrf_rx_gain_split(gain);
    set_amp(device, split.amp, "Setting Rx (Preamp:%d) failed %s");
    const uint32_t lna = gain_step(split.lna);
    int status = hackrf_set_lna_gain(device, lna);
    if (status != HACKRF_SUCCESS)
        qDebug("Setting Rx (LNA:%ddB) failed %s", static_cast<int>(lna), error_name(status));
    status = hackrf_set_vga_gain(device, gain_step(split.vga));
    if (status != HACKRF_SUCCESS)
        qDebug("Setting Rx (VGA:%ddB) failed %s", split.vga, error_name(status));
    if (debug_enabled)
        qDebug("Setting Rx Gain (Preamp:%d LNA:%ddB VGA:%ddB) status=%d", split.amp, static_cast<int>(lna),
               split.vga, status);
    return status;
}

// Returns the status of the TX VGA call; an amp failure is only logged.
int HackrfDevice::set_tx_gain(int, double gain)
{
    hackrf_device *device = device_.load();
    if (!device)
        return -1;
    const HackrfTxGain split = hackrf_tx_gain_split(gain);
    set_amp(device, split.amp, "Setting Tx (Amp:%d) failed %s");
    const uint32_t txvga = gain_step(split.txvga);
    const int status = hackrf_set_txvga_gain(device, txvga);
    if (status != HACKRF_SUCCESS)
        qDebug("Setting Tx (VGA:%ddB) failed %s", static_cast<int>(txvga), error_name(status));
    if (debug_enabled)
        qDebug("Setting Tx Gain (Amp:%d VGA:%ddB) status=%d", split.amp, static_cast<int>(txvga), status);
    return status;
}

// Nothing is sent to the device; gain stays as set_rx_gain left it.
int HackrfDevice::set_rx_agc(int, int agc)
{
    const int status = log_only();
    if (debug_enabled)
        qDebug("Setting Rx AGC to %d, status=%d", agc, status);
    return status;
}

int HackrfDevice::set_tx_bandwidth(int, double bandwidth)
{
    const int status = log_only();
    if (debug_enabled)
        qDebug("Setting Tx bandwidth: %6.2f Hz, status=%d", bandwidth, status);
    return status;
}

// The rate does not reach the device. Samples from write leave one for one at the device's own
// rate, which set_rx_sample_rate sets.
int HackrfDevice::set_tx_sample_rate(int, double rate)
{
    const int status = log_only();
    if (debug_enabled)
        qDebug("Setting Tx sample rate: %6.2fHz, status=%d", rate, status);
    return status;
}

int HackrfDevice::set_rx_antenna(int, const char *antenna)
{
    return enable_antenna(antenna, "Setting Rx Antenna to %s, status=%d");
}

int HackrfDevice::set_tx_antenna(int, const char *antenna)
{
    return enable_antenna(antenna, "Setting Tx Antenna to %s, status=%d");
}

// Builds the resampler and its buffers, then starts the device, and raises the streaming flag
// last, so read gives silence until everything is in place. Unlike the setters it returns 0
// without a handle. A block size out of range leaves the resampler null and the result -1.
int HackrfDevice::start_rx_stream(int, int max_samples)
{
    hackrf_device *device = device_.load();
    if (!device)
        return 0;
    int status = -1;
    {
        std::lock_guard hold(read_lock_);
        free_resampler();
        if (max_samples > 0 && max_samples <= kSdrioMaxSamples) {
            max_block_ = max_samples;
            // Doubles for four input pairs per output sample: a block of 1024 needs 8192 in and
            // 2048 out. read relies on max_block_ to stay inside these sizes.
            resample_in_.assign(2 * 4 * static_cast<size_t>(max_samples), 0.0);
            resample_out_.assign(2 * static_cast<size_t>(max_samples), 0.0);
            resampler_ = create_resampleV(device_rate_, requested_rate_);
        }
        if (!resampler_) {
            qDebug("HackRF Rx stream: no resampler_ from %d Hz to %d Hz for %d samples", device_rate_,
                   requested_rate_, max_samples);
            free_resampler();
        }
    }
    if (resampler_) {
        status = hackrf_start_rx(device, rx_callback, this);
        if (status == HACKRF_SUCCESS) {
            set_streaming(rx_ring_, rx_streaming_, true);
        } else {
            qDebug("hackrf_start_rx failed %s", error_name(status));
            // Without a running stream the resampler has no use, so it is released again under the
            // lock.
            std::lock_guard hold(read_lock_);
            free_resampler();
        }
    }
    if (debug_enabled)
        qDebug("Starting Rx stream, status=%d", status);
    return status;
}

int HackrfDevice::stop_rx_stream(int)
{
    hackrf_device *device = device_.load();
    // Wake a read that waits for pairs before the resampler_ goes.
    set_streaming(rx_ring_, rx_streaming_, false);
    int status = -1;
    if (device) {
        status = hackrf_stop_rx(device);
        if (status != HACKRF_SUCCESS)
            qDebug("hackrf_stop_rx failed %s", error_name(status));
        // read holds this lock for its whole length, so the resampler is freed only after a read
        // in progress has returned. The flag has to be cleared first, or this could wait as long
        // as that read waits for samples.
        std::lock_guard hold(read_lock_);
        free_resampler();
    }
    if (debug_enabled)
        qDebug("Rx stream stopped, status=%d", status);
    return status;
}

int HackrfDevice::start_tx_stream(int, int)
{
    hackrf_device *device = device_.load();
    if (!device)
        return 0;
    // Must come before hackrf_start_tx, whose callbacks may begin at once: the first transfers
    // then carry zeros, and write has to wait until the device has taken some of them.
    tx_ring_.fill_with_silence();
    const int status = hackrf_start_tx(device, tx_callback, this);
    if (status == HACKRF_SUCCESS)
        set_streaming(tx_ring_, tx_streaming_, true);
    else
        qDebug("hackrf_start_tx failed %s", error_name(status));
    if (debug_enabled)
        qDebug("Starting Tx stream, status=%d", status);
    return status;
}

// Called from libhackrf's transfer thread, so it never waits for a reader. When the ring is full,
// the pairs that do not fit are dropped and the older ones kept.
int HackrfDevice::rx_transfer(hackrf_transfer *transfer)
{
    if (debug_trace)
        qDebug("buffer_length:%d valid_length:%d", transfer->buffer_length, transfer->valid_length);
    // The shorter of the two lengths bounds the access and a negative one counts as zero. An odd
    // last byte is ignored: 7 bytes give 3 pairs.
    const int pairs = std::clamp(std::min(transfer->valid_length, transfer->buffer_length), 0, INT32_MAX) / 2;
    const auto *bytes = reinterpret_cast<const int8_t *>(transfer->buffer);
    {
        std::lock_guard hold(rx_ring_.lock);
        for (int k = 0; k < pairs && rx_ring_.count < kHackrfRingPairs; ++k) {
            rx_ring_.pairs[rx_ring_.write][0] = bytes[2 * k];
            rx_ring_.pairs[rx_ring_.write][1] = bytes[2 * k + 1];
            rx_ring_.write = (rx_ring_.write + 1) % kHackrfRingPairs;
            ++rx_ring_.count;
        }
    }
    rx_ring_.changed.notify_all();
    // Zero tells libhackrf to go on streaming; any other value would end it.
    return 0;
}

// Takes what the ring has without waiting for more. With 10 bytes wanted and 3 pairs queued, 6
// bytes come from the ring and the last 4 are zeroed.
int HackrfDevice::tx_transfer(hackrf_transfer *transfer)
{
    if (debug_trace)
        qDebug("buffer_length:%d valid_length:%d", transfer->buffer_length, transfer->valid_length);
    const int bytes_wanted = std::clamp(std::min(transfer->valid_length, transfer->buffer_length), 0, INT32_MAX);
    auto *bytes = reinterpret_cast<int8_t *>(transfer->buffer);
    int pairs = 0;
    {
        std::lock_guard hold(tx_ring_.lock);
        for (; pairs < bytes_wanted / 2 && tx_ring_.count > 0; ++pairs) {
            bytes[2 * pairs] = tx_ring_.pairs[tx_ring_.read][0];
            bytes[2 * pairs + 1] = tx_ring_.pairs[tx_ring_.read][1];
            tx_ring_.read = (tx_ring_.read + 1) % kHackrfRingPairs;
            --tx_ring_.count;
        }
    }
    tx_ring_.changed.notify_all();
    // An underrun sends silence, never what the transfer held before.
    std::fill(bytes + 2 * pairs, bytes + bytes_wanted, int8_t{0});
    return 0;
}

// Returns a status, not a sample count: 0 with the block filled from the stream or with silence,
// -1 when closed, stalled or asked for too much. read_lock_ is held throughout, which keeps the
// resampler and its buffers alive.
int HackrfDevice::read(int, sdrio_sample *buffer, int count)
{
    if (!device_.load())
        return -1;
    std::lock_guard hold(read_lock_);
    // A stopped stream has nothing to give: the block is silence, never the
    // samples a buffer held before.
    const auto silence = [&] {
        if (count > 0)
            std::fill(buffer, buffer + count, sdrio_sample{});
        return 0;
    };
    if (!rx_streaming_ || !resampler_)
        return silence();
    // A larger count would run past the buffers sized in start_rx_stream.
    if (count < 0 || count > max_block_) {
        qDebug("HackRF read of %d samples is outside the stream's block of %d", count, max_block_);
        return -1;
    }
    // Four device pairs make one output sample, so a count of 1024 collects 4096 pairs.
    const int wanted = 4 * count;
    int collected = 0;
    int status = 0;
    {
        std::unique_lock lock(rx_ring_.lock);
        auto deadline = std::chrono::steady_clock::now() + kStall;
        while (rx_streaming_ && collected < wanted) {
            if (rx_ring_.count == 0) {
                // A timeout alone is not a stall: pairs may have arrived, or the stream stopped,
                // just as the deadline passed. Both are checked again under the lock, and early or
                // spurious wake-ups go round again with the same deadline.
                if (rx_ring_.changed.wait_until(lock, deadline) == std::cv_status::timeout && rx_ring_.count == 0
                    && rx_streaming_) {
                    qDebug("HackRF read: no samples from the device for %d ms", kHackrfStallMs);
                    status = -1;
                    break;
                }
                continue;
            }
            for (; rx_ring_.count > 0 && collected < wanted; ++collected) {
                // The DSP engine's pairs are (Q, I).
                resample_in_[2 * collected] = hackrf_byte_to_sample(rx_ring_.pairs[rx_ring_.read][1]);
                resample_in_[2 * collected + 1] = hackrf_byte_to_sample(rx_ring_.pairs[rx_ring_.read][0]);
                rx_ring_.read = (rx_ring_.read + 1) % kHackrfRingPairs;
                --rx_ring_.count;
            }
            // Progress renews the deadline, so the limit applies to each gap between arrivals, not
            // to the whole read.
            deadline = std::chrono::steady_clock::now() + kStall;
        }
    }
    // A stop in the middle of the read leaves it short: the pairs beyond
    // those collected are an older read's, so none of it is resampled.
    if (status == 0 && collected < wanted)
        return silence();
    if (status == 0) {
        int produced = 0;
        xresampleV(resample_in_.data(), resample_out_.data(), wanted, &produced, resampler_);
        // The count reported by the resampler is limited to the caller's buffer; the loop then
        // swaps the (Q, I) pairs back to the caller's order.
        produced = std::clamp(produced, 0, count);
        for (int k = 0; k < produced; ++k)
            buffer[k] = {static_cast<float>(resample_out_[2 * k + 1]), static_cast<float>(resample_out_[2 * k])};
    }
    if (debug_trace)
        qDebug("HackRF read, status=%d actual=%d", status, collected);
    return status;
}

// A full ring makes the caller wait, which paces it to the device. Outside a running stream, or
// when it stops partway, the samples not yet queued are dropped and the status is still 0. Only a
// missing handle or a stall gives -1.
int HackrfDevice::write(int, sdrio_sample *buffer, int count)
{
    if (!device_.load())
        return -1;
    int queued = 0;
    int status = 0;
    {
        std::unique_lock lock(tx_ring_.lock);
        auto deadline = std::chrono::steady_clock::now() + kStall;
        while (tx_streaming_ && queued < count) {
            if (tx_ring_.count == kHackrfRingPairs) {
                // As in read, a timeout counts as a stall only if the ring is still full and the
                // stream still on. Pairs queued before a stall stay in the ring.
                if (tx_ring_.changed.wait_until(lock, deadline) == std::cv_status::timeout
                    && tx_ring_.count == kHackrfRingPairs && tx_streaming_) {
                    qDebug("HackRF write: the device took no samples for %d ms", kHackrfStallMs);
                    status = -1;
                    break;
                }
                continue;
            }
            for (; tx_ring_.count < kHackrfRingPairs && queued < count; ++queued) {
                tx_ring_.pairs[tx_ring_.write][0] = hackrf_sample_to_byte(buffer[queued].i);
                tx_ring_.pairs[tx_ring_.write][1] = hackrf_sample_to_byte(buffer[queued].q);
                tx_ring_.write = (tx_ring_.write + 1) % kHackrfRingPairs;
                ++tx_ring_.count;
            }
            // Room was found, so the next wait gets the full time again.
            deadline = std::chrono::steady_clock::now() + kStall;
        }
    }
    if (debug_trace)
        qDebug("HackRF write, status=%d actual=%d", status, queued);
    return status;
}
