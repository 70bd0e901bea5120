// A fake libhackrf: records the driver's calls, returns scripted statuses and
// runs the transfer callbacks on a thread of its own, as the library does.
#pragma once

#include "fake_calls.h"

#include <hackrf.h>

#include <cstdint>
#include <vector>

FakeCalls &fake_hackrf();
// Whether hackrf_open finds a device.
void fake_hackrf_set_present(bool present);
// Hands these bytes to the receive callback from another thread; returns its result.
int fake_hackrf_deliver_rx(const std::vector<int8_t> &bytes);
// Asks the transmit callback for a transfer of this many bytes, first filled with fill.
std::vector<int8_t> fake_hackrf_take_tx(int bytes, int8_t fill = 0);
