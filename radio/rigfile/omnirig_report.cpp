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
    const std::lock_guard lock(report_mutex);
    report.file = file;
    report.file_problem = problem;
    report.skipped = skipped;
}

void omnirig_report_refused(const QString &problem)
{
    const std::lock_guard lock(report_mutex);
    report.file_problem = problem;
    qWarning("OmniRig file %s refused, the rig is not driven: %s", qPrintable(report.file), qPrintable(problem));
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
