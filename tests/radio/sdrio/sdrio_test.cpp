// The dispatch layer: device selection, the stopping rule of the two
// configurations, unknown and unbuilt families, and the demo device.
#include "radio/sdrio.h"

#include "core/settings.h"
#include "radio/drivers/demo.h"
#include "radio/sdrio_families.h"
#include "tests/support/log_capture.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A family whose every operation is recorded and answers a chosen status.
std::vector<std::string> calls;
std::map<std::string, int> answers;

// Records the call before looking up its status, so a failing step appears in the list too and the
// tests can see where a sequence stopped.
int answer(const char *op)
{
    calls.push_back(op);
    const auto it = answers.find(op);
    return it == answers.end() ? 0 : it->second;
}

// The fake devices alive now.
int live_devices = 0;

// Every operation of the device answers the status chosen for it.
class FakeDevice final : public SdrioDevice {
public:
    FakeDevice() { ++live_devices; }
    ~FakeDevice() override { --live_devices; }
    int close() override { return answer("close"); }
    int gpio_config(int) override { return answer("gpio_config"); }
    int gpio_write(int, int) override { return answer("gpio_write"); }
    int read(int, sdrio_sample *, int) override { return answer("read"); }
    int write(int, sdrio_sample *, int) override { return answer("write"); }
    int set_rx_sample_rate(int, double) override { return answer("rx_rate"); }
    int set_rx_bandwidth(int, double) override { return answer("rx_bandwidth"); }
    int set_rx_gain(int, double) override { return answer("rx_gain"); }
    int set_rx_agc(int, int) override { return answer("rx_agc"); }
    int set_rx_frequency(int, double) override { return answer("rx_frequency"); }
    int set_rx_antenna(int, const char *) override { return answer("rx_antenna"); }
    int set_tx_sample_rate(int, double) override { return answer("tx_rate"); }
    int set_tx_bandwidth(int, double) override { return answer("tx_bandwidth"); }
    int set_tx_gain(int, double) override { return answer("tx_gain"); }
    int set_tx_frequency(int, double) override { return answer("tx_frequency"); }
    int set_tx_antenna(int, const char *) override { return answer("tx_antenna"); }
    int set_channel_mode(int, int) override { return answer("channel_mode"); }
    int start_rx_stream(int, int) override { return answer("start_rx"); }
    int start_tx_stream(int, int) override { return answer("start_tx"); }
    int stop_rx_stream(int) override { return answer("stop_rx"); }
};

// Makes a device even when the chosen status is a failure; the test of a failed open relies on
// that device being gone again, with live_devices back at 0.
SdrioOpened open_fake(int, const char *)
{
    return sdrio_opened(answer("open"), std::make_unique<FakeDevice>());
}

// Puts the fake behind every device type except those kept, and restores
// the real list afterwards.
class Sdrio : public ::testing::Test {
protected:
    // The order matters: the factories are replaced before the first open, so no real driver runs,
    // and the records are cleared after the opens, so a test sees just its own calls and log
    // lines.
    void SetUp() override
    {
        for (int type = 0; type < kSdrioFamilyCount; ++type)
            sdrio_registry().set_factory(type, open_fake);
        // The two receive channels hold an open fake.
        answers.clear();
        sdr_settings.DeviceChosen = 1;
        sdr_settings.SdrDevice = SDRIO_HERMES;
        ASSERT_EQ(sdrio_open(0, "fake", ""), 0);
        ASSERT_EQ(sdrio_open(1, "fake", ""), 0);
        calls.clear();
        log.clear();
        // Tests start as a process does before its first open: the next sdrio_open may choose the
        // family. Those that need a fixed type set this back to 1.
        sdr_settings.DeviceChosen = 0;
    }
    void TearDown() override
    {
        // Empties the channels so that no fake outlives its test; the close test counts on exactly
        // two live devices at its start.
        for (int channel = 0; channel < kSdrioChannels; ++channel)
            sdrio_registry().exchange(channel, nullptr);
        for (int type = 0; type < kSdrioFamilyCount; ++type)
            sdrio_registry().set_factory(type, sdrio_built_families[type]);
    }

    LogCapture log;
};

struct SelectCase {
    const char *name;
    const char *device_name;
    int loaded;
    int chosen;
};

void PrintTo(const SelectCase &c, std::ostream *os) { *os << c.name; }

// Sdrio is already a ::testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Selection : public Sdrio, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(Selection, FirstOpenPicksTheFamilyByExactName)
{
    const SelectCase &c = GetParam();
    // Rows whose name matches start from a different type, so an open that changed nothing would
    // fail them. That is why hermes, which is type 4, starts from 0.
    sdr_settings.SdrDevice = c.loaded;
    EXPECT_EQ(sdrio_open(0, c.device_name, "args"), 0);
    EXPECT_EQ(sdr_settings.SdrDevice, c.chosen);
    EXPECT_EQ(sdr_settings.DeviceChosen, 1);
    EXPECT_STREQ(sdr_settings.DeviceName, c.device_name);
    EXPECT_TRUE(log.has("sdrio open status=0"));
}

