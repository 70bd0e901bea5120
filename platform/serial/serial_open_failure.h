// Why a serial port did not open, in the words the status line and the log
// use. The ports are known to the operator by their "COMn" numbers.
#pragma once

#include <QSerialPort>
#include <QString>

// A port that did not open: its COM number and why. The default value is no
// failure (the port opened, or none is wanted).
struct SerialOpenFailure {
    int com = 0;
    QString reason;

    bool failed() const { return !reason.isEmpty(); }
    bool operator==(const SerialOpenFailure &) const = default;
};

// The reason of a failed open from the port's error and its error text:
// "no such port", "permission denied", "busy" (another program, or another
// part of this one, holds it), "not a serial port"; the port's own text for
// any other error.
QString serial_open_reason(QSerialPort::SerialPortError error, const QString &error_text);

// Opens `port` for reading and writing as COM port `com`; on failure says why
// in `failure`. A device that does not exist is told so before Qt's open,
// which would first take a lock file named after the bare port name
// ("LCK..COM5"): every program that tries a missing port of that name at the
// same moment would otherwise find it "busy".
bool serial_port_open(QSerialPort &port, int com, SerialOpenFailure &failure);
