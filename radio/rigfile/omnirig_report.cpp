/*
 * Keeps one shared report behind a mutex, so a reader on another thread never sees it half
 * written. Each setter changes only its own fields, and omnirig_report() returns a copy that later
 * updates leave alone. Port loss and rig silence are compared with the stored state first, so
 * repeating the same news changes and logs nothing.
 */
#include "radio/rigfile/omnirig_report.h"

#include <QDebug>
#include <mutex>

namespace {

std::mutex report_mutex;
OmniRigReport report;

}  // namespace

OmniRigReport omnirig_report()
{
    const std::lock_guard lock(report_mutex);
    return report;
}

void omnirig_report_load(const QString &file, const QString &problem, const QStringList &skipped)
{
    // The port and rig fields outlive a load; only omnirig_report_engine_ended() resets them all.
    const std::lock_guard lock(report_mutex);
    report.file = file;
    report.file_problem = problem;
    report.skipped = skipped;
}

void omnirig_report_refused(const QString &problem)
{
    const std::lock_guard lock(report_mutex);
    report.file_problem = problem;
    // Logged with the lock still held, because the message reads report.file.
    qWarning("OmniRig file %s refused, the rig is not driven: %s", qPrintable(report.file), qPrintable(problem));
}

void omnirig_report_unasked_began(int com)
{
    const std::lock_guard lock(report_mutex);
    report.com = com;
    report.rig_unasked = true;
}

void omnirig_report_unasked(int com, qint64 bytes)
{
    {
        const std::lock_guard lock(report_mutex);
        report.rig_unasked = false;
    }
    // Needs only the arguments, so the lock is already released while the log is written.
    qWarning("OmniRig port COM%d: rig sent %s nobody asked for; dropped", com, qPrintable(omnirig_byte_count_text(bytes)));
}

QString omnirig_byte_count_text(qint64 bytes)
{
    if (bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    // Units are decimal: 1024 bytes read "1.0 kB".
    if (bytes < 1000 * 1000)
        return QStringLiteral("%1 kB").arg(double(bytes) / 1e3, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / 1e6, 0, 'f', 1);
}

void omnirig_report_port_lost(int com, bool lost, const QString &why)
{
    const std::lock_guard lock(report_mutex);
    if (report.port_lost == lost)
        return;
    report.com = com;
    report.port_lost = lost;
    if (lost)
        qWarning("OmniRig port COM%d went away: %s", com, qPrintable(why));
    else
        qWarning("OmniRig port COM%d is back", com);
}

void omnirig_report_answer(int com, bool answered)
{
    const std::lock_guard lock(report_mutex);
    // rig_silent starts false, so a rig that answers from the beginning logs nothing; "answers
    // again" needs an earlier silence.
    if (report.rig_silent == !answered)
        return;
    report.com = com;
    report.rig_silent = !answered;
    if (answered)
        qWarning("OmniRig rig on COM%d answers again", com);
    else
        qWarning("OmniRig rig on COM%d does not answer", com);
}

void omnirig_report_engine_ended()
{
    const std::lock_guard lock(report_mutex);
    report = {};
}
