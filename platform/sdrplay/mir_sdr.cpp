/*
 * Answers the receiver calls from a script in memory: a call is noted with its arguments and
 * returns the status set for its name, or 0. StreamInit starts a thread that takes packets and
 * gain changes off a queue and hands them to the caller's callbacks; StreamUninit stops and joins
 * it. Items queued before the stream starts wait for it. The script and the generator are
 * file-wide state, each with its own lock, and code that holds both takes the script's first.
 */
#include "platform/sdrplay/mir_sdr.h"
#include "platform/sdrplay/mir_sdr_script.h"

#include <QtGlobal>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

constexpr float kInterfaceVersion = 2.13f;
// The size StreamInit and Reinit report. Delivered packets take their size from their own vectors
// and are not held to it.
constexpr int kSamplesPerPacket = 252;

struct GainChange {
    unsigned int gain_reduction;
    unsigned int lna_gain_reduction;
};

// `is_packet` tells which of the other two members counts. Sharing one queue keeps packets and
// gain changes in the order they were queued.
struct QueuedItem {
    bool is_packet;
    MirSdrPacket packet;
    GainChange gain;
};

// `statuses` is keyed by the full function name, and a name that is absent means success. `lock`
// also covers the filling of `listed`.
struct Script {
    std::mutex lock;
    std::vector<MirSdrScriptDevice> devices;
    std::map<std::string, int> statuses;
    std::vector<std::pair<std::string, std::string>> calls;
};

// The thread that stands for the interface's streaming thread.
struct Generator {
    std::mutex lock;
    // Wakes both the generator, when there is work or a stop, and a test that waits for delivery.
    std::condition_variable changed;
    std::deque<QueuedItem> queue;
    bool running = false;
    // True while an item is off the queue but its callback has not returned, so that an empty
    // queue alone is not taken for delivered.
    bool busy = false;
    std::thread thread;
    MirSdrStreamCallback stream_callback = nullptr;
    MirSdrGainCallback gain_callback = nullptr;
    void *context = nullptr;
    unsigned int first_sample = 0;
    bool uninit_returned = false;
    int late_callbacks = 0;
};

Script script;
Generator generator;
// The device list handed out keeps its texts here.
std::vector<MirSdrScriptDevice> listed;

// Text beyond 255 characters is cut. The arguments go through C varargs, so their types must match
// the pattern.
template <typename... Args>
std::string format(const char *pattern, Args... args)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// Notes the call even when its scripted status is a failure. It takes the script's lock, which is
// not recursive, so callers must not hold that lock yet.
int record(const std::string &name, const std::string &args = {})
{
    std::lock_guard hold(script.lock);
    script.calls.emplace_back(name, args);
    const auto scripted = script.statuses.find(name);
    return scripted == script.statuses.end() ? MIR_SDR_OK : scripted->second;
}

void deliver(QueuedItem &item)
{
    if (!item.is_packet) {
        if (generator.gain_callback)
            generator.gain_callback(item.gain.gain_reduction, item.gain.lna_gain_reduction, generator.context);
        return;
    }
    MirSdrPacket &packet = item.packet;
    const unsigned int count = static_cast<unsigned int>(std::min(packet.i.size(), packet.q.size()));
    generator.stream_callback(packet.i.data(), packet.q.data(), generator.first_sample, packet.gain_changed,
                              packet.rf_changed, packet.fs_changed, count, packet.reset, packet.hw_removed,
                              generator.context);
    // Numbers the samples across packets: after one of 252, the next starts at 252. Only the
    // generator thread touches this while the stream runs.
    generator.first_sample += count;
}

void generate()
{
    std::unique_lock lock(generator.lock);
    for (;;) {
        generator.changed.wait(lock, [] { return !generator.running || !generator.queue.empty(); });
        // A stop wins over items still in the queue.
        if (!generator.running)
            break;
        QueuedItem item = std::move(generator.queue.front());
        generator.queue.pop_front();
        generator.busy = true;
        if (generator.uninit_returned)
            ++generator.late_callbacks;
        // The callback runs without the lock, so it may queue further items, and StreamUninit can
        // lower `running` meanwhile.
        lock.unlock();
        deliver(item);
        lock.lock();
        generator.busy = false;
        generator.changed.notify_all();
    }
}

void queue_item(QueuedItem item)
{
    {
        std::lock_guard hold(generator.lock);
        generator.queue.push_back(std::move(item));
    }
    // Must wake all: a single wake-up could go to a waiting test and leave the generator asleep.
    generator.changed.notify_all();
}

}  // namespace

