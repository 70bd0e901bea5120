// A fake libbladeRF: records the driver's calls, returns scripted statuses,
// receives scripted values and keeps what was sent.
#pragma once

#include "fake_calls.h"

#include <cstdint>
#include <vector>

struct FakeBladerf {
    bool present = true;
    std::vector<int16_t> rx_values;  // handed out in order, zeros after them
    bool overrun = false;
    std::vector<int16_t> sent;
};

FakeCalls &fake_bladerf_calls();
FakeBladerf &fake_bladerf();
void fake_bladerf_reset();
