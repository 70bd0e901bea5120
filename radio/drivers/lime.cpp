/*
 * Drives one channel of a LimeSDR board through LimeSuite, for receive and transmit. Opening takes
 * the first listed board, builds a device around it and initialises it. After that the setters
 * tune and configure the channel, and the streams carry blocks of float samples. The requested
 * receive rate fixes a decimation factor that the next receive start uses to size its buffer and
 * that reads use to thin the board's samples, so the rate has to be set before the stream starts.
 * Each direction has its own mutex, held during a block transfer and during teardown, so a stream
 * cannot be destroyed under a running read or write. Closing stops both streams before it releases
 * the board.
 */
#include "radio/drivers/lime.h"
#include "radio/sdrio_device.h"

#include "core/settings.h"

#include <lime/LMS7002M_parameters.h>
#include <lime/LimeSuite.h>

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int kChannels = 2;
// Receive rates below this run the board at this rate, and read() thins the result.
constexpr double kDecimatedBoardRate = 1536000.0;
// The LO is not tuned below this frequency; set_frequency() covers the range under it with the
// NCO.
constexpr double kNcoCrossover = 10e6;
// A decimation buffer beyond this many samples is refused rather than tried.
constexpr size_t kMaxDecimationSamples = size_t{1} << 26;

// The texts of each side's log lines; the state starts with no NCO chosen.
const LimeDevice::NcoSide kRxNco = {LMS_CH_RX, {}, 0, -1, "Setting Rx frequency to %9.5f MHz, status=%d",
                  "Setting Rx LO frequency to %9.5f Mhz, status=%d", "Setting Rx NCO[0] frequency:  %9.5f Mhz, status=%d",
                  "Getting Rx NCO[0] frequency:  %9.5f, status=%d", "Setting Rx NCO index: %d, status=%d",
                  "lime_set_rx_frequency: status=%d"};
const LimeDevice::NcoSide kTxNco = {LMS_CH_TX, {}, 0, -1, "Setting Tx frequency to %6.4f MHz, status=%d",
                  "Setting Tx LO frequency to %9.5f Mhz, status=%d", "Setting Tx NCO[0] frequency:  %9.5f, status=%d",
                  "Getting Tx NCO[0] frequency:  %9.5f, status=%d", "Setting Tx NCO index: %d, status=%d",
                  "lime_set_tx_frequency: status=%d"};

// The first failure of a sequence of steps, or 0.
int first_failure(std::initializer_list<int> statuses)
{
    // The caller's list is complete before this runs, so each step in it has already been carried
    // out and only the reported status is chosen here: {0, -1, 3} gives -1.
    for (int status : statuses)
        if (status != 0)
            return status;
    return 0;
}

// The line is used as the format string and must hold exactly one %d, for the status.
void log_config(const char *line, int status)
{
    if (debug_enabled)
        qDebug(line, status);
}

}  // namespace

