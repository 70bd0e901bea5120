// Each family opened through its real library with no radio attached: the
// open fails with the library's error in the log and no device is made.
#include "radio/sdrio_device.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

struct Family {
    const char *name;
    SdrioFactory open;
    const char *args;
    const char *failure_line;  // the start of the line naming the library's error
};

void PrintTo(const Family &family, std::ostream *os)
{
    *os << family.name;
}

class NoRadioAttached : public testing::TestWithParam<Family> {};

TEST_P(NoRadioAttached, OpenFailsCleanlyAndLeavesNothingOpen)
{
    LogCapture log;
    const SdrioOpened opened = GetParam().open(0, GetParam().args);
    EXPECT_NE(opened.status, 0);
    EXPECT_EQ(opened.device, nullptr);
    const QStringList lines = log.lines();
    EXPECT_TRUE(log.has_prefix(GetParam().failure_line)) << lines.join('\n').toStdString();
}

// UHD is told the USB family it looks for, so it searches no network.
INSTANTIATE_TEST_SUITE_P(Library, NoRadioAttached,
                         testing::Values(Family{"hackrf", open_hackrf_device, "", "HackRF"},
                                         Family{"lime", open_lime_device, "", "LMS_Open error:"},
                                         Family{"ettus", open_ettus_device, "type=b200", "Ettus open failed:"},
                                         Family{"bladerf", open_bladerf_device, "", "BladeRF open failed:"},
                                         Family{"sdrplay", open_sdrplay_device, "", "No SdrPlay devices found"}));

TEST(NoRadioAttachedHackrf, FailureNamesTheLibrarysError)
{
    LogCapture log;
    EXPECT_NE(open_hackrf_device(0, "").status, 0);
    EXPECT_TRUE(log.has_prefix("hackrf_open failed, status=")
                || log.has_prefix("Could not initialze HackRF library"))
        << log.lines().join('\n').toStdString();
}

}  // namespace
