/*
 * Receives from an SDRplay radio through the mir_sdr interface. Opening selects a device; the
 * setters then store each value in the channel's record and pass it to the hardware only while a
 * stream runs, except for AGC and antenna, which go out at once. Starting the stream hands the
 * stored values over and registers two callbacks with the record as their context. The sample
 * callback fills a ring in that record and read empties it, both under ring_lock, with
 * ring_changed waking the reader. Stopping and closing also wake it, so a waiting read can end.
 */
#include "radio/drivers/sdrplay.h"
#include "radio/sdrio_device.h"

#include "core/settings.h"
#include "platform/sdrplay/mir_sdr.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr int kChannels = kSdrplayChannels;
constexpr unsigned kMaxDevices = 4;
// The cause given to mir_sdr_Reinit: this one for a move to another band, the next for a new
// bandwidth.
constexpr int kReasonFrequency = 4;
constexpr int kReasonBandwidth = 8;
// The longest a read waits for the next samples before it reports a stall.
constexpr auto kStall = std::chrono::milliseconds(kSdrplayStallMs);

constexpr unsigned int kDeviceIndex = 0;

// The flag changes under ring_lock because read tests it under that lock before it waits. Without
// the lock a stop could fall between the test and the wait, and the reader would sleep through the
// notification until its deadline.
void set_streaming(SdrplayChannel &rec, bool on)
{
    {
        std::lock_guard hold(rec.ring_lock);
        rec.streaming = on;
    }
    rec.ring_changed.notify_all();
}

// Restarts the stream with the channel's own settings after a change of
// bandwidth or band.
int reinit(SdrplayChannel &rec, int reason)
{
    // The interface takes a pointer to a plain int and may write the reduction it settled on, so
    // the value goes through a local and back into the record.
    int gain_reduction = rec.gain_reduction;
    const int status = mir_sdr_Reinit(&gain_reduction, rec.fs_mhz, rec.rf_mhz, rec.bandwidth_khz, 0, 0, 0,
                                      &rec.system_gain_reduction, 0, &rec.samples_per_packet, reason);
    rec.gain_reduction = gain_reduction;
    return status;
}

}  // namespace

// Low rates run the hardware faster and let the interface decimate. The four exact rates up to
// 1536000 all run it at 3.072 MHz, for example 192000 * 16. Other rates below 1 MHz are multiplied
// by 4 (250000 gives 1 MHz), those below 2 MHz by 2 (1.8 MHz gives 3.6 MHz), and from 2 MHz up the
// hardware runs at the requested rate without decimation. The exact rates must be tested first, or
// 192000 would fall under the factor 4.
SdrplayRatePlan sdrplay_rate_plan(double rate)
{
    if (rate == 192000)
        return {1, 16, 1, 16 * rate};
    if (rate == 384000)
        return {1, 8, 1, 8 * rate};
    if (rate == 768000)
        return {1, 4, 1, 4 * rate};
    if (rate == 1536000)
        return {1, 2, 1, 2 * rate};
    if (rate < 1e6)
        return {1, 4, 1, 4 * rate};
    if (rate < 2e6)
        return {1, 2, 1, 2 * rate};
    return {0, 1, 0, rate};
}

// Picks the narrowest filter, in kHz, that holds the requested width in Hz: 200000 gives 200,
// 250000 gives 300 and 1.6 MHz gives 5000. Anything above 7 MHz gets 8000. The search takes the
// first match, so the steps must stay in ascending order.
int sdrplay_bandwidth_code(double bandwidth)
{
    struct Step {
        double up_to;
        int code;
    };
    static constexpr Step steps[] = {{200e3, 200}, {300e3, 300}, {600e3, 600}, {1.536e6, 1536},
                                     {5e6, 5000},  {6e6, 6000},  {7e6, 7000}};
    for (const Step &step : steps)
        if (bandwidth <= step.up_to)
            return step.code;
    return 8000;
}

