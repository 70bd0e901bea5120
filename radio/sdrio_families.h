// The family behind each device type: its driver table, or nullptr for a
// family whose driver is not part of this build.
#pragma once

#include "radio/sdrio_driver.h"

constexpr int kSdrioFamilyCount = 8;

// Indexed by sdrio_device_type.
extern const SdrioDriver *sdrio_families[kSdrioFamilyCount];
extern const char *const sdrio_family_names[kSdrioFamilyCount];

extern const SdrioDriver sdrio_demo_driver;
