// What the rig-control engine tells the operator: trouble with the rig file,
// the port and the rig. Written by the engine's thread and its loads, read
// by the window at any time.
#pragma once

#include "platform/serial/serial_open_failure.h"

#include <QString>
#include <QStringList>

struct OmniRigReport {
    QString file;              // the rig file's name as chosen
    QString file_problem;      // why nothing could be loaded from it; empty when it was read
    QStringList skipped;       // sections left out for texts that do not fit
    int com = 0;               // the rig's port
    bool port_lost = false;    // the port went away while in use; it is tried again
    bool rig_silent = false;   // the last command that expects a reply got none
    bool rig_unasked = false;  // the rig is sending bytes nobody asked for (dropped)

    bool operator==(const OmniRigReport &) const = default;
};

OmniRigReport omnirig_report();

// A load starts a new report: the file's name, why it did not load, the
// sections skipped.
void omnirig_report_load(const QString &file, const QString &problem, const QStringList &skipped);
// The port went away (true) or is open again (false); logged once per change.
void omnirig_report_port_lost(int com, bool lost, const QString &why = {});
// A command that expects a reply got one (true) or not a byte (false);
// logged once per change.
void omnirig_report_answer(int com, bool answered);
// The rig file loaded cannot drive the rig: why, told in the log and kept
// as the file's problem until the next load.
void omnirig_report_refused(const QString &problem);
// The rig began sending bytes nobody asked for, or stopped after `bytes`
// of them, dropped; the stop is logged, once per burst.
void omnirig_report_unasked_began(int com);
void omnirig_report_unasked(int com, qint64 bytes);
// "512 bytes", "3.4 kB", "1.2 MB": a byte count as the log tells it.
QString omnirig_byte_count_text(qint64 bytes);
// The engine ended: nothing of its file, port or rig is told any more.
void omnirig_report_engine_ended();