// Takes the frequency in MHz. A lower edge belongs to its band: 14.2 is in band 1 (12 to 30),
// while exactly 30 is in band 2. Frequencies from 1000 up, and negative ones, give 7.
int sdrplay_band_index(double f)
{
    static constexpr double edges[] = {0, 12, 30, 60, 120, 250, 420, 1000};
    for (int band = 0; band < 7; ++band)
        if (f >= edges[band] && f < edges[band + 1])
            return band;
    return 7;
}

// Turns a gain of 0 to 100 into a reduction that runs the other way: 0 gives 102, 100 gives 0, and
// 33 gives 102 - 33 = 69 because 33.66 is truncated. Gains somewhat outside that range are clamped
// to its ends.
int sdrplay_gain_reduction(double gain)
{
    // The interface's reduction runs from 0 to 102 dB.
    return std::clamp(102 - static_cast<int>(gain * 102 / 100), 0, 102);
}

// The names stand in the order of the status codes, 0 to 13, so a new one must go in at its code's
// position. A negative or higher status gives "Fail".
const char *sdrplay_error_name(int status)
{
    static const char *const names[] = {"Success",      "Fail",         "InvalidParam",       "OutOfRange",
                                        "GainUpdateError", "RfUpdateError", "FsUpdateError",   "HwError",
                                        "AliasingError", "AlreadyInitialized", "NotEnabled",   "HwVerError",
                                        "OutOfMemError", "HwRemoved"};
    return status >= 0 && status < static_cast<int>(std::size(names)) ? names[status] : "Fail";
}

// The double remainder keeps the index within 0 to 4 even for a negative version, since % in C++
// keeps the sign of its left operand.
const char *sdrplay_hardware_name(int hw_version)
{
    static const char *const names[] = {"RSP1", "RSP1A", "RSP2", "RSPDuo", "RSPDx"};
    return names[((hw_version % 5) + 5) % 5];
}

// The channel is checked before the device is built because open uses it unchecked as an index
// into the records.
SdrioOpened open_sdrplay_device(int channel, const char *)
{
    if (channel < 0 || channel >= kChannels)
        return {-1, nullptr, {}};
    auto device = std::make_unique<SdrplayDevice>();
    std::string why;
    const int status = device->open(channel, &why);
    return sdrio_opened(status, std::move(device), why);
}

// Resets the channel's record, logs the devices found, notes the hardware's version and sample
// scale, and selects a device. On a failing call the text for the user goes into why and the
// interface's status is returned. selected_ is set only at the end, so until then the other
// operations find no record.
int SdrplayDevice::open(int channel, std::string *why)
{
    channel_ = channel;
    SdrplayChannel &rec = channels_[channel];
    set_streaming(rec, false);
    rec.gain_update_allowed = true;
    if (debug_trace)
        mir_sdr_DebugEnable(1);
    float version = 0;
    mir_sdr_ApiVersion(&version);
    qDebug("SdrPlay API version: %5.2f", static_cast<double>(version));
    MirSdrDevice devices[kMaxDevices] = {};
    unsigned int device_count = 0;
    int status = mir_sdr_GetDevices(devices, &device_count, kMaxDevices);
    if (status != MIR_SDR_OK) {
        qDebug("No SdrPlay devices found");
        qDebug("mir_sdr_GetDevices failed %s", sdrplay_error_name(status));
        *why = std::string("No SDRplay radio was found: ") + sdrplay_error_name(status);
        return status;
    }
    // The array holds kMaxDevices entries, so a larger reported count must not drive the loop past
    // its end.
    device_count = std::min(device_count, kMaxDevices);
    qDebug("Found: %d SdrPlay devices", static_cast<int>(device_count));
    for (unsigned int k = 0; k < device_count; ++k) {
        const MirSdrDevice &device = devices[k];
        qDebug("Serial Number:    %s", device.serial_number ? device.serial_number : "");
        qDebug("Device Number:    %s", device.device_number ? device.device_number : "");
        qDebug("Hardware Version: %d : %s", device.hw_version, sdrplay_hardware_name(device.hw_version));
        qDebug("Device Available: %d", device.available);
        rec.hw_version = device.hw_version;
        // Full scale depends on the hardware: a raw value of 2048 becomes 0.5 for versions 0 and 1
        // and 0.125 for later ones. read divides by this.
        rec.sample_scale = device.hw_version < 2 ? 4096.0f : 16384.0f;
        if (device.hw_version == 3) {
            rec.duo_tuner = 1;
            mir_sdr_rspDuo_TunerSel(1);
        }
    }
    status = mir_sdr_SetDeviceIdx(kDeviceIndex);
    if (status != MIR_SDR_OK) {
        qDebug("mir_sdr_SetDeviceIdx failed %s", sdrplay_error_name(status));
        *why = std::string("The SDRplay radio did not open: ") + sdrplay_error_name(status);
    } else if (kDeviceIndex < device_count) {
        selected_ = true;
    }
    if (debug_enabled)
        qDebug("SdrPlay Open (%d), status=%d", channel, status);
    return status;
}

