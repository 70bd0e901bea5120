// libFuzzer target: any bytes as the settings file, loaded.
#include "tests/core/settings_fuzz_one.h"
#include "tests/support/fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_start_quietly();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!settings_fuzz_file(fuzz_bytes(data, size)))
        std::abort();
    return 0;
}