// Tunes one direction. From 10 MHz up the LO does all the work and the NCO is switched off; below
// that the LO stays at 10 MHz and NCO entry 0 makes up the difference. A failed step does not stop
// the later ones, and the first failure in the order of the steps is returned.
int LimeDevice::set_frequency(NcoSide &side, double frequency)
{
    lms_device_t *device = board();
    int status = -1;
    if (!device) {
        log_config(side.result_line, status);
        return status;
    }
    if (frequency >= kNcoCrossover) {
        const int lo = LMS_SetLOFrequency(device, side.tx, 0, frequency);
        if (debug_enabled)
            qDebug(side.lo_line, frequency / 1e6, lo);
        if (lo != 0)
            qDebug("Error: %s", LMS_GetLastErrorMessage());
        status = lo;
        // The index remembers whether an NCO may be active, so retuning within the upper range
        // costs only the LO call. Without this step the offset left by an earlier low frequency
        // would still shift the signal.
        if (side.index != -1) {
            side.index = -1;
            const int select = LMS_SetNCOIndex(device, side.tx, channel_, -1, true);
            if (debug_enabled)
                qDebug(side.index_line, -1, select);
            status = first_failure({lo, select});
        }
    } else {
        const int lo = LMS_SetLOFrequency(device, side.tx, 0, kNcoCrossover);
        if (debug_enabled)
            qDebug(side.lo_10mhz_line, kNcoCrossover / 1e6, lo);
        if (lo != 0)
            qDebug("Error: %s", LMS_GetLastErrorMessage());
        // Recorded before the board is asked to select the entry, so even if that call fails the
        // next tuning above the crossover still switches the NCO off.
        side.index = 0;
        side.phase = 0;
        // The NCO takes the distance below the LO as a positive number: 7.1 MHz gives 10 - 7.1 =
        // 2.9 MHz. The call below writes the whole table, so the other entries go back with the
        // values they last had.
        side.table[0] = kNcoCrossover - frequency;
        const int set = LMS_SetNCOFrequency(device, side.tx, channel_, side.table, 0);
        if (debug_enabled)
            qDebug(side.nco_set_line, side.table[0] / 1e6, set);
        // Reads the table back over the requested values, so the side holds what the board reports
        // from here on.
        const int get = LMS_GetNCOFrequency(device, side.tx, channel_, side.table, &side.phase);
        if (debug_enabled)
            qDebug(side.nco_get_line, side.table[0] / 1e6, get);
        const int select = LMS_SetNCOIndex(device, side.tx, channel_, 0, false);
        if (debug_enabled)
            qDebug(side.index_line, 0, select);
        status = first_failure({lo, set, get, select});
    }
    log_config(side.result_line, status);
    return status;
}

// Loads the board's NCO table, phase and selected index into the side's state. It needs an open
// board, as it does not test for one, and the returned status covers the table read alone, not the
// index.
int LimeDevice::read_nco(NcoSide &side, const char *table_line, const char *index_line)
{
    lms_device_t *device = board();
    const int status = LMS_GetNCOFrequency(device, side.tx, channel_, side.table, &side.phase);
    side.index = LMS_GetNCOIndex(device, side.tx, channel_);
    if (debug_trace) {
        for (int k = 0; k < kLimeNcoEntries; ++k)
            qDebug(table_line, k, side.table[k] / 1e6);
        qDebug(index_line, side.index);
    }
    return status;
}

namespace {

// The value goes into the chip's register field unchanged. Without a board nothing is written and
// the status is -1, but the lines are still logged.
int write_gain_param(lms_device_t *device, const LMS7Parameter &param, uint16_t value, const char *value_line,
                     const char *result_line)
{
    const int status = device ? LMS_WriteParam(device, param, value) : -1;
    if (debug_enabled) {
        qDebug(value_line, static_cast<double>(value), status);
        qDebug(result_line, status);
    }
    return status;
}

// init() calls this even after one of its steps failed, so each query that gives no answer only
// loses its own lines.
void log_board(lms_device_t *device)
{
    qDebug("LimeSuite version: %s", LMS_GetLibraryVersion());
    if (const lms_dev_info_t *info = LMS_GetDeviceInfo(device)) {
        qDebug("Device Name: %s", info->deviceName);
        qDebug("Expansion Name: %s", info->expansionName);
        qDebug("Firmware Version: %s", info->firmwareVersion);
        qDebug("Hardware Version: %s", info->hardwareVersion);
        qDebug("Protocol Version: %s", info->protocolVersion);
        qDebug("Board Serial Number: %lld", static_cast<long long>(info->boardSerialNumber));
        qDebug("Gateway Version: %s", info->gatewareVersion);
        qDebug("Gateway Target Board: %s", info->gatewareTargetBoard);
    }
    lms_range_t range{};
    if (LMS_GetLOFrequencyRange(device, LMS_CH_RX, &range) == 0)
        qDebug("Rx LO Frequency Range min: %9.5f max: %9.5f step: %9.5f", range.min, range.max, range.step);
    if (LMS_GetLOFrequencyRange(device, LMS_CH_TX, &range) == 0)
        qDebug("Tx LO Frequency Range min: %9.5f max: %9.5f step: %9.5f", range.min, range.max, range.step);
}

// Opens the first listed board; the list is sized from the library's own
// count.
int open_first_board(lms_device_t **opened)
{
    // With no array to fill, the library only counts the boards; the second call below fills an
    // array of that size.
    const int found = LMS_GetDeviceList(nullptr);
    // At least one element, so that a count of zero or a negative error code still gives a valid
    // size.
    const auto list = std::make_unique<lms_info_str_t[]>(static_cast<size_t>(std::max(found, 1)));
    // Capped at the size of the array in case the two calls disagree: 2 boards counted and then 3
    // reported leaves 2. An error code from the first call passes through and is refused below.
    const int listed = found > 0 ? std::min(LMS_GetDeviceList(list.get()), found) : found;
    qDebug("Found %d Lime SDR devices", listed);
    if (listed <= 0)
        return -1;
    lms_device_t *device = nullptr;
    const int status = LMS_Open(&device, list[0], nullptr);
    if (debug_enabled)
        qDebug("Lime SDR device[%d] open status=%d", 0, status);
    // The caller's pointer is set only on success, so it stays null after a failed open.
    if (status != 0)
        return status;
    *opened = device;
    return 0;
}

// Stops, then destroys, then frees, because both library calls still use the stream structure. The
// caller holds the mutex of that direction. The structure is freed even if a call fails, and only
// the destroy status goes back to the caller.
void stop_stream(lms_device_t *device, std::unique_ptr<lms_stream_t> &stream, const char *stop_line,
                 const char *destroy_line, int *destroy_status)
{
    const int stopped = LMS_StopStream(stream.get());
    log_config(stop_line, stopped);
    *destroy_status = LMS_DestroyStream(device, stream.get());
    log_config(destroy_line, *destroy_status);
    stream.reset();
}

}  // namespace

