// Every USB family's device opened, streaming, closed, opened and streaming
// again, then destroyed without a close: each library handle and stream the
// opens made is released once, and the sanitizer build's leak check finds
// nothing left behind. A failed open gives no device and says why.
#include "radio/drivers/hackrf.h"
#include "radio/sdrio_device.h"

#include "fake_bladerf.h"
#include "fake_hackrf.h"
#include "fake_lime.h"
#include "fake_uhd.h"
#include "platform/sdrplay/mir_sdr_script.h"
#include "resample_double.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct Family {
    const char *name;
    SdrioFactory open;
    const char *args;
    void (*reset)();
    // How often the fake saw the call.
    int (*count)(const std::string &call);
    // What each open or stream start makes and what releases it.
    std::vector<std::pair<std::string, std::string>> balanced;
    // Makes the next open fail, and how its reason begins.
    void (*fail_open)();
    const char *reason;
};

void PrintTo(const Family &family, std::ostream *os)
{
    *os << family.name;
}

int count_hackrf(const std::string &call)
{
    if (call == "resampler made")
        return resample_double().created;
    if (call == "resampler destroyed")
        return resample_double().destroyed;
    return static_cast<int>(fake_hackrf().args_of(call).size());
}

const Family kFamilies[] = {
    {"hackrf", open_hackrf_device, "",
     [] {
         fake_hackrf().reset();
         fake_hackrf_set_present(true);
         resample_double() = {};
     },
     count_hackrf,
     {{"hackrf_init", "hackrf_exit"}, {"hackrf_open", "hackrf_close"}, {"resampler made", "resampler destroyed"}},
     [] { fake_hackrf_set_present(false); }, "The HackRF did not open: "},
    {"lime", open_lime_device, "", fake_lime_reset,
     [](const std::string &call) { return static_cast<int>(fake_lime_calls().args_of(call).size()); },
     {{"LMS_Open", "LMS_Close"}, {"LMS_SetupStream", "LMS_DestroyStream"}},
     [] { fake_lime_calls().fail("LMS_Open", -1); }, "The LimeSDR did not open: "},
    {"ettus", open_ettus_device, "type=b200", fake_uhd_reset,
     [](const std::string &call) { return static_cast<int>(fake_uhd_calls().args_of(call).size()); },
     {{"uhd_usrp_make", "uhd_usrp_free"},
      {"uhd_rx_streamer_make", "uhd_rx_streamer_free"},
      {"uhd_rx_metadata_make", "uhd_rx_metadata_free"}},
     [] { fake_uhd().present = false; }, "The Ettus radio did not open: "},
    {"bladerf", open_bladerf_device, "", fake_bladerf_reset,
     [](const std::string &call) { return static_cast<int>(fake_bladerf_calls().args_of(call).size()); },
     {{"bladerf_open_with_devinfo", "bladerf_close"}},
     [] { fake_bladerf_calls().fail("bladerf_open_with_devinfo", -1); }, "The bladeRF did not open: "},
    {"sdrplay", open_sdrplay_device, "",
     [] {
         mir_sdr_script_reset();
         mir_sdr_script_set_devices({{"1234", "0", 2, 1}});
     },
     [](const std::string &call) { return static_cast<int>(mir_sdr_script_args_of(call).size()); },
     {{"mir_sdr_SetDeviceIdx", "mir_sdr_ReleaseDeviceIdx"}, {"mir_sdr_StreamInit", "mir_sdr_StreamUninit"}},
     [] { mir_sdr_script_fail("mir_sdr_GetDevices", 1); }, "No SDRplay radio was found: "},
};

class DeviceCycle : public testing::TestWithParam<Family> {
protected:
    std::unique_ptr<SdrioDevice> open_streaming()
    {
        SdrioOpened opened = GetParam().open(0, GetParam().args);
        EXPECT_EQ(opened.status, 0);
        if (opened.device) {
            EXPECT_EQ(opened.device->set_rx_sample_rate(0, 192000), 0);
            EXPECT_EQ(opened.device->start_rx_stream(0, 4096), 0);
        }
        return std::move(opened.device);
    }
};

TEST_P(DeviceCycle, OpenCloseOpenReleasesEverythingTheOpensMade)
{
    GetParam().reset();
    std::unique_ptr<SdrioDevice> first = open_streaming();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->close(), 0);
    first.reset();
    std::unique_ptr<SdrioDevice> second = open_streaming();
    ASSERT_NE(second, nullptr);
    second.reset();  // the destructor releases what a close would
    for (const auto &[made, released] : GetParam().balanced) {
        EXPECT_EQ(GetParam().count(made), 2) << made;
        EXPECT_EQ(GetParam().count(released), 2) << released;
    }
}

// A failed open answers no device, and its reason for the operator.
TEST_P(DeviceCycle, AFailedOpenAnswersNoDeviceAndItsReason)
{
    GetParam().reset();
    GetParam().fail_open();
    const SdrioOpened opened = GetParam().open(0, GetParam().args);
    EXPECT_NE(opened.status, 0);
    EXPECT_EQ(opened.device, nullptr);
    EXPECT_EQ(opened.error.rfind(GetParam().reason, 0), 0u) << opened.error;
}

INSTANTIATE_TEST_SUITE_P(Fakes, DeviceCycle, testing::ValuesIn(kFamilies),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
