// Whether the port chosen for the CAT server (the DIGIO control port) or for
// rig control is one the other already uses. The two only clash when both
// are in use: the CAT server's port while its Enabled box is ticked, the
// rig-control port while the radio is an mcHF (the mcHF opens it with the
// radio; rig control's own Enabled box gates nothing). The choice stays the
// operator's: the dialog only tells it.
#pragma once

#include "core/settings.h"

#include <QString>

enum class PortChooser { Digio, RigControl };

// The note the chooser's dialog shows, e.g. "COM3 is already used by the
// DIGIO control port" in the rig-control dialog; empty when the ports do not
// clash.
QString port_clash_note(PortChooser chooser, const SerialPortSettings &digio, const SerialPortSettings &rig,
                        const char *device_name);

// The same for the settings as they are now: the DIGIO port, cat_options'
// port and the radio of sdr_settings.
QString port_clash_note(PortChooser chooser);