int mir_sdr_DebugEnable(unsigned int enable)
{
    return record("mir_sdr_DebugEnable", format("%u", enable));
}

int mir_sdr_ApiVersion(float *version)
{
    *version = kInterfaceVersion;
    return record("mir_sdr_ApiVersion");
}

int mir_sdr_GetDevices(MirSdrDevice *devices, unsigned int *device_count, unsigned int max_devices)
{
    int status = record("mir_sdr_GetDevices", format("%u", max_devices));
    *device_count = 0;
    std::lock_guard hold(script.lock);
    // An empty list turns success into MIR_SDR_FAIL. A scripted failure is returned as it is, and
    // the count is 0 either way.
    if (status == MIR_SDR_OK && script.devices.empty()) {
        qDebug("SDRplay interface: no SDRplay API on this system, so no RSP device can be found");
        status = MIR_SDR_FAIL;
    }
    if (status != MIR_SDR_OK)
        return status;
    // The entries point into these strings, so they hold until the next successful call replaces
    // the copy; changing the script's devices doesn't disturb them.
    listed = script.devices;
    for (const MirSdrScriptDevice &device : listed) {
        // Devices beyond the caller's array are left out: three devices with room for two give a
        // count of 2.
        if (*device_count >= max_devices)
            break;
        devices[*device_count] = {device.serial_number.c_str(), device.device_number.c_str(),
                                  static_cast<unsigned char>(device.hw_version),
                                  static_cast<unsigned char>(device.available)};
        ++*device_count;
    }
    return MIR_SDR_OK;
}

int mir_sdr_SetDeviceIdx(unsigned int index)
{
    const int status = record("mir_sdr_SetDeviceIdx", format("%u", index));
    std::lock_guard hold(script.lock);
    // A scripted failure comes before the range check. With no devices, index 0 is already out of
    // range.
    return status == MIR_SDR_OK && index >= script.devices.size() ? MIR_SDR_OUT_OF_RANGE : status;
}

int mir_sdr_ReleaseDeviceIdx()
{
    return record("mir_sdr_ReleaseDeviceIdx");
}

int mir_sdr_rspDuo_TunerSel(int tuner)
{
    return record("mir_sdr_rspDuo_TunerSel", format("%d", tuner));
}

int mir_sdr_SetFs(double fs_hz, int absolute, int sync_update, int recalibrate)
{
    // Frequencies are noted in whole hertz, so 2000000.0 with 1, 0, 0 reads "2000000 1 0 0".
    return record("mir_sdr_SetFs", format("%.0f %d %d %d", fs_hz, absolute, sync_update, recalibrate));
}

int mir_sdr_DecimateControl(unsigned int enable, unsigned int factor, unsigned int wideband)
{
    return record("mir_sdr_DecimateControl", format("%u %u %u", enable, factor, wideband));
}

int mir_sdr_SetRf(double rf_hz, int absolute, int sync_update)
{
    return record("mir_sdr_SetRf", format("%.0f %d %d", rf_hz, absolute, sync_update));
}

int mir_sdr_SetGr(int gain_reduction, int absolute, int sync_update)
{
    return record("mir_sdr_SetGr", format("%d %d %d", gain_reduction, absolute, sync_update));
}

int mir_sdr_AgcControl(unsigned int enable, int set_point_dbfs, int knee_db, unsigned int decay_ms,
                       unsigned int hang_ms, int sync_update, int lna_state)
{
    return record("mir_sdr_AgcControl", format("%u %d %d %u %u %d %d", enable, set_point_dbfs, knee_db, decay_ms,
                                               hang_ms, sync_update, lna_state));
}

int mir_sdr_RSPII_AntennaControl(int antenna)
{
    return record("mir_sdr_RSPII_AntennaControl", format("%d", antenna));
}

int mir_sdr_SetDcMode(int dc_mode, int speed_up)
{
    return record("mir_sdr_SetDcMode", format("%d %d", dc_mode, speed_up));
}

int mir_sdr_StreamInit(int *gain_reduction, double fs_mhz, double rf_mhz, int bandwidth_khz, int if_type,
                       int lna_state, int *system_gain_reduction, int gain_mode, int *samples_per_packet,
                       MirSdrStreamCallback stream_callback, MirSdrGainCallback gain_callback, void *context)
{
    int status = record("mir_sdr_StreamInit", format("%d %.3f %.4f %d %d %d %d", *gain_reduction, fs_mhz, rf_mhz,
                                                     bandwidth_khz, if_type, lna_state, gain_mode));
    if (status != MIR_SDR_OK)
        return status;
    std::lock_guard hold(generator.lock);
    if (generator.running)
        return MIR_SDR_ALREADY_INITIALIZED;
    *system_gain_reduction = *gain_reduction;
    *samples_per_packet = kSamplesPerPacket;
    generator.stream_callback = stream_callback;
    generator.gain_callback = gain_callback;
    generator.context = context;
    generator.first_sample = 0;
    generator.uninit_returned = false;
    // Has to be set before the thread first looks at it, or the thread would end at once. The lock
    // held here keeps the thread waiting until all fields are in place.
    generator.running = true;
    generator.thread = std::thread(generate);
    return MIR_SDR_OK;
}

