/*
 * Runs a Hamlib command-line client to its end and returns its output as one string.
 * rigctl_session() only builds the arguments for a serial line and hands them to hamlib_client(),
 * which does the waiting.
 */
#include "tests/peers/cat_client/rigctl_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

bool rigctl_available()
{
    return !QStandardPaths::findExecutable("rigctl").isEmpty();
}

std::string rigctl_session(const std::string &line, int baud, const QStringList &commands,
                           int timeout_ms)
{
    return hamlib_client("rigctl",
                         QStringList{"-m", "2014", "-r", QString::fromStdString(line), "-s", QString::number(baud)} +
                             commands,
                         timeout_ms);
}

std::string hamlib_client(const QString &program, const QStringList &arguments, int timeout_ms)
{
    const std::string name = program.toStdString();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(timeout_ms))
        return name + " did not start";
    QElapsedTimer timer;
    timer.start();
    // Alternates short waits with event processing: one long waitForFinished() would hold up this
    // thread's queued signals while the client waits for its replies.
    while (process.state() != QProcess::NotRunning && timer.elapsed() < timeout_ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        process.waitForFinished(5);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        // Reaps the killed process, so that its remaining output can be read and it is not
        // destroyed while running.
        process.waitForFinished();
        return name + " did not finish: " + process.readAll().toStdString();
    }
    std::string out = process.readAll().toStdString();
    // Added to the output so that a caller comparing text notices the failure, for example
    // "(rigctl exit code 2)".
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        out += "(" + name + " exit code " + std::to_string(process.exitCode()) + ")";
    return out;
}
