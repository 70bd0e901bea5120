// The program started as a process in its own home, its log (both channels)
// read as it comes. It starts with the termination signals blocked, as a
// launcher may start it: a signal stays pending until the program's handler
// is in place, so it may be sent at once.
#pragma once

#include "tests/support/test_home.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A first start makes its FFT plans before its event loop takes a quit,
// which on a loaded machine takes seconds: the bounds are generous.
constexpr int kGenerousMs = 120000;

class Console {
public:
    // Headless (Qt's offscreen platform) unless `environment` names another.
    // With a `launcher`, that command starts the program: it gets the
    // program's path as its last argument and execs it (so the process is
    // the program's).
    explicit Console(const ScopedHome &home, const QProcessEnvironment &environment = {},
                     const QStringList &launcher = {});
    ~Console();
    Console(const Console &) = delete;
    Console &operator=(const Console &) = delete;

    bool started() const { return started_; }
    bool running() const { return program_.state() != QProcess::NotRunning; }
    qint64 pid() const { return program_.processId(); }
    void signal(int sig) const;

    // Waits until the log holds `text`; false when the program ended or the
    // bound passed first.
    bool wait_for(const QString &text);
    // Waits for the end; the whole log is there after it.
    bool wait_finished();
    QProcess::ExitStatus exit_status() const { return program_.exitStatus(); }
    int exit_code() const { return program_.exitCode(); }
    const QString &log() const { return log_; }

private:
    QProcess program_;
    bool started_ = false;
    QString log_;
};