// Waits for a read in progress, since read() holds the same mutex while it waits for samples.
// Without a stream it returns -1 and changes nothing. It takes the mutex itself, so start_stream()
// calls it before locking.
int LimeDevice::stop_rx()
{
    std::lock_guard hold(rx_use_);
    int status = -1;
    if (rx_stream_) {
        stop_stream(board(), rx_stream_, "Stopping Rx stream, status=%d", "Destroying Rx stream, status=%d", &status);
        decimation_buffer_ = {};
        log_config("Rx stream stopped, status=%d", status);
    }
    return status;
}

// Sets up, starts and then publishes a stream for one direction. The stream stays local until the
// end, so read() and write() see either no stream or one that has been through its setup and start
// calls.
int LimeDevice::start_stream(int max_samples, bool tx)
{
    lms_device_t *device = board();
    if (!device)
        return -1;
    if (max_samples <= 0 || max_samples > kSdrioMaxSamples) {
        qDebug("Lime stream of %d samples per block refused", max_samples);
        return -1;
    }
    // A running receive stream is torn down first, which also empties the decimation buffer before
    // it is sized again.
    if (!tx)
        stop_rx();
    auto stream = std::make_unique<lms_stream_t>();
    std::memset(stream.get(), 0, sizeof(lms_stream_t));
    stream->channel = static_cast<uint32_t>(channel_);
    stream->fifoSize = static_cast<uint32_t>(max_samples);
    // LimeSuite takes 0 as lowest latency and 1 as highest throughput: receive asks for full
    // throughput, transmit for the middle.
    stream->throughputVsLatency = tx ? 0.5f : 1.0f;
    stream->dataFmt = lms_stream_t::LMS_FMT_F32;
    stream->linkFmt = lms_stream_t::LMS_LINK_FMT_DEFAULT;
    stream->isTx = tx;
    int status = LMS_SetupStream(device, stream.get());
    log_config(tx ? "Setting up Tx stream, status=%d" : "Setting up Rx stream, status=%d", status);
    if (status != 0)
        return status;
    // One read of max_samples needs that many times the decimation from the board: 1024 samples at
    // decimation 32 need 32768.
    if (!tx && decimation_ > 1) {
        const size_t samples = static_cast<size_t>(max_samples) * static_cast<size_t>(decimation_);
        if (samples > kMaxDecimationSamples) {
            qDebug("Lime decimation buffer of %zu samples refused", samples);
            // The setup succeeded, so the library has to let go of the stream before the local
            // pointer frees it.
            LMS_DestroyStream(device, stream.get());
            return -1;
        }
        decimation_buffer_.assign(samples, sdrio_sample{});
    }
    status = LMS_StartStream(stream.get());
    log_config(tx ? "Starting Tx stream, status=%d" : "Starting Rx stream, status=%d", status);
    // The stream is kept even when the start failed, so that stop_rx() or close() can still
    // destroy it through the library.
    if (tx) {
        std::lock_guard hold(tx_use_);
        tx_stream_ = std::move(stream);
    } else {
        std::lock_guard hold(rx_use_);
        rx_stream_ = std::move(stream);
    }
    return status;
}

