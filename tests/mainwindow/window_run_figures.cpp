#include "tests/mainwindow/window_run_figures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>

namespace {
constexpr int kWavHeaderBytes = 44;
constexpr int kWavFrameBytes = 4;
const QString kUnderrunLine = QStringLiteral("audioOutput: underruns: ");
const QByteArray kWakeupField = "voluntary_ctxt_switches:";
}  // namespace

double process_cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

long long recorded_frames(const QString &wav_path)
{
    const qint64 size = QFileInfo(wav_path).size();
    return size > kWavHeaderBytes ? (size - kWavHeaderBytes) / kWavFrameBytes : 0;
}

int logged_underruns(const LogCapture &log)
{
    int underruns = 0;
    for (const QString &line : log.lines())
        if (line.startsWith(kUnderrunLine))
            underruns += line.mid(kUnderrunLine.size()).toInt();
    return underruns;
}

std::map<QString, long long> thread_wakeups()
{
    std::map<QString, long long> wakeups;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + "/comm"));
        QFile status(tasks.filePath(tid + "/status"));
        if (!comm.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromUtf8(comm.readAll()).trimmed();
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(kWakeupField))
                wakeups[name] += line.mid(kWakeupField.size()).trimmed().toLongLong();
    }
    return wakeups;
}
