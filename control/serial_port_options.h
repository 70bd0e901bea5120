// The six options of a serial line as the serial dialogs list them: each
// option's items in index order and the SerialPortSettings field its index
// is stored in.
#pragma once

#include "core/settings.h"

#include <QStringList>

enum SerialOption {
    kSerialPort,
    kSerialBaud,
    kSerialDataBits,
    kSerialStopBits,
    kSerialParity,
    kSerialFlow,
    kSerialOptionCount
};

// Item texts, index 0 first ("COM1" .. "COM16" for the port).
QStringList serial_option_items(SerialOption option);

// The field of SerialPortSettings that holds the option's index.
int SerialPortSettings::*serial_option_field(SerialOption option);