int LimeDevice::set_lpf(bool tx, double bandwidth)
{
    lms_device_t *device = board();
    const int status = device ? LMS_SetLPFBW(device, tx, channel_, bandwidth) : -1;
    if (debug_enabled) {
        qDebug(tx ? "Setting Tx bandwidth: %6.2f Hz, status=%d" : "Setting Rx bandwidth: %6.2f Hz, status=%d",
               bandwidth, status);
        qDebug(tx ? "lime_set_tx_bandwidth: status=%d" : "lime_set_rx_bandwidth: status=%d", status);
    }
    return status;
}

// The library takes whole unsigned dB: a negative gain asks for the least.
int LimeDevice::set_gain(bool tx, double gain)
{
    lms_device_t *device = board();
    // The fraction is cut towards zero: 12.7 asks for 12 and -3.5 becomes 0. The clamp comes
    // before the cast because converting a negative double to unsigned is undefined.
    const unsigned whole = static_cast<unsigned>(std::max(std::trunc(gain), 0.0));
    const int status = device ? LMS_SetGaindB(device, tx, channel_, whole) : -1;
    if (debug_enabled) {
        qDebug(tx ? "Setting Tx Gain: %3.1f dB, status=%d" : "Setting Rx Gain: %3.1f dB, status=%d", gain, status);
        qDebug(tx ? "lime_set_tx_gain: status=%d" : "lime_set_rx_gain: status=%d", status);
    }
    return status;
}

int LimeDevice::set_antenna(bool tx, const char *antenna)
{
    lms_device_t *device = board();
    const size_t port = tx ? lime_tx_antenna_port(antenna) : lime_rx_antenna_port(antenna);
    const int status = device ? LMS_SetAntenna(device, tx, channel_, port) : -1;
    if (debug_enabled) {
        qDebug(tx ? "Setting Tx Antenna to %s, status=%d" : "Setting Rx Antenna to %s, status=%d",
               antenna ? antenna : "", status);
        qDebug(tx ? "lime_set_tx_antenna: status=%d" : "lime_set_rx_antenna: status=%d", status);
    }
    return status;
}

namespace {

// The port number is the name's position in the list, so the order of the names must match the
// library's port numbers. "LNAL" in the receive list gives 2; a null or unknown name gives 0, the
// same as the first entry.
size_t port_by_name(const char *name, std::initializer_list<const char *> names)
{
    size_t port = 0;
    for (const char *candidate : names) {
        if (name && std::strcmp(name, candidate) == 0)
            return port;
        ++port;
    }
    return 0;
}

}  // namespace

// The ratio halves each time the rate limit doubles, which keeps rate times ratio at or below
// 128e6 up to 32e6: 16e6 gives 8, and anything just above it gives 4. Beyond 32e6 the result 0
// leaves the choice to the library.
size_t lime_oversampling(double rate)
{
    if (rate > 32e6)
        return 0;
    if (rate > 16e6)
        return 4;
    if (rate > 8e6)
        return 8;
    if (rate > 4e6)
        return 16;
    return 32;
}

// The rate must be above zero, which the caller checks, as it is a divisor here. 48000 gives a
// board rate of 1536000 with decimation 32; 1536000 itself is passed on with decimation 1.
LimeRxRate lime_rx_rate(double rate)
{
    if (rate < kDecimatedBoardRate)
        return {kDecimatedBoardRate, static_cast<int>(kDecimatedBoardRate / rate)};
    return {rate, 1};
}

size_t lime_rx_antenna_port(const char *name)
{
    return port_by_name(name, {"NONE", "LNAH", "LNAL", "LNAW"});
}

size_t lime_tx_antenna_port(const char *name)
{
    return port_by_name(name, {"None", "BAND-1", "BAND-2"});
}

