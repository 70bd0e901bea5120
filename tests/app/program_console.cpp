/*
 * Runs the built program as a child process and gathers its merged output into one log, which the
 * waits extend and search. The constructor prepares the environment and signal mask before
 * starting it, and the destructor kills a program still running.
 */
#include "tests/app/program_console.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <csignal>
#include <pthread.h>

Console::Console(const ScopedHome &home, const QProcessEnvironment &environment, const QStringList &launcher)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Inserted last, so the caller's values override the HOME and platform set above.
    env.insert(environment);
    program_.setProcessEnvironment(env);
    program_.setWorkingDirectory(QFileInfo(ORVEX_BINARY).absolutePath());
    program_.setProcessChannelMode(QProcess::MergedChannels);
    sigset_t termination, before;
    sigemptyset(&termination);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&termination, s);
    // A child inherits the signal mask of the thread that starts it, so blocking must come before
    // start(); the old mask is put back afterwards.
    pthread_sigmask(SIG_BLOCK, &termination, &before);
    if (launcher.isEmpty())
        program_.start(ORVEX_BINARY, {});
    else
        program_.start(launcher.front(), launcher.mid(1) << QStringLiteral(ORVEX_BINARY));
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    started_ = program_.waitForStarted(kGenerousMs);
}

Console::~Console()
{
    if (program_.state() != QProcess::NotRunning) {
        program_.kill();
        program_.waitForFinished(kGenerousMs);
    }
}

void Console::signal(int sig) const
{
    ::kill(static_cast<pid_t>(program_.processId()), sig);
}

// Searches the whole log, so text that arrived earlier succeeds at once.
bool Console::wait_for(const QString &text)
{
    const QDeadlineTimer deadline(kGenerousMs);
    while (!log_.contains(text)) {
        if (program_.state() == QProcess::NotRunning || deadline.hasExpired()) {
            // One last read picks up output written just before the program ended.
            log_ += QString::fromUtf8(program_.readAll());
            return log_.contains(text);
        }
        program_.waitForReadyRead(int(deadline.remainingTime()));
        log_ += QString::fromUtf8(program_.readAll());
    }
    return true;
}

bool Console::wait_finished()
{
    const bool ended = program_.waitForFinished(kGenerousMs);
    log_ += QString::fromUtf8(program_.readAll());
    return ended;
}
