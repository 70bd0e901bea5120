// Fuzz entry of the parsers of what arrives from the network: any bytes go
// through the discovery-reply and data-frame parsers exactly as the driver
// hands them over. Built as a libFuzzer target with Clang
// (-DORVEX_FUZZ=ON); the unit tests replay mutated frames through it.
#include "radio/drivers/hermes_frames.h"

#include <cstddef>
#include <cstdint>
#include <vector>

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
        sdrio_sample rx1[kHermesRxSamplesPerFrame], rx2[kHermesRxSamplesPerFrame];
        if (hermes_frame_endpoint(frame.data()) == 6)
            hermes_decode_rx_samples(frame.data(), rx1, rx2);
        (void)hermes_frame_sequence(frame.data());
        (void)hermes_temperature(status.ain[4]);
    }
    return 0;
}
