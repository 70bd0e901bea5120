/*
 * Measures what the test process costs while it runs, and reads results back from a recording's
 * size and from the log. Processor times and wake-ups are running totals, so a rate needs two
 * readings: take thread_use before and after a stretch of run_event_loop, then give both maps and
 * the seconds between them to print_thread_use. Memory and thread figures come from Linux's /proc
 * and cover this process only.
 */
#include "tests/mainwindow/window_run_figures.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace {
constexpr int kWavHeaderBytes = 44;
constexpr int kWavFrameBytes = 4;
const QString kUnderrunLine = QStringLiteral("audioOutput: underruns: ");
// Matched at the start of a line, so the "nonvoluntary_ctxt_switches:" line is not counted. The
// kernel adds a voluntary switch when a thread gives up its core to wait, which stands here for
// one wake-up.
const QByteArray kWakeupField = "voluntary_ctxt_switches:";
}  // namespace

double resident_mb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The kernel gives this figure in kB: "VmRSS: 204800 kB" becomes 204800 / 1024 = 200. The
    // whole text is read at once because files in /proc report a size of zero.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

void run_event_loop(int ms)
{
    // A nested loop instead of a sleep, so timers, painting and queued signals are still handled
    // during the wait.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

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
    // A file of 4044 bytes holds (4044 - 44) / 4 = 1000 frames. A missing file has size 0 and
    // gives 0, and an incomplete last frame is dropped.
    return size > kWavHeaderBytes ? (size - kWavHeaderBytes) / kWavFrameBytes : 0;
}

int logged_underruns(const LogCapture &log)
{
    int underruns = 0;
    // Counts add up over the log: lines ending in 2 and 3 give 5.
    for (const QString &line : log.lines())
        if (line.startsWith(kUnderrunLine))
            underruns += line.mid(kUnderrunLine.size()).toInt();
    return underruns;
}

std::map<QString, ThreadUse> thread_use()
{
    static const double ticks = double(sysconf(_SC_CLK_TCK));
    std::map<QString, ThreadUse> use;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + "/comm"));
        QFile status(tasks.filePath(tid + "/status"));
        QFile stat(tasks.filePath(tid + "/stat"));
        // A thread can end between the listing and these opens; it is then left out.
        if (!comm.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly) ||
            !stat.open(QIODevice::ReadOnly))
            continue;
        // The main thread under its own name: the others the program starts
        // unnamed (the sound library's, the stand-ins') share the process's.
        const QString name = tid.toInt() == getpid() ? QStringLiteral("GUI") : QString::fromUtf8(comm.readAll()).trimmed();
        // Threads of the same name add up in one entry.
        ThreadUse &entry = use[name];
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(kWakeupField))
                entry.wakeups += line.mid(kWakeupField.size()).trimmed().toLongLong();
        // The fields after the name in parentheses: utime and stime are the
        // 12th and 13th of them.
        const QByteArray text = stat.readAll();
        // A thread's name may itself hold spaces or parentheses, so the split starts after the
        // last one. Index 0 is then the state letter, and 11 and 12 are the two times in clock
        // ticks.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            entry.cpu_seconds += (fields[11].toLongLong() + fields[12].toLongLong()) / ticks;
    }
    return use;
}

void print_thread_use(const std::map<QString, ThreadUse> &before,
                      const std::map<QString, ThreadUse> &after, double seconds)
{
    for (const auto &[name, now] : after) {
        const auto was = before.find(name);
        // A name absent from the first reading has no base to subtract, and no time passed would
        // mean dividing by zero.
        if (was == before.end() || seconds <= 0.0)
            continue;
        // Over 10 seconds, 4000 more wake-ups print as 400 a second, and 0.5 more processor
        // seconds as 5.0 %.
        std::printf("  thread %-16s %8.0f wake-ups a second, %5.1f %% of a core\n", qPrintable(name),
                    double(now.wakeups - was->second.wakeups) / seconds,
                    100.0 * (now.cpu_seconds - was->second.cpu_seconds) / seconds);
    }
}
