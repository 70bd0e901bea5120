#include "radio/sdrio_types.h"

// The device layer's types carry no code; this unit gives the library a
// source of its own before any driver is listed.
static_assert(sizeof(sdrio_sample) == 8, "a sample is two 32-bit floats");
