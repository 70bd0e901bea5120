/*
 * Builds one status text from a rig report: problems with the rig file first, then the state of
 * its port. Each part is added only when its condition holds, so a report with nothing to tell
 * gives an empty string.
 */
#include "mainwindow/rig_notes.h"

#include <QStringList>

namespace {

QString skipped_text(const OmniRigReport &report)
{
    QStringList names;
    // mid() stops at the end of a shorter list, so no length check is needed.
    for (const QString &section : report.skipped.mid(0, kRigNotesNamedSections))
        names << QStringLiteral("[%1]").arg(section);
    QString text = QStringLiteral("Rig file \"%1\": %2 %3")
                       .arg(report.file, report.skipped.size() == 1 ? QStringLiteral("section")
                                                                    : QStringLiteral("sections"),
                            names.join(QStringLiteral(", ")));
    // Were the limit 3, five skipped sections would show three names and "and 2 more".
    if (report.skipped.size() > kRigNotesNamedSections)
        text += QStringLiteral(" and %1 more").arg(report.skipped.size() - kRigNotesNamedSections);
    return text + QStringLiteral(" skipped (see the log)");
}

}  // namespace

QString rig_notes(const OmniRigReport &report)
{
    QStringList parts;
    if (!report.file_problem.isEmpty())
        parts << QStringLiteral("Rig file \"%1\": %2").arg(report.file, report.file_problem);
    if (!report.skipped.isEmpty())
        parts << skipped_text(report);
    if (report.port_lost)
        parts << QStringLiteral("Rig control port COM%1 went away; it is opened again once it is back").arg(report.com);
    else if (report.rig_silent)
        parts << QStringLiteral("The rig on COM%1 does not answer").arg(report.com);
    // A lost port hides this note, but a silent rig does not, so both can appear together.
    if (!report.port_lost && report.rig_unasked)
        parts << QStringLiteral("The rig on COM%1 sends what nobody asked for (wrong baud rate?); it is dropped")
                     .arg(report.com);
    return parts.join(QStringLiteral("   "));
}
