// The one device-independent interface to the radio. sdrio_open has the
// factory of the family chosen in sdr_settings.SdrDevice open a device
// object for the channel; every other operation hands the call to the
// channel's device and answers -1 for a channel without one. sdrio_close
// closes and destroys it. The first sdrio_open of the process fixes the
// family.
#pragma once

#include "radio/sdrio_types.h"

#include <cstdint>
#include <string>

int sdrio_open(int channel, const char *device_name, const char *args);
// The choice sdrio_open makes first: the family of `device_name`, fixed by
// the first call of the process. A caller that opens on another thread makes
// it beforehand on its own, so the choice is never written under a reader.
void sdrio_choose_device(const char *device_name, const char *args);
// The family sdrio_choose_device takes for `device_name`: `otherwise` (the
// device type already chosen) for a name it does not know.
int sdrio_family_of(const char *device_name, int otherwise);
// Why the last sdrio_open failed, in words for the operator (which device,
// what was tried, the vendor library's own error); empty after an open that
// succeeded.
std::string sdrio_open_error();
int sdrio_close(int channel);
int sdrio_gpio_config(int channel);
int sdrio_gpio_write(int channel, int value);
int sdrio_rx_config(int channel, double frequency, double sample_rate, double bandwidth, double gain, bool agc);
int sdrio_tx_config(int channel, double frequency, double sample_rate, double bandwidth, double gain);
int sdrio_set_rx_frequency(int channel, double frequency);
int sdrio_set_rx_bandwidth(int channel, double bandwidth);
int sdrio_set_rx_gain(int channel, double gain);
int sdrio_set_rx_antenna(int channel, const char *antenna);
int sdrio_set_tx_frequency(int channel, double frequency);
int sdrio_set_tx_bandwidth(int channel, double bandwidth);
int sdrio_set_tx_gain(int channel, double gain);
int sdrio_set_tx_antenna(int channel, const char *antenna);
int sdrio_set_channel_mode(int channel, int mode);
int sdrio_start_rx_stream(int channel, int max_samples);
int sdrio_start_tx_stream(int channel, int max_samples);
int sdrio_stop_rx_stream(int channel);
int sdrio_read(int channel, sdrio_sample *buffer, int count);
int sdrio_write(int channel, sdrio_sample *buffer, int count);
// The radio's temperature in degrees Celsius; SDRIO_NOT_SUPPORTED for a
// family that cannot read it.
int sdrio_get_temperature(int channel, double *celsius);
// True once the open device has given up its stream because the radio
// stopped sending (switched off, cable pulled); the window shows it.
bool sdrio_radio_lost(int channel);
// False while the open device has no sample stream (the demo device), whose
// failing reads are no sign of a lost radio.
bool sdrio_device_streams(int channel);
// Frames of the radio's stream lost on the way since the stream started
// (gaps in its sequence numbers), and frames from the radio's address left
// out as numbered far from its sequence; 0 for a family that does not count
// them.
sdrio_damage sdrio_stream_damage(int channel);
// How often the radio stopped sending since the stream started (another
// program that took its stream, a reset) and how often the device sent its
// start command again; nothing for a family that does not watch for it.
sdrio_stops sdrio_stream_stops(int channel);