// The channel is checked before any board is touched. The device owns the board from its
// construction, before init() runs, so a board that fails to initialise is still closed when the
// device is destroyed.
SdrioOpened open_lime_device(int channel, const char *)
{
    if (channel < 0 || channel >= kChannels)
        return {-1, nullptr, {}};
    lms_device_t *board = nullptr;
    int status = open_first_board(&board);
    std::unique_ptr<LimeDevice> device;
    std::string why;
    if (status == 0) {
        device = std::make_unique<LimeDevice>(channel, board);
        status = device->init();
    }
    if (status != 0) {
        // The library's error text is fetched before the device is handed on, since closing the
        // board calls the library again.
        qDebug("LMS_Open error: %s", LMS_GetLastErrorMessage());
        why = std::string("The LimeSDR did not open: ") + LMS_GetLastErrorMessage();
    }
    log_config("Lime Open status=%d", status);
    return sdrio_opened(status, std::move(device), why);
}

// The first three steps depend on each other and stop at the first failure; everything after them
// runs regardless. Fan and gain results are logged at most and do not affect the returned status.
int LimeDevice::init()
{
    lms_device_t *device = board();
    int enabled = LMS_Init(device);
    if (debug_enabled)
        qDebug("Lime SDR device[%d] init status=%d", channel_, enabled);
    if (enabled == 0)
        enabled = LMS_EnableChannel(device, LMS_CH_RX, channel_, true);
    if (enabled == 0)
        enabled = LMS_EnableChannel(device, LMS_CH_TX, channel_, true);
    if (debug_enabled)
        log_board(device);
    LMS_WriteFPGAReg(device, 0xCC, 1);
    log_config("Fan Control status=%d", LMS_WriteFPGAReg(device, 0xCD, 1));
    write_gain_param(device, LMS7_G_LNA_RFE, 15, "Setting LNA Gain: %3.1f dB, status=%d",
                     "lime_set_lna_gain: status=%d");
    write_gain_param(device, LMS7_G_PGA_RBB, 11, "Setting PGA Gain: %3.1f dB, status=%d",
                     "lime_set_pga_gain: status=%d");
    write_gain_param(device, LMS7_G_TIA_RFE, 3, "Setting TIA Gain: %3.1f dB, status=%d",
                     "lime_set_tia_gain: status=%d");
    // Fills both NCO tables from the board, so the first low tuning writes back the board's own
    // values in the entries it does not change.
    const int rx_read =
        read_nco(rx_nco_, "Rx NCO[%d] frequency:  %9.5f Mhz", "Current Rx NCO index is: %d");
    const int tx_read =
        read_nco(tx_nco_, "Tx NCO[%d] frequency:  %9.5f Mhz", "Current Tx NCO index is: %d");
    // A failed initialisation is not hidden behind the NCO reads that follow it.
    return first_failure({enabled, tx_read, rx_read});
}

// Takes ownership of the open board. The constant sides are copied, so each device changes its own
// NCO index, phase and table.
LimeDevice::LimeDevice(int channel, lms_device_t *board)
    : channel_(channel), board_(board), rx_nco_(kRxNco), tx_nco_(kTxNco)
{
}

// close() clears the board pointer, so a device that was closed explicitly is not closed a second
// time here.
LimeDevice::~LimeDevice()
{
    if (board())
        close();
}

// The streams go first because destroying them needs the open board, then the channels are
// disabled and the board is closed. Returns the status of LMS_Close, or -1 if there was no board.
int LimeDevice::close()
{
    lms_device_t *device = board();
    int status = -1;
    if (device) {
        stop_rx();
        {
            std::lock_guard hold(tx_use_);
            if (tx_stream_) {
                int destroyed = 0;
                stop_stream(device, tx_stream_, "Stopping Tx stream, status=%d",
                            "Destroying Tx stream, status=%d", &destroyed);
            }
        }
        LMS_EnableChannel(device, LMS_CH_RX, channel_, false);
        LMS_EnableChannel(device, LMS_CH_TX, channel_, false);
        status = LMS_Close(device);
        if (debug_enabled)
            qDebug("Lime SDR device[%d] close status=%d", channel_, status);
        if (status != 0)
            qDebug("LMS_Close error=%s", LMS_GetLastErrorMessage());
        // Cleared even if the library reported a failure, so no later call uses the handle again.
        board_ = nullptr;
    }
    log_config("Lime Close status=%d", status);
    return status;
}