// Answers -1 when no device is selected, so a second close releases nothing. The order matters:
// the stream is stopped while selected_ is still true, because stop_rx_stream finds its record
// through it, and the device is released after that. A failed release is logged, and close still
// answers 0.
int SdrplayDevice::close()
{
    SdrplayChannel *rec = record(channel_);
    if (!rec)
        return -1;
    // The interface's callbacks write into this device's records: a stream
    // still running is ended before they go.
    const auto streaming = [](const SdrplayChannel &each) { return each.streaming.load(); };
    if (std::any_of(std::begin(channels_), std::end(channels_), streaming))
        stop_rx_stream(channel_);
    const int status = mir_sdr_ReleaseDeviceIdx();
    if (status != MIR_SDR_OK)
        qDebug("mir_sdr_ReleaseDeviceIdx failed %s", sdrplay_error_name(status));
    for (SdrplayChannel &each : channels_)
        set_streaming(each, false);
    selected_ = false;
    if (debug_enabled)
        qDebug("SdrPlay Close (%d), status=%d", channel_, 0);
    return 0;
}

// A device that was closed already, or whose open failed, has selected_ false and is not released
// here.
SdrplayDevice::~SdrplayDevice()
{
    if (selected_)
        close();
}

bool SdrplayDevice::serves(int channel) const
{
    return channel >= 0 && channel < kChannels;
}

// The gate for the channel operations: null for a channel out of range, before a device is
// selected and after close. Callers must test the result before using it.
SdrplayChannel *SdrplayDevice::record(int channel)
{
    return serves(channel) && selected_ ? &channels_[channel] : nullptr;
}

// The plan is stored even when no stream runs, since start_rx_stream reads it from the record. For
// 192000 it stores 3.072 MHz and a factor of 16. On a running stream the hardware rate is set
// first and the decimation only if that succeeded.
int SdrplayDevice::set_rx_sample_rate(int channel, double rate)
{
    SdrplayChannel *rec = record(channel);
    if (!rec)
        return -1;
    const SdrplayRatePlan plan = sdrplay_rate_plan(rate);
    rec->decimation_enable = plan.decimation_enable;
    rec->decimation_factor = plan.decimation_factor;
    rec->wideband = plan.wideband;
    rec->fs_mhz = plan.hardware_rate / 1e6;
    int status = MIR_SDR_OK;
    if (rec->streaming) {
        // This call takes the rate in Hz, while the record and the stream's start use MHz.
        status = mir_sdr_SetFs(plan.hardware_rate, 1, 0, 0);
        if (status != MIR_SDR_OK) {
            qDebug("Setting Rx sample rate to %6.4f failed %s", rec->fs_mhz, sdrplay_error_name(status));
        } else {
            status = mir_sdr_DecimateControl(plan.decimation_enable, plan.decimation_factor, plan.wideband);
            if (status != MIR_SDR_OK)
                qDebug("DecimateControl failed %s", sdrplay_error_name(status));
        }
    }
    if (debug_enabled)
        qDebug("Setting Rx (%d) sample rate: %6.4fMHz, status=%d", channel, rate / 1e6, status);
    return status;
}

