// When the DIGIO control port and the rig-control port clash: the same port
// while both are in use (the DIGIO port enabled, the radio an mcHF, which
// opens the rig-control port with it), told in the words of the dialog where
// the port is chosen.
#include "control/port_clash.h"

#include <gtest/gtest.h>

namespace {

struct ClashCase {
    const char *name;
    SerialPortSettings digio;
    SerialPortSettings rig;
    const char *device;
    const char *digio_note;  // in the DIGIO dialog; "" for none
    const char *rig_note;    // in the rig-control dialog
};

SerialPortSettings port(bool enabled, int index)
{
    return {enabled, index, 7, 1, 0, 0, 0};
}

TEST(PortClash, SamePortWhileBothAreInUseIsToldWhereItIsChosen)
{
    const ClashCase cases[] = {
        {"both in use", port(true, 2), port(false, 2), "mchf", "COM3 is already used by rig control (the mcHF's CAT port)",
         "COM3 is already used by the DIGIO control port"},
        {"rig Enabled box gates nothing", port(true, 15), port(true, 15), "mchf",
         "COM16 is already used by rig control (the mcHF's CAT port)",
         "COM16 is already used by the DIGIO control port"},
        {"DIGIO port disabled", port(false, 2), port(false, 2), "mchf", "", ""},
        {"radio without rig control", port(true, 2), port(false, 2), "hermes", "", ""},
        {"name that opens no mcHF", port(true, 2), port(false, 2), "MCHF", "", ""},
        {"no radio named", port(true, 2), port(false, 2), nullptr, "", ""},
        {"other ports", port(true, 2), port(false, 3), "mchf", "", ""},
        {"no port chosen", port(true, -1), port(false, -1), "mchf", "", ""},
    };
    for (const ClashCase &c : cases) {
        EXPECT_EQ(port_clash_note(PortChooser::Digio, c.digio, c.rig, c.device).toStdString(), c.digio_note)
            << c.name;
        EXPECT_EQ(port_clash_note(PortChooser::RigControl, c.digio, c.rig, c.device).toStdString(), c.rig_note)
            << c.name;
    }
}

}  // namespace