int LimeDevice::gpio_config(int)
{
    lms_device_t *device = board();
    qDebug("lime_gpio_config: GPIO 0-3 outputs, GPIO 4-7 inputs");
    if (!device)
        return 0;
    // A set bit makes its line an output, so 0x0F gives outputs on 0 to 3 and inputs on 4 to 7.
    const uint8_t outputs = 0x0F;
    LMS_GPIODirWrite(device, &outputs, 1);
    uint8_t direction = 0;
    return LMS_GPIODirRead(device, &direction, 1);
}

int LimeDevice::gpio_write(int, int value)
{
    lms_device_t *device = board();
    if (!device)
        return 0;
    // One bit per line, and only the low eight bits of the value count: 0x105 writes 0x05.
    const uint8_t lines = static_cast<uint8_t>(value);
    return LMS_GPIOWrite(device, &lines, 1);
}

int LimeDevice::get_temperature(int, double *temperature)
{
    lms_device_t *device = board();
    if (!device || !temperature)
        return -1;
    return LMS_GetChipTemperature(device, 0, temperature);
}

int LimeDevice::set_rx_sample_rate(int, double rate)
{
    lms_device_t *device = board();
    int status = -1;
    if (device && rate > 0) {
        // Chosen from the requested rate, not the board rate. A decimated rate and its board rate
        // of 1.536 MHz both lie under 4 MHz, so the ratio is 32 for either.
        const size_t oversampling = lime_oversampling(rate);
        const LimeRxRate chosen = lime_rx_rate(rate);
        // The decimation buffer keeps the size from the last stream start. If the factor grows
        // while the stream runs, read() refuses blocks that no longer fit until the stream is
        // started again.
        decimation_ = chosen.decimation;
        status = LMS_SetSampleRateDir(device, LMS_CH_RX, chosen.board_rate, oversampling);
        if (debug_enabled)
            qDebug("Setting Rx sample rate: %6.2f Hz oversample: %zd decimation: %d, status=%d", chosen.board_rate,
                   static_cast<ssize_t>(oversampling), chosen.decimation, status);
    }
    log_config("lime_set_rx_sample_rate: status=%d", status);
    return status;
}

// Transmit has no counterpart to the receive decimation: the board runs at the requested rate
// itself.
int LimeDevice::set_tx_sample_rate(int, double rate)
{
    lms_device_t *device = board();
    int status = -1;
    if (device && rate > 0) {
        const size_t oversampling = lime_oversampling(rate);
        status = LMS_SetSampleRateDir(device, LMS_CH_TX, rate, oversampling);
        if (debug_enabled)
            qDebug("Setting Tx sample rate: %6.2f Hz oversample: %d, status=%d", rate, static_cast<int>(oversampling),
                   status);
    }
    log_config("lime_set_tx_sample_rate: status=%d", status);
    return status;
}

int LimeDevice::set_rx_bandwidth(int, double bandwidth)
{
    // The library's direction constants serve as the tx flag: LMS_CH_RX is false and LMS_CH_TX is
    // true.
    return set_lpf(LMS_CH_RX, bandwidth);
}

int LimeDevice::set_tx_bandwidth(int, double bandwidth)
{
    return set_lpf(LMS_CH_TX, bandwidth);
}

int LimeDevice::set_rx_gain(int, double gain)
{
    return set_gain(LMS_CH_RX, gain);
}

int LimeDevice::set_tx_gain(int, double gain)
{
    return set_gain(LMS_CH_TX, gain);
}

int LimeDevice::set_rx_agc(int, int agc)
{
    const int status = board() ? 0 : -1;
    if (debug_enabled)
        qDebug("lime_set_rx_agc: enable:%d status=%d", agc, status);
    return status;
}

int LimeDevice::set_rx_frequency(int, double frequency)
{
    return set_frequency(rx_nco_, frequency);
}

int LimeDevice::set_tx_frequency(int, double frequency)
{
    return set_frequency(tx_nco_, frequency);
}

int LimeDevice::set_rx_antenna(int, const char *antenna)
{
    return set_antenna(LMS_CH_RX, antenna);
}

