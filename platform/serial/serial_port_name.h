// Serial ports keep their "COMn" names in settings and dialogs. On Linux a
// "COMn" file in the settings folder (a link to /dev/ttyUSB0, or one that
// socat makes to a pseudo-terminal) stands for that port.
#pragma once

#include <QString>

// "COM" + (port + 1), as shown to the operator.
QString serial_port_com_name(int port);

// The name to hand QSerialPort: the settings-folder link when one exists,
// otherwise the "COMn" name unchanged.
QString serial_port_system_name(const QString &com_name);
