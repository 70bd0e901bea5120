/*
 * Installs a Qt message handler for the object's lifetime and gathers the messages in one list
 * guarded by a mutex. The searches run on the copy lines() returns, so the lock is not held while
 * they compare.
 */
#include "tests/support/log_capture.h"

#include <mutex>

namespace {
std::mutex captured_mutex;
// At file scope because Qt calls the handler as a plain function, with no object to reach.
QStringList captured;
}  // namespace

LogCapture::LogCapture()
{
    std::lock_guard lock(captured_mutex);
    // The destructor leaves its lines behind, so each capture starts by dropping them.
    captured.clear();
    previous_ = qInstallMessageHandler(handler);
}

LogCapture::~LogCapture() { qInstallMessageHandler(previous_); }

void LogCapture::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::lock_guard lock(captured_mutex);
    captured.append(message);
}

const QStringList LogCapture::lines() const
{
    std::lock_guard lock(captured_mutex);
    return captured;
}

std::vector<std::string> LogCapture::all() const
{
    std::vector<std::string> out;
    for (const QString &line : lines())
        out.push_back(line.toStdString());
    return out;
}

void LogCapture::clear()
{
    std::lock_guard lock(captured_mutex);
    captured.clear();
}

int LogCapture::count(const QString &text) const
{
    int n = 0;
    for (const QString &line : lines())
        n += line.contains(text) ? 1 : 0;
    return n;
}

bool LogCapture::has_prefix(const QString &prefix) const
{
    for (const QString &line : lines())
        if (line.startsWith(prefix))
            return true;
    return false;
}