int LimeDevice::set_tx_antenna(int, const char *antenna)
{
    return set_antenna(LMS_CH_TX, antenna);
}

int LimeDevice::start_rx_stream(int, int max_samples)
{
    const int status = start_stream(max_samples, false);
    log_config("lime_start_rx_stream: status=%d", status);
    return status;
}

int LimeDevice::start_tx_stream(int, int max_samples)
{
    return start_stream(max_samples, true);
}

int LimeDevice::stop_rx_stream(int)
{
    if (!board())
        return -1;
    return stop_rx();
}

// Returns 0 or -1, not a number of samples. The receive mutex is held for the whole call,
// including the wait for the board, so stop_rx() can be delayed by up to the read time-out.
int LimeDevice::read(int, sdrio_sample *buffer, int count)
{
    if (!board() || count <= 0)
        return -1;
    std::lock_guard hold(rx_use_);
    lms_stream_t *stream = rx_stream_.get();
    if (!stream)
        return -1;
    const int decimation = std::max(decimation_, 1);
    std::vector<sdrio_sample> &block = decimation_buffer_;
    const size_t wanted = static_cast<size_t>(count) * static_cast<size_t>(decimation);
    // The library writes up to the wanted number of samples into the buffer, so a block larger
    // than the buffer is refused before the call.
    if (decimation > 1 && wanted > block.size()) {
        qDebug("Lime read of %d samples needs %zu, the decimation buffer holds %zu", count, wanted, block.size());
        return -1;
    }
    lms_stream_meta_t meta{};
    // Without decimation the samples go straight into the caller's buffer, with no copy.
    void *target = decimation > 1 ? static_cast<void *>(block.data()) : static_cast<void *>(buffer);
    const int received = LMS_RecvStream(stream, target, wanted, &meta, kLimeReadTimeoutMs);
    int status = 0;
    if (received <= 0) {
        // Nothing within the time-out: the board stopped delivering.
        qDebug("Lime read failed: no samples within %d ms (%d): %s", kLimeReadTimeoutMs, received,
               LMS_GetLastErrorMessage());
        status = -1;
    } else if (static_cast<size_t>(received) < wanted) {
        qDebug("Lime read returned %d samples when requesting %d samples", received, static_cast<int>(wanted));
    } else if (decimation > 1) {
        // Keeps the first sample of each group: at decimation 32, output 3 comes from block sample
        // 96. A full block arrived, so the last index, (count - 1) * decimation, lies inside it.
        for (int k = 0; k < count; ++k)
            buffer[k] = block[static_cast<size_t>(k) * decimation];
    }
    if (debug_trace)
        qDebug("Lime read, status=%d actual=%d", status, received);
    return status;
}

// Sends a limited copy and leaves the caller's samples as they are. The scratch buffer only grows,
// so repeated blocks of the same size need no new allocation. The mutex is held during the send,
// which makes close() wait for it.
int LimeDevice::write(int, sdrio_sample *buffer, int count)
{
    if (!board() || count < 0)
        return -1;
    std::lock_guard hold(tx_use_);
    lms_stream_t *stream = tx_stream_.get();
    if (!stream)
        return -1;
    // Full scale is the format's limit: the library scales without saturating.
    tx_scratch_.resize(std::max(tx_scratch_.size(), static_cast<size_t>(count)));
    for (int k = 0; k < count; ++k) {
        // NaN is tested separately because std::clamp would pass it through. It becomes silence,
        // while 1.3 becomes 1.0.
        const auto limit = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f); };
        tx_scratch_[k] = {limit(buffer[k].i), limit(buffer[k].q)};
    }
    // All zero means no timestamp to wait for, so the samples go out as soon as the stream takes
    // them.
    lms_stream_meta_t meta{};
    const int sent = LMS_SendStream(stream, tx_scratch_.data(), static_cast<size_t>(count), &meta, kLimeWriteTimeoutMs);
    // An empty block is no failure, though the board takes nothing from it.
    const int status = count > 0 && sent <= 0 ? -1 : 0;
    if (status != 0)
        qDebug("Lime write failed: the board took no samples within %d ms (%d)", kLimeWriteTimeoutMs, sent);
    if (debug_trace)
        qDebug("Lime write, status=%d actual=%d", status, sent);
    return status;
}
