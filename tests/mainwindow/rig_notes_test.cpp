// The status line's word on rig control, from the engine's report.
#include "mainwindow/rig_notes.h"

#include <gtest/gtest.h>

namespace {

// One report paired with the exact status line it must give; what labels a failed comparison. The
// reports grow by copying the previous one and raising one more flag, so each case shows which
// earlier notes survive beside the new trouble.
struct NoteCase {
    const char *what;
    OmniRigReport report;
    const char *note;
};

TEST(RigNotes, EachTroubleIsToldAndAGonePortHidesTheRig)
{
    OmniRigReport unasked;
    unasked.com = 5;
    unasked.rig_unasked = true;
    OmniRigReport silent_and_unasked = unasked;
    silent_and_unasked.rig_silent = true;
    // Still carries rig_silent and rig_unasked from the copy, so the expected text proves that
    // port_lost hides both: the line names COM5 going away and says nothing about the rig.
    OmniRigReport gone = silent_and_unasked;
    gone.port_lost = true;
    OmniRigReport refused;
    refused.file = QStringLiteral("Short.ini");
    refused.file_problem = QStringLiteral("its [pmFreq] Value holds 6 digits, the radio's frequencies need 7");
    const NoteCase cases[] = {
        {"all well", OmniRigReport{}, ""},
        {"unasked", unasked, "The rig on COM5 sends what nobody asked for (wrong baud rate?); it is dropped"},
        {"silent and unasked", silent_and_unasked,
         "The rig on COM5 does not answer   The rig on COM5 sends what nobody asked for (wrong baud rate?); it is "
         "dropped"},
        {"gone", gone, "Rig control port COM5 went away; it is opened again once it is back"},
        {"refused", refused,
         "Rig file \"Short.ini\": its [pmFreq] Value holds 6 digits, the radio's frequencies need 7"},
    };
    for (const NoteCase &c : cases)
        EXPECT_EQ(rig_notes(c.report).toStdString(), c.note) << c.what;
}

}  // namespace
