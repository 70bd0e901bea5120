// A fake of UHD's C interface: records the driver's calls, returns scripted
// statuses, reads back scripted "actual" values and numbers received samples.
#pragma once

#include "fake_calls.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

struct FakeUhd {
    bool present = true;
    // The value a read-back returns for a setting, by its function name; else the value set.
    std::map<std::string, double> actual;
    // How each receive answers: every sample, a time-out, or a block until released.
    enum class Delivery { All, Timeout, Blocked } delivery = Delivery::All;
    std::atomic<bool> in_receive{false};
    std::atomic<bool> release{false};
    std::atomic<bool> freed_during_receive{false};
    std::vector<float> sent;
};

FakeCalls &fake_uhd_calls();
FakeUhd &fake_uhd();
void fake_uhd_reset();
