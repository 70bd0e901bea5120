/*
 * Pins down the COM name built from a port's index, and the path a COM name resolves to when the
 * settings folder holds a link of that name.
 */
#include "platform/serial/serial_port_name.h"
#include "tests/support/test_home.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(SerialPortName, ComNamesCountFromOne)
{
    EXPECT_EQ(serial_port_com_name(0), "COM1");
    EXPECT_EQ(serial_port_com_name(1), "COM2");
}

TEST(SerialPortName, LinkInTheSettingsFolderStandsForThePort)
{
    ScopedHome home;
    const QString target = home.path() + "/pty-end";
    QFile(target).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(target, home.settingsFolder() + "COM3"));
    EXPECT_EQ(serial_port_system_name("COM3"), target);
    // No link has this name, so it comes back unchanged.
    EXPECT_EQ(serial_port_system_name("COM4"), "COM4");
    EXPECT_EQ(serial_port_system_name("../COM3"), "../COM3");
}
