// Collects the lines the code under test writes to the Qt message logger,
// from any thread, while the object lives. One capture at a time.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <string>
#include <vector>

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // A copy that shares the captured list: const, so that iterating it
    // never detaches it outside the lock while a thread appends to the list.
    const QStringList lines() const;
    std::vector<std::string> all() const;
    void clear();

    // Lines that contain `text`.
    int count(const QString &text) const;
    int count(const std::string &text) const { return count(QString::fromStdString(text)); }
    int count(const char *text) const { return count(QString::fromUtf8(text)); }
    bool has(const QString &text) const { return count(text) > 0; }
    bool has(const std::string &text) const { return count(text) > 0; }
    bool has(const char *text) const { return count(text) > 0; }
    // A line that is exactly `line`, or that starts with `prefix`.
    bool has_line(const QString &line) const { return lines().contains(line); }
    bool has_prefix(const QString &prefix) const;

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message);
    QtMessageHandler previous_;
};