int SdrplayDevice::set_rx_bandwidth(int channel, double bandwidth)
{
    SdrplayChannel *rec = record(channel);
    if (!rec)
        return -1;
    rec->bandwidth_khz = sdrplay_bandwidth_code(bandwidth);
    int status = MIR_SDR_OK;
    if (rec->streaming) {
        status = reinit(*rec, kReasonBandwidth);
        if (status != MIR_SDR_OK)
            qDebug("Setting Rx (%d) bandwidth failed %s", channel, sdrplay_error_name(status));
    }
    if (debug_enabled)
        qDebug("Setting Rx (%d) bandwidth: %6.2f Hz, status=%d", channel, bandwidth, status);
    return status;
}

// Within a band a running stream is simply retuned; crossing an edge restarts it. From 14.2 to 21
// MHz both are in band 1 and SetRf is enough, while 21 to 50 MHz goes from band 1 to band 2 and
// needs reinit. Without a stream the frequency is only stored.
int SdrplayDevice::set_rx_frequency(int channel, double frequency)
{
    SdrplayChannel *rec = record(channel);
    if (!rec)
        return -1;
    rec->rf_mhz = frequency / 1e6;
    const int band = sdrplay_band_index(rec->rf_mhz);
    int status = MIR_SDR_OK;
    if (rec->streaming) {
        if (band == rec->current_band) {
            // Takes Hz, unlike reinit, which uses the MHz value stored above.
            status = mir_sdr_SetRf(frequency, 1, 0);
        } else {
            rec->current_band = band;
            status = reinit(*rec, kReasonFrequency);
        }
        if (status != MIR_SDR_OK)
            qDebug("Setting Rx (%d) frequency failed %s", channel, sdrplay_error_name(status));
    }
    if (debug_enabled)
        qDebug("Setting Rx (%d) frequency to %6.4f MHz, status=%d", channel, rec->rf_mhz, status);
    return status;
}

int SdrplayDevice::set_rx_gain(int channel, double gain)
{
    SdrplayChannel *rec = record(channel);
    if (!rec)
        return -1;
    rec->gain_reduction = sdrplay_gain_reduction(gain);
    int status = MIR_SDR_OK;
    if (rec->streaming) {
        if (!rec->gain_update_allowed) {
            qDebug("Gain change is being deferred");
            return 0;
        }
        status = mir_sdr_SetGr(rec->gain_reduction, 1, 0);
        if (status != MIR_SDR_OK)
            qDebug("Setting Rx (%d) gain failed %s", channel, sdrplay_error_name(status));
    }
    if (debug_enabled)
        qDebug("Setting Rx (%d) Gain: %ddB, status=%d", channel, rec->gain_reduction.load(), status);
    return status;
}

// Goes to the interface whether or not a stream runs, and nothing is kept in the record. Any
// nonzero agc is passed on as 1.
int SdrplayDevice::set_rx_agc(int channel, int agc)
{
    if (!record(channel))
        return -1;
    const int status = mir_sdr_AgcControl(agc ? 1 : 0, -30, 0, 0, 0, 0, 1);
    if (status != MIR_SDR_OK)
        qDebug("mir_sdr_AgcControl failed %s", sdrplay_error_name(status));
    if (debug_enabled)
        qDebug("Setting Rx (%d) AGC to %d, status=%d", channel, agc, status);
    return status;
}

