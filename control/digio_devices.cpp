/*
 * Copies PortAudio's device table into plain structs and settles which list row a stored choice
 * stands for. A name outranks a number, since a row number shifts when devices come or go. Row
 * numbers here are positions in the given names, not PortAudio indices.
 */
#include "control/digio_devices.h"

#include "core/settings.h"

#include <portaudio.h>

std::vector<SoundDevice> sound_devices()
{
    std::vector<SoundDevice> devices;
    const int count = Pa_GetDeviceCount();  // negative when PortAudio is not up
    for (int i = 0; i < count; ++i) {
        const PaDeviceInfo *info = Pa_GetDeviceInfo(i);
        if (!info)
            continue;
        devices.push_back({i, QByteArray(info->name ? info->name : ""), info->hostApi,
                           info->maxInputChannels, info->maxOutputChannels,
                           info->defaultSampleRate, info->defaultLowOutputLatency,
                           info->defaultHighOutputLatency});
    }
    return devices;
}

namespace {

int find(const std::vector<QByteArray> &names, const char *name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return int(i);
    return -1;
}

bool in_list(const std::vector<QByteArray> &names, int num)
{
    return num >= 0 && size_t(num) < names.size();
}

}  // namespace

int digio_device_shown(const std::vector<QByteArray> &names, const char *stored_name,
                       int stored_num)
{
    if (stored_name[0])
        return find(names, stored_name);
    return in_list(names, stored_num) ? stored_num : -1;
}

void digio_device_store(const std::vector<QByteArray> &names, bool picked, char (&name)[128],
                        int &num)
{
    name[sizeof(name) - 1] = '\0';
    // With "B" stored, not picked, and the list now A, C, B, num becomes 2. If "B" is gone, name
    // and num both stay, so the choice shows again once the device returns.
    if (!picked && name[0]) {
        const int now = find(names, name);
        if (now >= 0)
            num = now;
        return;
    }
    settings_copy_text(name, int(sizeof(name)), in_list(names, num) ? names[size_t(num)] : QByteArray());
}
