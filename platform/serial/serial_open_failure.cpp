#include "platform/serial/serial_open_failure.h"

#include <QFileInfo>

QString serial_open_reason(QSerialPort::SerialPortError error, const QString &error_text)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("no such port");
    case QSerialPort::PermissionError:
        // One error for both: a port whose lock another holder has (Qt's
        // lock-file text) or that the system reports busy is in use; any
        // other is a matter of rights.
        if (error_text.contains(QLatin1String("lock"), Qt::CaseInsensitive) ||
            error_text.contains(QLatin1String("busy"), Qt::CaseInsensitive))
            return QStringLiteral("busy");
        return QStringLiteral("permission denied");
    case QSerialPort::UnsupportedOperationError:
        return QStringLiteral("not a serial port");
    default:
        return error == QSerialPort::NoError || error_text.isEmpty() ? QStringLiteral("unknown error")
                                                                      : error_text;
    }
}

bool serial_port_open(QSerialPort &port, int com, SerialOpenFailure &failure)
{
    // Where Qt looks for a port of this name: a path as it is, a bare name
    // under /dev.
    const QString name = port.portName();
    const QString device = name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
    if (!QFileInfo::exists(device)) {
        failure = {com, serial_open_reason(QSerialPort::DeviceNotFoundError, {})};
        return false;
    }
    if (port.open(QIODevice::ReadWrite)) {
        failure = {};
        return true;
    }
    failure = {com, serial_open_reason(port.error(), port.errorString())};
    return false;
}
