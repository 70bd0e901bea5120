// The test seam of the SDRplay stand-in: scripted devices, statuses and a
// stream of packets that a generator thread hands to the stream callback.
#pragma once

#include <string>
#include <vector>

struct MirSdrScriptDevice {
    std::string serial_number;
    std::string device_number;
    int hw_version;
    int available;
};

struct MirSdrPacket {
    std::vector<short> i;
    std::vector<short> q;
    int gain_changed = 0;
    int rf_changed = 0;
    int fs_changed = 0;
    unsigned int reset = 0;
    unsigned int hw_removed = 0;
};

// Back to the program's state: no device, every status 0, nothing recorded.
void mir_sdr_script_reset();
void mir_sdr_script_set_devices(const std::vector<MirSdrScriptDevice> &devices);
// The status the named call returns from now on.
void mir_sdr_script_fail(const std::string &call, int status);
// Every call so far, as "name arguments".
std::vector<std::string> mir_sdr_script_calls();
std::vector<std::string> mir_sdr_script_args_of(const std::string &call);
// Packets for the stream callback, delivered in order while the stream runs.
void mir_sdr_script_queue_packet(const MirSdrPacket &packet);
// A gain change for the gain callback, delivered on the same thread.
void mir_sdr_script_queue_gain_change(unsigned int gain_reduction, unsigned int lna_gain_reduction);
// Waits until everything queued so far was delivered (or the stream stopped).
void mir_sdr_script_wait_delivered();
// Callbacks made while StreamUninit had already returned (always 0 when sound).
int mir_sdr_script_late_callbacks();
