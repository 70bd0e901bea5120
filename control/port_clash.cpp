#include "control/port_clash.h"

#include "control/digio.h"
#include "platform/serial/serial_port_name.h"
#include "radio/sdrio_families.h"
#include "radio/sdrio_types.h"

#include <cstring>

QString port_clash_note(PortChooser chooser, const SerialPortSettings &digio, const SerialPortSettings &rig,
                        const char *device_name)
{
    const bool rig_in_use = device_name && std::strcmp(device_name, sdrio_family_names[SDRIO_MCHF]) == 0;
    if (!digio.PortEnabled || !rig_in_use || digio.Port < 0 || digio.Port != rig.Port)
        return {};
    const QString port = serial_port_com_name(digio.Port);
    return chooser == PortChooser::Digio
               ? QStringLiteral("%1 is already used by rig control (the mcHF's CAT port)").arg(port)
               : QStringLiteral("%1 is already used by the DIGIO control port").arg(port);
}

QString port_clash_note(PortChooser chooser)
{
    return port_clash_note(chooser, digio_serial_settings(), cat_options.Serial, sdr_settings.DeviceName);
}
