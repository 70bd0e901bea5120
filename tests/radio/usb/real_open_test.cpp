// Each family opened through its real library with no radio attached: the
// open fails with the library's error in the log, nothing stays open and
// every later call answers -1.
#include "radio/sdrio_driver.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

struct Family {
    const SdrioDriver *driver;
    const char *args;
    const char *failure_line;  // the start of the line naming the library's error
};

void PrintTo(const Family &family, std::ostream *os)
{
    *os << family.driver->family;
}

class NoRadioAttached : public testing::TestWithParam<Family> {};

TEST_P(NoRadioAttached, OpenFailsCleanlyAndLeavesNothingOpen)
{
    const SdrioDriver &driver = *GetParam().driver;
    LogCapture log;
    EXPECT_NE(driver.open_device(0, GetParam().args), 0);
    const QStringList lines = log.lines();
    EXPECT_TRUE(log.has_prefix(GetParam().failure_line)) << lines.join('\n').toStdString();
    sdrio_sample sample{};
    EXPECT_EQ(driver.set_rx_frequency(0, 7.1e6), -1);
    EXPECT_EQ(driver.set_rx_gain(0, 20), -1);
    EXPECT_EQ(driver.read(0, &sample, 1), -1);
    EXPECT_EQ(driver.stop_rx_stream(0), -1);
    EXPECT_EQ(driver.close_device(0), -1);
}

// UHD is told the USB family it looks for, so it searches no network.
INSTANTIATE_TEST_SUITE_P(Library, NoRadioAttached,
                         testing::Values(Family{&hackrf_sdrio_driver, "", "HackRF"},
                                         Family{&lime_sdrio_driver, "", "LMS_Open error:"},
                                         Family{&ettus_sdrio_driver, "type=b200", "Ettus open failed:"},
                                         Family{&bladerf_sdrio_driver, "", "BladeRF open failed:"},
                                         Family{&sdrplay_sdrio_driver, "", "No SdrPlay devices found"}));

TEST(DriverTables, OperationsAFamilyLacksAnswerWithoutItsDriver)
{
    for (const SdrioDriver *driver : {&hackrf_sdrio_driver, &bladerf_sdrio_driver}) {
        EXPECT_EQ(driver->gpio_config(0), 0) << driver->family;
        EXPECT_EQ(driver->gpio_write(0, 3), 0) << driver->family;
        EXPECT_EQ(driver->set_channel_mode(0, 1), 0) << driver->family;
    }
    EXPECT_EQ(lime_sdrio_driver.set_channel_mode(0, 1), 0);
    EXPECT_EQ(ettus_sdrio_driver.gpio_write(0, 3), 0);
    EXPECT_STREQ(ettus_sdrio_driver.family, "ettus");
}

TEST(NoRadioAttachedHackrf, FailureNamesTheLibrarysError)
{
    LogCapture log;
    EXPECT_NE(hackrf_sdrio_driver.open_device(0, ""), 0);
    EXPECT_TRUE(log.has_prefix("hackrf_open failed, status=")
                || log.has_prefix("Could not initialze HackRF library"))
        << log.lines().join('\n').toStdString();
}

}  // namespace
