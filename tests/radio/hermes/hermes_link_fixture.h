// The fixture of the driver's loopback tests: the simulated radio on
// 127.0.0.2, the driver reached through sdrio, the log captured.
#pragma once

#include "tests/radio/hermes/hermes_link.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class HermesLinkTest : public ::testing::Test {
protected:
    void SetUp() override { hermes_link::use_loopback(); }
    void TearDown() override
    {
        sdrio_close(0);
        radio.reset();
        hermes_link::restore();
    }

    void start_radio(hermes_sim::Options options = {})
    {
        radio = std::make_unique<hermes_sim::Radio>(options);
        std::string error;
        ASSERT_TRUE(radio->start(&error)) << error;
    }

    void open_radio() { ASSERT_EQ(sdrio_open(0, "hermes", "type=hermes"), 0); }

    // Both receivers configured at `rate` and streaming.
    void stream(double rate)
    {
        open_radio();
        ASSERT_EQ(sdrio_rx_config(0, 7.1e6, rate, 150000, 10, false), 0);
        ASSERT_EQ(sdrio_rx_config(1, 7.1e6, rate, 150000, 10, false), 0);
        ASSERT_EQ(sdrio_start_rx_stream(0, kSdrioMaxSamples), 0);
        ASSERT_EQ(sdrio_start_rx_stream(1, kSdrioMaxSamples), 0);
    }

    // Reads `total` samples of both receivers in blocks, as the SDR thread
    // does, and counts the samples out of the pattern.
    int64_t read_counting(int64_t total, int block = 2048)
    {
        std::vector<sdrio_sample> buffer(static_cast<size_t>(block));
        int64_t breaks = 0;
        for (int64_t done = 0; done < total; done += block) {
            for (int channel = 0; channel < 2; ++channel) {
                EXPECT_EQ(sdrio_read(channel, buffer.data(), block), 0);
                breaks += hermes_link::pattern_breaks(buffer.data(), block, channel, next[channel]);
            }
        }
        return breaks;
    }

    std::unique_ptr<hermes_sim::Radio> radio;
    LogCapture log;
    int64_t next[2] = {-1, -1};
};