// The last three rows match no family and keep the loaded type: "Demo" shows that case counts, and
// "demo2" that a matching beginning is not enough.
INSTANTIATE_TEST_SUITE_P(Table, Selection,
                         ::testing::Values(SelectCase{"demo", "demo", 4, SDRIO_DEMO},
                                           SelectCase{"bladerf", "bladerf", 4, SDRIO_BLADERF},
                                           SelectCase{"ettus", "ettus", 4, SDRIO_ETTUS},
                                           SelectCase{"hackrf", "hackrf", 4, SDRIO_HACKRF},
                                           SelectCase{"lime", "lime", 4, SDRIO_LIME},
                                           SelectCase{"mchf", "mchf", 4, SDRIO_MCHF},
                                           SelectCase{"sdrplay", "sdrplay", 4, SDRIO_SDRPLAY},
                                           SelectCase{"hermes", "hermes", 0, SDRIO_HERMES},
                                           SelectCase{"unknownKeepsLoaded", "radio", 3, SDRIO_HACKRF},
                                           SelectCase{"caseDiffers", "Demo", 4, SDRIO_HERMES},
                                           SelectCase{"longerName", "demo2", 4, SDRIO_HERMES}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Sdrio, SelectionIsMadeOncePerProcess)
{
    sdrio_open(0, "lime", "first");
    // DeviceChosen is 1 after the first open, so this one leaves both the type and the stored name
    // as lime.
    sdrio_open(0, "demo", "second");
    EXPECT_EQ(sdr_settings.SdrDevice, SDRIO_LIME);
    EXPECT_STREQ(sdr_settings.DeviceName, "lime");
    // The caller may pass the fields themselves.
    sdr_settings.DeviceChosen = 0;
    // Here the source and the target of the stored strings are the same memory; clearing the
    // target before copying would lose "first".
    EXPECT_EQ(sdrio_open(0, sdr_settings.DeviceName, sdr_settings.DeviceArgs), 0);
    EXPECT_STREQ(sdr_settings.DeviceArgs, "first");
}

TEST_F(Sdrio, RxConfigStopsAtTheFirstFailingStep)
{
    // Bandwidth is the second of five steps: the rate succeeds, the bandwidth answers -7, and
    // gain, AGC and frequency are not tried. The -7 is both returned and logged as the overall
    // status.
    answers["rx_bandwidth"] = -7;
    EXPECT_EQ(sdrio_rx_config(0, 7.1e6, 192000, 150000, 30, true), -7);
    EXPECT_EQ(calls, (std::vector<std::string>{"rx_rate", "rx_bandwidth"}));
    EXPECT_TRUE(log.has("sdrio setting rx sample rate: 192000.00, status=0"));
    EXPECT_TRUE(log.has("sdrio setting rx bandwidth: 150000.00, status=-7"));
    EXPECT_FALSE(log.has("Gain"));
    EXPECT_FALSE(log.has("AGC"));
    EXPECT_TRUE(log.has("sdrio rx configuration status=-7"));
}

TEST_F(Sdrio, RxConfigRunsFiveStepsInOrder)
{
    EXPECT_EQ(sdrio_rx_config(1, 7.1e6, 192000, 150000, 30, true), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"rx_rate", "rx_bandwidth", "rx_gain", "rx_agc", "rx_frequency"}));
    EXPECT_TRUE(log.has("sdrio setting rx AGC to 1, status=0"));
    EXPECT_TRUE(log.has("sdrio setting rx frequency to 7.10000MHz, status=0"));
}

TEST_F(Sdrio, TxConfigStopsAtANotSupportedSampleRate)
{
    // Not supported, -2, counts as a failure like any other: it stops the sequence instead of
    // being skipped over.
    answers["tx_rate"] = SDRIO_NOT_SUPPORTED;
    EXPECT_EQ(sdrio_tx_config(0, 7.1e6, 48000, 20000, 50), SDRIO_NOT_SUPPORTED);
    EXPECT_EQ(calls, (std::vector<std::string>{"tx_rate"}));
    EXPECT_TRUE(log.has("sdrio tx configuration status=-2"));
    answers.clear();
    calls.clear();
    EXPECT_EQ(sdrio_tx_config(0, 7.1e6, 48000, 20000, 50), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"tx_rate", "tx_bandwidth", "tx_gain", "tx_frequency"}));
}

