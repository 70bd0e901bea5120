// Why a serial port did not open, from QSerialPort's error: each error's
// words, and the words real ports give (a missing port, a busy one, a device
// that is no serial line).
#include "platform/serial/serial_open_failure.h"
#include "platform/serial/serial_port_name.h"
#include "tests/support/test_home.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <memory>

namespace {

struct ReasonCase {
    QSerialPort::SerialPortError error;
    const char *error_text;
    const char *reason;
};

TEST(SerialOpenReason, EachErrorInTheWordsOfTheStatusLine)
{
    const ReasonCase cases[] = {
        {QSerialPort::DeviceNotFoundError, "No such file or directory", "no such port"},
        {QSerialPort::PermissionError, "Permission denied", "permission denied"},
        {QSerialPort::PermissionError, "Permission error while locking the device", "busy"},
        {QSerialPort::PermissionError, "Device or resource busy", "busy"},
        {QSerialPort::UnsupportedOperationError, "Inappropriate ioctl for device", "not a serial port"},
        {QSerialPort::ResourceError, "Input/output error", "Input/output error"},
        {QSerialPort::UnknownError, "", "unknown error"},
        {QSerialPort::NoError, "Unknown error", "unknown error"},
    };
    for (const ReasonCase &c : cases)
        EXPECT_EQ(serial_open_reason(c.error, QString::fromLatin1(c.error_text)), c.reason) << c.error_text;
}

SerialOpenFailure open_failure(const QString &name)
{
    QSerialPort port;
    port.setPortName(name);
    SerialOpenFailure failure;
    const bool opened = serial_port_open(port, 7, failure);
    EXPECT_EQ(opened, !failure.failed()) << name.toStdString();
    return failure;
}

// Qt's open locks a port by its bare name, in the first lock folder it may
// write to, before it looks for the device: a missing "COM7" that another
// program tries at the same moment must still be told missing, not busy.
TEST(SerialOpenFailureOfRealPorts, MissingPortIsMissingWhileAnotherTriesTheSameName)
{
    ScopedHome home;
    std::unique_ptr<QLockFile> other;
    for (const char *folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp"}) {
        const QFileInfo info(QString::fromLatin1(folder));
        if (info.isDir() && info.isReadable() && info.isWritable()) {
            other = std::make_unique<QLockFile>(QString::fromLatin1(folder) + "/LCK..COM7");
            break;
        }
    }
    if (!other || !other->tryLock(0))
        GTEST_SKIP() << "no lock folder to stand in for another program";
    EXPECT_EQ(open_failure(serial_port_system_name("COM7")), (SerialOpenFailure{7, "no such port"}));
}

TEST(SerialOpenFailureOfRealPorts, MissingBusyAndNotASerialLine)
{
    // An open port's notifiers want the application's thread.
    static int argc = 1;
    static char name[] = "serial_open_failure_test";
    static char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ScopedHome home;
    EXPECT_EQ(open_failure(serial_port_system_name("COM7")), (SerialOpenFailure{7, "no such port"}));

    int master = -1, slave = -1;
    char slave_name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, slave_name, nullptr, nullptr), 0);
    ::close(slave);
    ASSERT_TRUE(QFile::link(slave_name, home.settingsFolder() + "COM7"));
    QSerialPort holder;
    holder.setPortName(serial_port_system_name("COM7"));
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();
    EXPECT_EQ(open_failure(serial_port_system_name("COM7")), (SerialOpenFailure{7, "busy"}));
    holder.close();
    EXPECT_FALSE(open_failure(serial_port_system_name("COM7")).failed());
    ::close(master);

    EXPECT_EQ(open_failure("/dev/null"), (SerialOpenFailure{7, "not a serial port"}));
}

}  // namespace
