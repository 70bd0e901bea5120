// The status line's word on the serial ports that do not open: the CAT
// server's (DIGIO) port, which the server tries again every second while it
// is enabled, and the rig-control port, which the mcHF opens with the radio.
// Each is told, with the port and why, from its failure until the port
// opens or is no longer wanted.
#pragma once

#include "platform/serial/serial_open_failure.h"

#include <QString>

class PortNotes {
public:
    // A port's latest open result (the default value: it opened, or is not
    // wanted). True when the text changes.
    bool set_digio(const SerialOpenFailure &result) { return set(digio_, result); }
    bool set_rig_control(const SerialOpenFailure &result) { return set(rig_control_, result); }

    // Empty while both ports are fine.
    QString text() const;

private:
    static bool set(SerialOpenFailure &held, const SerialOpenFailure &result);

    SerialOpenFailure digio_;
    SerialOpenFailure rig_control_;
};
