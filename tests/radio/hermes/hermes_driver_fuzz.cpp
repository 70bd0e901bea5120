// libFuzzer entry of the Hermes driver: discovery replies and data frames
// through the driver's discovery and receive thread over a stand-in socket.
#include "tests/radio/hermes/hermes_driver_fuzz_one.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    hermes_driver_fuzz_one(data, size);
    return 0;
}