int mir_sdr_Reinit(int *gain_reduction, double fs_mhz, double rf_mhz, int bandwidth_khz, int if_type, int lo_mode,
                   int lna_state, int *system_gain_reduction, int gain_mode, int *samples_per_packet, int reason)
{
    const int status = record("mir_sdr_Reinit", format("%d %.3f %.4f %d %d %d %d %d %d", *gain_reduction, fs_mhz,
                                                       rf_mhz, bandwidth_khz, if_type, lo_mode, lna_state,
                                                       gain_mode, reason));
    // The generator is not touched: a running stream keeps its thread, callbacks and sample count.
    if (status == MIR_SDR_OK) {
        *system_gain_reduction = *gain_reduction;
        *samples_per_packet = kSamplesPerPacket;
    }
    return status;
}

// Stops a running stream even if a failure is scripted, and returns that status afterwards. Must
// not be called from a callback, as the thread would then join itself.
int mir_sdr_StreamUninit()
{
    const int status = record("mir_sdr_StreamUninit");
    std::thread stopping;
    {
        std::lock_guard hold(generator.lock);
        if (!generator.running)
            return status == MIR_SDR_OK ? MIR_SDR_NOT_ENABLED : status;
        generator.running = false;
        generator.queue.clear();
        // Moved out so that the join happens without the lock, which the thread needs to finish
        // its current item. It also leaves the member empty for the next StreamInit to assign.
        stopping = std::move(generator.thread);
    }
    generator.changed.notify_all();
    stopping.join();
    std::lock_guard hold(generator.lock);
    generator.uninit_returned = true;
    return status;
}

void mir_sdr_script_reset()
{
    bool running = false;
    {
        std::lock_guard hold(generator.lock);
        running = generator.running;
    }
    // Runs with no lock held, since StreamUninit takes both in turn. It comes before the clearing
    // so that its own entry in the call list goes too.
    if (running)
        mir_sdr_StreamUninit();
    std::lock_guard hold(script.lock);
    script.devices.clear();
    script.statuses.clear();
    script.calls.clear();
    std::lock_guard hold_generator(generator.lock);
    generator.queue.clear();
    generator.late_callbacks = 0;
}

void mir_sdr_script_set_devices(const std::vector<MirSdrScriptDevice> &devices)
{
    std::lock_guard hold(script.lock);
    script.devices = devices;
}

// Takes the full name, such as "mir_sdr_SetRf". The status holds for each later call until it is
// replaced or the script is reset.
void mir_sdr_script_fail(const std::string &call, int status)
{
    std::lock_guard hold(script.lock);
    script.statuses[call] = status;
}

std::vector<std::string> mir_sdr_script_calls()
{
    std::lock_guard hold(script.lock);
    std::vector<std::string> calls;
    for (const auto &[name, args] : script.calls)
        calls.push_back(args.empty() ? name : name + " " + args);
    return calls;
}

// One entry per matching call, empty for a call without arguments, so the size tells how often it
// was made.
std::vector<std::string> mir_sdr_script_args_of(const std::string &call)
{
    std::lock_guard hold(script.lock);
    std::vector<std::string> found;
    for (const auto &[name, args] : script.calls)
        if (name == call)
            found.push_back(args);
    return found;
}

void mir_sdr_script_queue_packet(const MirSdrPacket &packet)
{
    queue_item({true, packet, {}});
}

void mir_sdr_script_queue_gain_change(unsigned int gain_reduction, unsigned int lna_gain_reduction)
{
    queue_item({false, {}, {gain_reduction, lna_gain_reduction}});
}

void mir_sdr_script_wait_delivered()
{
    std::unique_lock lock(generator.lock);
    // Returns at once when no stream runs, even with items queued. Called from a callback it would
    // never return, as `busy` stays set.
    generator.changed.wait(lock, [] { return !generator.running || (generator.queue.empty() && !generator.busy); });
}

int mir_sdr_script_late_callbacks()
{
    std::lock_guard hold(generator.lock);
    return generator.late_callbacks;
}
