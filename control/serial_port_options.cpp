#include "control/serial_port_options.h"

#include <QComboBox>

QStringList serial_option_items(SerialOption option)
{
    switch (option) {
    case kSerialPort: {
        QStringList ports;
        for (int k = 1; k <= 16; ++k)
            ports << QStringLiteral("COM%1").arg(k);
        return ports;
    }
    case kSerialBaud:
        return {"1200", "2400", "4800", "9600", "14400", "19200", "38400", "57600"};
    case kSerialDataBits:
        return {"7", "8"};
    case kSerialStopBits:
        return {"1", "1.5", "2"};
    case kSerialParity:
        return {"None", "Odd", "Even", "Mark", "Space"};
    case kSerialFlow:
        return {"None", "Hardware", "Software", "Custom"};
    case kSerialOptionCount:
        break;
    }
    return {};
}

int SerialPortSettings::*serial_option_field(SerialOption option)
{
    switch (option) {
    case kSerialPort: return &SerialPortSettings::Port;
    case kSerialBaud: return &SerialPortSettings::BaudRate;
    case kSerialDataBits: return &SerialPortSettings::DataBits;
    case kSerialStopBits: return &SerialPortSettings::StopBits;
    case kSerialParity: return &SerialPortSettings::Parity;
    case kSerialFlow: return &SerialPortSettings::FlowControl;
    case kSerialOptionCount: break;
    }
    return nullptr;
}

void serial_options_show(const SerialPortSettings &settings, const SerialCombos &combos)
{
    for (int option = 0; option < kSerialOptionCount; ++option) {
        QComboBox *combo = combos[size_t(option)];
        const int index = settings.*serial_option_field(SerialOption(option));
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
}

void serial_options_connect(const SerialCombos &combos, QObject *receiver)
{
    const char *const slot_names[kSerialOptionCount] = {
        SLOT(PortChanged(int)),     SLOT(BaudRateChanged(int)), SLOT(DataBitsChanged(int)),
        SLOT(StopBitsChanged(int)), SLOT(ParityChanged(int)),   SLOT(FlowControlChanged(int))};
    for (int option = 0; option < kSerialOptionCount; ++option)
        QObject::connect(combos[size_t(option)], SIGNAL(currentIndexChanged(int)), receiver, slot_names[option]);
}
