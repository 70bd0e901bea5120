// Collects the lines the code under test writes to the Qt message logger,
// from any thread, for the life of the object.
#pragma once

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <string>
#include <vector>

// Replaces Qt's message handler while it lives and restores the previous one at the end; messages
// are not passed on to that one. Qt takes a plain function without an object, so the lines and
// their mutex are static and shared by all captures. A new capture empties them, so use one at a
// time.
class LogCapture {
public:
    LogCapture()
    {
        std::lock_guard lock(mutex());
        lines().clear();
        previous_ = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Returns a copy, so callers can search it without the lock while other threads go on logging.
    std::vector<std::string> all() const
    {
        std::lock_guard lock(mutex());
        return lines();
    }
    // Lines containing `text`.
    int count(const std::string &text) const
    {
        int n = 0;
        for (const std::string &line : all())
            n += line.find(text) != std::string::npos;
        return n;
    }
    bool has(const std::string &text) const { return count(text) > 0; }
    void clear()
    {
        std::lock_guard lock(mutex());
        lines().clear();
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string> &lines()
    {
        static std::vector<std::string> l;
        return l;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        std::lock_guard lock(mutex());
        lines().push_back(message.toStdString());
    }
    QtMessageHandler previous_ = nullptr;
};
