// The status line's word on the serial ports that do not open: each port's
// failure with its number and reason, both when both fail, and gone when the
// port opens (whatever number it has then) or is no longer wanted.
#include "mainwindow/port_notes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

enum class Port { Digio, RigControl };

struct Step {
    Port port;
    SerialOpenFailure result;
    bool changes;
    const char *text;  // the note after the step; "" for nothing
};

TEST(PortNotes, EachFailingPortIsToldUntilItOpensAndOnlyChangesRedrawTheLine)
{
    const std::vector<Step> steps = {
        {Port::Digio, {9, "no such port"}, true, "DIGIO port COM9 cannot be opened: no such port"},
        {Port::Digio, {9, "no such port"}, false, "DIGIO port COM9 cannot be opened: no such port"},
        {Port::RigControl, {3, "busy"}, true,
         "DIGIO port COM9 cannot be opened: no such port   Rig control port COM3 cannot be opened: busy"},
        {Port::Digio, {9, "permission denied"}, true,
         "DIGIO port COM9 cannot be opened: permission denied   Rig control port COM3 cannot be opened: busy"},
        {Port::Digio, {}, true, "Rig control port COM3 cannot be opened: busy"},
        {Port::Digio, {4, ""}, false, "Rig control port COM3 cannot be opened: busy"},  // COM4 opened
        {Port::RigControl, {}, true, ""},
        {Port::RigControl, {}, false, ""},
    };
    PortNotes notes;
    int n = 0;
    for (const Step &s : steps) {
        const bool changed =
            s.port == Port::Digio ? notes.set_digio(s.result) : notes.set_rig_control(s.result);
        EXPECT_EQ(changed, s.changes) << "step " << n;
        EXPECT_EQ(notes.text().toStdString(), s.text) << "step " << n;
        ++n;
    }
}

}  // namespace