int SdrplayDevice::set_rx_antenna(int channel, const char *antenna)
{
    SdrplayChannel *rec = record(channel);
    if (!rec)
        return -1;
    int status = MIR_SDR_OK;
    // Lower versions get no antenna call and answer success. On the others only the exact name
    // "RX-A" selects the first port; any other name, or null, selects the second.
    if (rec->hw_version >= 2) {
        const bool port_a = antenna && std::strcmp(antenna, "RX-A") == 0;
        status = mir_sdr_RSPII_AntennaControl(port_a ? 5 : 6);
        if (status != MIR_SDR_OK)
            qDebug("mir_sdr_RSPII_AntennaControl failed %s", sdrplay_error_name(status));
    }
    if (debug_enabled)
        qDebug("Setting Rx (%d) Antenna to %s, status=%d", channel, antenna ? antenna : "", status);
    return status;
}

// Starts the interface with the settings stored so far. The record is the callbacks' context, so
// it must outlive the stream. The returned status is that of StreamInit alone: a failing
// decimation or DC call is logged and the stream still counts as started.
int SdrplayDevice::start_rx_stream(int channel, int max_samples)
{
    SdrplayChannel *rec = record(channel);
    if (!rec)
        return 0;
    rec->max_block = max_samples;
    rec->hw_removed = false;
    int gain_reduction = rec->gain_reduction;
    int status = mir_sdr_StreamInit(&gain_reduction, rec->fs_mhz, rec->rf_mhz, rec->bandwidth_khz, 0, 0,
                                    &rec->system_gain_reduction, 0, &rec->samples_per_packet, sdrplay_rx_callback,
                                    gain_change_callback, rec);
    rec->gain_reduction = gain_reduction;
    // Later tuning compares against this band. Frequencies set before the start did not update it,
    // so it is taken from the frequency the stream starts on.
    rec->current_band = sdrplay_band_index(rec->rf_mhz);
    if (status != MIR_SDR_OK) {
        qDebug("mir_sdr_StreamInit failed %s", sdrplay_error_name(status));
    } else {
        const int decimation = mir_sdr_DecimateControl(rec->decimation_enable, rec->decimation_factor, rec->wideband);
        if (decimation != MIR_SDR_OK)
            qDebug("mir_sdr_DecimateInit failed %s", sdrplay_error_name(decimation));
        const int dc = mir_sdr_SetDcMode(1, 1);
        if (dc != MIR_SDR_OK)
            qDebug("mir_sdr_SetDcMode failed %s", sdrplay_error_name(dc));
        // Set last, so a read or a setter treats the stream as running only once it has been
        // initialised and its decimation requested.
        set_streaming(*rec, true);
    }
    if (debug_enabled)
        qDebug("Starting Rx stream (%d), status=%d", channel, status);
    return status;
}

int SdrplayDevice::stop_rx_stream(int channel)
{
    SdrplayChannel *rec = record(channel);
    if (!rec)
        return -1;
    // The interface runs no callback once this returns.
    const int status = mir_sdr_StreamUninit();
    if (status != MIR_SDR_OK)
        qDebug("mir_sdr_Uninit failed %s", sdrplay_error_name(status));
    // Cleared even when the interface reports a failure, so a read waiting for samples wakes and
    // returns.
    set_streaming(*rec, false);
    if (debug_enabled)
        qDebug("Rx stream stopped, (%d) status=%d", channel, status);
    return status;
}

