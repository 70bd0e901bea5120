// Collects the program's log lines while it lives, so a test can ask whether
// a line was written; lines from every thread are kept.
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class LogCapture {
public:
    LogCapture() : previous_(qInstallMessageHandler(&LogCapture::handler)) { current() = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }

    bool contains(const QString &text) const { return count(text) > 0; }
    int count(const QString &text) const
    {
        QMutexLocker lock(&mutex_);
        int n = 0;
        for (const QString &line : lines_)
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&mutex_);
        return lines_;
    }

private:
    static LogCapture *&current()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (LogCapture *c = current()) {
            QMutexLocker lock(&c->mutex_);
            c->lines_ << message;
        }
    }

    QtMessageHandler previous_;
    mutable QMutex mutex_;
    QStringList lines_;
};
