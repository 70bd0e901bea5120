// The six options of a serial line as the serial dialogs list them: each
// option's items in index order and the SerialPortSettings field its index
// is stored in.
#pragma once

#include "core/settings.h"

#include <QStringList>
#include <array>

class QComboBox;
class QObject;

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

using SerialCombos = std::array<QComboBox *, kSerialOptionCount>;

// Shows the stored indexes; an index outside its list shows no choice and
// the stored value stays until the operator picks an item.
void serial_options_show(const SerialPortSettings &settings, const SerialCombos &combos);

// Connects each combo's currentIndexChanged(int) to the receiver's slot of
// its option: PortChanged, BaudRateChanged, DataBitsChanged, StopBitsChanged,
// ParityChanged, FlowControlChanged (each taking the int index).
void serial_options_connect(const SerialCombos &combos, QObject *receiver);