// Every operation once, with its status.
std::vector<int> every_operation()
{
    sdrio_sample block[4] = {};
    // A braced list is evaluated from left to right, so the open comes first and the close last.
    // DemoDeviceAnswers compares by position: adding or moving an operation here means changing
    // its expected list as well.
    return {sdrio_open(0, "x", ""),
            sdrio_gpio_config(0),
            sdrio_gpio_write(0, 3),
            sdrio_rx_config(0, 1e6, 48000, 1e4, 10, false),
            sdrio_tx_config(0, 1e6, 48000, 1e4, 10),
            sdrio_set_rx_frequency(0, 1e6),
            sdrio_set_rx_bandwidth(0, 1e4),
            sdrio_set_rx_gain(0, 1),
            sdrio_set_rx_antenna(0, "A"),
            sdrio_set_tx_frequency(0, 1e6),
            sdrio_set_tx_bandwidth(0, 1e4),
            sdrio_set_tx_gain(0, 1),
            sdrio_set_tx_antenna(0, "A"),
            sdrio_set_channel_mode(0, 1),
            sdrio_start_rx_stream(0, kSdrioMaxSamples),
            sdrio_start_tx_stream(0, kSdrioMaxSamples),
            sdrio_stop_rx_stream(0),
            sdrio_read(0, block, 4),
            sdrio_write(0, block, 4),
            sdrio_close(0)};
}

TEST_F(Sdrio, UnknownDeviceTypeAnswersMinusOneAndCallsNothing)
{
    sdr_settings.DeviceChosen = 1;
    // No family has type 9. The fakes from SetUp are still open on channels 0 and 1, so the empty
    // call list shows that an unknown type is refused before an open device is used.
    sdr_settings.SdrDevice = 9;
    const std::vector<int> statuses = every_operation();
    EXPECT_EQ(statuses, std::vector<int>(statuses.size(), SDRIO_ERROR));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Sdrio, FamilyNotBuiltAnswersMinusOneWithALine)
{
    // A null factory stands for a family left out of the build. The type is known, so the log can
    // name it, but the statuses are -1 as for an unknown type.
    sdrio_registry().set_factory(SDRIO_HACKRF, nullptr);
    sdr_settings.DeviceChosen = 1;
    sdr_settings.SdrDevice = SDRIO_HACKRF;
    const std::vector<int> statuses = every_operation();
    EXPECT_EQ(statuses, std::vector<int>(statuses.size(), SDRIO_ERROR));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.has("sdrio: the hackrf driver is not built"));
}

TEST_F(Sdrio, GpioWriteNeverLogs)
{
    sdr_settings.DeviceChosen = 1;
    // The unknown type 9 is in the list because its error path must be silent too.
    for (int type : {int(SDRIO_DEMO), int(SDRIO_HERMES), 9}) {
        sdr_settings.SdrDevice = type;
        sdrio_gpio_write(0, 5);
    }
    EXPECT_TRUE(log.all().empty());
}

TEST_F(Sdrio, DemoDeviceAnswers)
{
    sdrio_registry().set_factory(SDRIO_DEMO, open_demo_device);
    sdr_settings.DeviceChosen = 0;
    ASSERT_EQ(sdrio_open(0, "demo", ""), 0);
    sdr_settings.Rx[0].RxSampleRate = 48000;
    const std::vector<int> statuses = every_operation();
    // By position: the two GPIO calls, second and third, and the read and write, just before the
    // last, answer -1; the final close still answers 0.
    const std::vector<int> expected = {0, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, 0};
    EXPECT_EQ(statuses, expected);
}

TEST_F(Sdrio, DemoReadIsPacedAndItsLineRateLimited)
{
    sdrio_registry().set_factory(SDRIO_DEMO, open_demo_device);
    sdr_settings.DeviceChosen = 1;
    sdr_settings.SdrDevice = SDRIO_DEMO;
    ASSERT_EQ(sdrio_open(0, "demo", ""), 0);
    sdr_settings.Rx[0].RxSampleRate = 48000;
    std::vector<sdrio_sample> block(2400);  // 50 ms at 48 kS/s
    QElapsedTimer timer;
    timer.start();
    // Five reads of 50 ms make 250 ms, and a read has to wait although it fails, or a caller
    // looping on it would spin. The bound of 240 leaves 10 ms for timer rounding.
    for (int pass = 0; pass < 5; ++pass)
        EXPECT_EQ(sdrio_read(0, block.data(), int(block.size())), SDRIO_ERROR);
    EXPECT_GE(timer.elapsed(), 240);
    EXPECT_LE(log.count("demo device has no samples"), 1);
}

