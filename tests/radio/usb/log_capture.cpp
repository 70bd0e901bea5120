/*
 * Gathers Qt messages in one list shared by the whole process: constructing a LogCapture empties
 * the list and installs the handler, and destroying it restores the earlier handler. The lock is
 * needed because messages can arrive from a driver's own threads.
 */
#include "log_capture.h"

namespace {
std::mutex captured_lock;
QStringList captured;
}  // namespace

LogCapture::LogCapture()
{
    std::lock_guard hold(captured_lock);
    captured.clear();
    previous_ = qInstallMessageHandler(handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous_);
}

void LogCapture::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::lock_guard hold(captured_lock);
    captured.append(message);
}

QStringList LogCapture::lines() const
{
    std::lock_guard hold(captured_lock);
    return captured;
}

bool LogCapture::contains(const QString &line) const
{
    return lines().contains(line);
}

bool LogCapture::contains_prefix(const QString &prefix) const
{
    for (const QString &line : lines())
        if (line.startsWith(prefix))
            return true;
    return false;
}
