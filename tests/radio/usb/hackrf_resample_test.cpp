// The HackRF receive path end to end with the DSP engine's resampler: tones
// generated at the device rate, quantised to the device's bytes, measured at
// the requested rate.
#include "radio/drivers/hackrf.h"

#include "fake_hackrf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

constexpr double kRate = 192000;
// The driver runs the device at four times the requested rate, here 768000, so the tones must be
// generated at that rate to come out at the right frequency.
constexpr double kDeviceRate = 4 * kRate;
constexpr int kBlock = 4096;

class HackrfReceivePath : public testing::Test {
protected:
    void SetUp() override
    {
        fake_hackrf().reset();
        SdrioOpened opened = open_hackrf_device(0, "");
        ASSERT_EQ(opened.status, 0);
        radio = std::move(opened.device);
        ASSERT_EQ(radio->set_rx_sample_rate(0, kRate), 0);
        ASSERT_EQ(radio->start_rx_stream(0, kBlock), 0);
    }
    void TearDown() override
    {
        if (!radio)
            return;
        radio->stop_rx_stream(0);
        radio->close();
    }

    // Several blocks of a tone at amplitude 0.5; returns the last block read.
    std::vector<std::complex<double>> receive_tone(double frequency)
    {
        std::vector<sdrio_sample> out(kBlock);
        // Only the last of the six blocks is kept, so the resampler's start-up and the remains of
        // an earlier tone do not enter the measurement.
        for (int block = 0; block < 6; ++block) {
            std::vector<int8_t> bytes;
            // Four device pairs are needed for each sample read, so 16384 pairs feed one read of
            // 4096. The step runs on across blocks to keep the phase unbroken.
            for (int k = 0; k < 4 * kBlock; ++k, ++phase_step) {
                const double phase = 2 * std::numbers::pi * frequency * phase_step / kDeviceRate;
                // A byte of 64 stands for 64 / 128 = 0.5 of full scale.
                bytes.push_back(static_cast<int8_t>(std::lround(64 * std::cos(phase))));
                bytes.push_back(static_cast<int8_t>(std::lround(64 * std::sin(phase))));
            }
            EXPECT_EQ(fake_hackrf_deliver_rx(bytes), 0);
            EXPECT_EQ(radio->read(0, out.data(), kBlock), 0);
        }
        std::vector<std::complex<double>> samples;
        for (const sdrio_sample &s : out)
            samples.emplace_back(s.i, s.q);
        return samples;
    }

    // Sums the turn from each sample to the next, so the angle of the sum is the average phase
    // step weighted by power. The sign survives, and the range is half the rate either way, ±96000
    // Hz.
    static double frequency_of(const std::vector<std::complex<double>> &samples)
    {
        std::complex<double> turn = 0;
        for (size_t k = 1; k < samples.size(); ++k)
            turn += samples[k] * std::conj(samples[k - 1]);
        return std::arg(turn) * kRate / (2 * std::numbers::pi);
    }

    static double rms_of(const std::vector<std::complex<double>> &samples)
    {
        double power = 0;
        for (const auto &s : samples)
            power += std::norm(s);
        return std::sqrt(power / samples.size());
    }

    long long phase_step = 0;
    std::unique_ptr<SdrioDevice> radio;
};

TEST_F(HackrfReceivePath, ToneInsideTheBandKeepsItsFrequencySignAndLevel)
{
    const auto up = receive_tone(10000);
    EXPECT_NEAR(frequency_of(up), 10000, 5);
    // A complex tone has constant magnitude, so its RMS equals its amplitude of 0.5.
    EXPECT_NEAR(rms_of(up), 0.5, 0.02);
    const auto down = receive_tone(-23000);
    EXPECT_NEAR(frequency_of(down), -23000, 5);
}

TEST_F(HackrfReceivePath, ToneAboveTheRequestedRateIsRejected)
{
    // Without filtering, 150000 Hz would fold to 150000 - 192000 = -42000 Hz and remain at full
    // level. The limit of -40 dB allows an RMS below 0.005.
    const auto rejected = receive_tone(150000);
    EXPECT_LT(20 * std::log10(rms_of(rejected) / 0.5), -40.0);
}

}  // namespace
