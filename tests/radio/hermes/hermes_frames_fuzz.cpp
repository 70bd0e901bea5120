// Fuzz entry of the parsers of what arrives from the network: any bytes go
// through the discovery-reply and data-frame parsers exactly as the driver
// hands them over. Built as a libFuzzer target with Clang
// (-DORVEX_FUZZ=ON); the unit tests replay mutated frames through it.
#include "radio/drivers/hermes_frames.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The decode the driver runs gives the portable decode's bits for any frame.
void decode_both_ways(const uint8_t *frame)
{
    sdrio_sample fastest[2][kHermesRxSamplesPerFrame], portable[2][kHermesRxSamplesPerFrame];
    hermes_decode_rx_samples(frame, fastest[0], fastest[1]);
    hermes_decode_rx_samples_with(hermes_rx_decode::portable, frame, portable[0], portable[1]);
    if (std::memcmp(fastest, portable, sizeof fastest) != 0)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int length = size > 4096 ? 4096 : int(size);
    hermes_discovery_reply reply{};
    hermes_parse_discovery_reply(data, length, &reply);
    // The driver reads into a buffer of one frame; longer datagrams are
    // reported by length and never parsed.
    std::vector<uint8_t> frame(kHermesFrameSize, 0);
    for (int k = 0; k < length && k < kHermesFrameSize; ++k)
        frame[size_t(k)] = data[k];
    if (length <= kHermesFrameSize && hermes_frame_taken(frame.data(), length)) {
        hermes_status status{};
        hermes_decode_status(frame.data(), status);
        if (hermes_frame_endpoint(frame.data()) == 6)
            decode_both_ways(frame.data());
        (void)hermes_frame_sequence(frame.data());
        (void)hermes_temperature(status.ain[4]);
    }
    return 0;
}
