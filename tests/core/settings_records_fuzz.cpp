// libFuzzer target: key/value records of the program's own keys, written
// through the INI store and loaded, so every input reaches the value checks.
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
    if (!settings_fuzz_records(data, size))
        std::abort();
    return 0;
}
