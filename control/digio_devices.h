// The sound devices the DIGIO dialog lists, and which of them it shows and
// stores for a stored choice. Plain functions, so the choice rules are tested
// on any list.
#pragma once

#include <QByteArray>
#include <vector>

struct SoundDevice {
    int index;            // PortAudio's device index
    QByteArray name;      // as PortAudio reports it, byte for byte
    int host_api;
    int input_channels;
    int output_channels;
    double default_rate;
    double low_latency;   // default low and high output latency
    double high_latency;
};

// PortAudio's devices in its order; none when it is not initialised.
std::vector<SoundDevice> sound_devices();

// The item shown for a stored choice: the item named `stored_name` when a
// name is stored (-1 when the list no longer has it), else item `stored_num`
// when the list has it, else -1.
int digio_device_shown(const std::vector<QByteArray> &names, const char *stored_name,
                       int stored_num);

// What the dialog leaves in the record when it closes. A device the operator
// picked is stored by name; otherwise a stored name stays, and its number
// follows it to where the list has it now. Without a stored name the shown
// item's name is taken. Names are cut to the field's 127 bytes.
void digio_device_store(const std::vector<QByteArray> &names, bool picked, char (&name)[128],
                        int &num);