TEST_F(Sdrio, CloseDestroysTheDeviceAndASecondOpenReplacesTheFirst)
{
    sdr_settings.DeviceChosen = 1;
    EXPECT_EQ(live_devices, 2);
    // Channel 0 still holds a fake from SetUp. It is closed before the new one is opened, and the
    // count stays at 2 because one device goes as another comes.
    EXPECT_EQ(sdrio_open(0, "fake", ""), 0);
    EXPECT_EQ(live_devices, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"close", "open"}));
    EXPECT_TRUE(log.has("sdrio: closing the radio that is still open on channel 0"));
    EXPECT_EQ(sdrio_close(0), 0);
    EXPECT_EQ(sdrio_close(1), 0);
    EXPECT_EQ(live_devices, 0);
    // Nothing is open: every operation answers -1 and reaches no device.
    calls.clear();
    sdrio_sample sample{};
    EXPECT_EQ(sdrio_close(0), SDRIO_ERROR);
    EXPECT_EQ(sdrio_set_rx_frequency(0, 7e6), SDRIO_ERROR);
    EXPECT_EQ(sdrio_read(1, &sample, 1), SDRIO_ERROR);
    // An empty channel is not a lost radio, so this is false and not an error.
    EXPECT_FALSE(sdrio_radio_lost(0));
    EXPECT_TRUE(calls.empty());
    // A failed open makes no device.
    answers["open"] = -5;
    EXPECT_EQ(sdrio_open(0, "fake", ""), -5);
    EXPECT_EQ(live_devices, 0);
    EXPECT_EQ(sdrio_read(0, &sample, 1), SDRIO_ERROR);
}

TEST_F(Sdrio, ADeviceServesOnlyItsChannelUnlessItSaysOtherwise)
{
    sdr_settings.DeviceChosen = 1;
    calls.clear();
    sdrio_sample sample{};
    // Channels 0 and 1 have fakes, channel 2 has none, and a fake does not take over for a channel
    // it was not opened on.
    EXPECT_EQ(sdrio_read(2, &sample, 1), SDRIO_ERROR);
    EXPECT_TRUE(calls.empty());
    // DeviceChosen is 1 and the type is hermes, so the demo has to sit behind that type; the name
    // passed to the open does not choose it.
    sdrio_registry().set_factory(SDRIO_HERMES, open_demo_device);
    EXPECT_EQ(sdrio_close(0), 0);
    EXPECT_EQ(sdrio_close(1), 0);
    ASSERT_EQ(sdrio_open(0, "demo", ""), 0);
    EXPECT_EQ(sdrio_set_rx_frequency(5, 7e6), 0);  // the demo device serves any channel
    // Closing through channel 5 closes the one device, which was opened on channel 0, so channel 0
    // has nothing open afterwards.
    EXPECT_EQ(sdrio_close(5), 0);
    EXPECT_EQ(sdrio_set_rx_frequency(0, 7e6), SDRIO_ERROR);
}

// A device that answers only what it must: the optional operations have
// their default answers.
class PlainDevice final : public SdrioDevice {
public:
    // The class compiles only while these cover every pure virtual operation of SdrioDevice;
    // making another one mandatory breaks the build here.
    int close() override { return 0; }
    int read(int, sdrio_sample *, int) override { return 0; }
    int write(int, sdrio_sample *, int) override { return 0; }
    int set_rx_sample_rate(int, double) override { return 0; }
    int set_rx_bandwidth(int, double) override { return 0; }
    int set_rx_gain(int, double) override { return 0; }
    int set_rx_agc(int, int) override { return 0; }
    int set_rx_frequency(int, double) override { return 0; }
    int set_rx_antenna(int, const char *) override { return 0; }
    int set_tx_sample_rate(int, double) override { return 0; }
    int set_tx_bandwidth(int, double) override { return 0; }
    int set_tx_gain(int, double) override { return 0; }
    int set_tx_frequency(int, double) override { return 0; }
    int set_tx_antenna(int, const char *) override { return 0; }
    int start_rx_stream(int, int) override { return 0; }
    int start_tx_stream(int, int) override { return 0; }
    int stop_rx_stream(int) override { return 0; }
};

TEST(SdrioDeviceDefaults, OptionalOperationsAnswerWithoutTheFamily)
{
    PlainDevice device;
    double celsius = 0;
    EXPECT_EQ(device.gpio_config(0), 0);
    EXPECT_EQ(device.gpio_write(0, 3), 0);
    EXPECT_EQ(device.set_channel_mode(0, 1), 0);
    // GPIO and channel mode default to success, but a caller has to learn that no temperature was
    // read.
    EXPECT_EQ(device.get_temperature(0, &celsius), SDRIO_NOT_SUPPORTED);
    EXPECT_FALSE(device.radio_lost(0));
    EXPECT_FALSE(device.serves(1));
}

}  // namespace
