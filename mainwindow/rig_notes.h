// The status line's word on rig control, beside the port notes: a rig file
// that was not loaded or from which sections were skipped (named), a port
// that went away (tried again until it is back), a rig that does not answer,
// a rig that sends what nobody asked for.
#pragma once

#include "radio/rigfile/omnirig_report.h"

#include <QString>

// At most this many skipped sections are named; the rest are counted.
constexpr int kRigNotesNamedSections = 5;

// Empty while all is well.
QString rig_notes(const OmniRigReport &report);