void sdrplay_rx_callback(short *i_values, short *q_values, unsigned int first_sample, int gain_changed,
                         int rf_changed, int fs_changed, unsigned int sample_count, unsigned int reset,
                         unsigned int hw_removed, void *context)
{
    auto *rec = static_cast<SdrplayChannel *>(context);
    if (!rec)
        return;
    if (gain_changed || rf_changed || fs_changed) {
        rec->gain_update_allowed = true;
        if (debug_enabled)
            qDebug("sdrplay_rx_callback first:%d GrChanged:%d rfChanged:%d rsChanged:%d HwRemoved:%d samples:%d",
                   static_cast<int>(first_sample), gain_changed, rf_changed, fs_changed, static_cast<int>(hw_removed),
                   static_cast<int>(sample_count));
    }
    {
        std::lock_guard hold(rec->ring_lock);
        // A reset empties the ring before this packet is stored, so samples from before and after
        // it are not joined.
        if (reset) {
            rec->ring_count = 0;
            rec->ring_write = 0;
            rec->ring_read = 0;
        }
        // Set under the lock and before the notification, so a waiting read sees the removal when
        // it wakes.
        if (hw_removed)
            rec->hw_removed = true;
        // When the ring is full the rest of the packet is dropped and the older samples stay. The
        // callback never waits for the reader.
        for (unsigned int k = 0; k < sample_count && rec->ring_count < kSdrplayRingEntries; ++k) {
            rec->ring[rec->ring_write] = {i_values[k], q_values[k]};
            rec->ring_write = (rec->ring_write + 1) % kSdrplayRingEntries;
            ++rec->ring_count;
        }
    }
    rec->ring_changed.notify_all();
}

// Records the reduction the interface reports, replacing the requested one. The next reinit or
// stream start then begins from this value.
void gain_change_callback(unsigned int gain_reduction, unsigned int lna_gain_reduction, void *context)
{
    auto *rec = static_cast<SdrplayChannel *>(context);
    if (!rec)
        return;
    if (debug_trace)
        qDebug("gain_change_callback: rx_gain:%d lna_gain:%d", static_cast<int>(gain_reduction),
               static_cast<int>(lna_gain_reduction));
    rec->gain_reduction = static_cast<int>(gain_reduction);
    rec->lna_gain_reduction = static_cast<int>(lna_gain_reduction);
}

// Blocks until count samples are delivered, the stream stops, the device is removed or no samples
// come for the stall time. The last two answer -1. A stop answers 0, even if it left part of the
// buffer unfilled, and so does a read with no stream running. Samples delivered before a failure
// stay in the buffer.
int SdrplayDevice::read(int channel, sdrio_sample *buffer, int count)
{
    SdrplayChannel *rec = record(channel);
    if (!rec || count < 0)
        return -1;
    int delivered = 0;
    int status = 0;
    {
        std::unique_lock lock(rec->ring_lock);
        auto deadline = std::chrono::steady_clock::now() + kStall;
        while (rec->streaming && delivered < count) {
            // Tested before the ring is emptied, so a removal ends the read even if samples are
            // still waiting.
            if (rec->hw_removed) {
                qDebug("SdrPlay (%d) read: the device was removed", channel);
                status = -1;
                break;
            }
            if (rec->ring_count == 0) {
                // The conditions are tested again after a timeout because samples, a stop or a
                // removal may have arrived just as the deadline passed. Only a still empty ring on
                // a running stream counts as a stall; otherwise the loop goes round and handles
                // what changed.
                if (rec->ring_changed.wait_until(lock, deadline) == std::cv_status::timeout
                    && rec->ring_count == 0 && rec->streaming && !rec->hw_removed) {
                    qDebug("SdrPlay (%d) read: no samples from the device for %d ms", channel, kSdrplayStallMs);
                    status = -1;
                    break;
                }
                continue;
            }
            for (; rec->ring_count > 0 && delivered < count; ++delivered) {
                const SdrplayEntry entry = rec->ring[rec->ring_read];
                buffer[delivered] = {entry.i / rec->sample_scale, entry.q / rec->sample_scale};
                rec->ring_read = (rec->ring_read + 1) % kSdrplayRingEntries;
                --rec->ring_count;
            }
            // The stall time starts again after each batch, so it limits the gap between
            // deliveries and not the length of the whole read. A large count may take far longer.
            deadline = std::chrono::steady_clock::now() + kStall;
        }
    }
    if (debug_trace)
        qDebug("SdrPlay (%d) read, status=%d actual=%d", channel, status, delivered);
    return status;
}
