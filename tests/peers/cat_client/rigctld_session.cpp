/*
 * Keeps one rigctld process on the serial line and runs short rigctl clients against its loopback
 * port. start() picks the port and waits until the daemon accepts connections; run() relies on
 * that port, so it comes after a successful start(). The destructor stops the daemon.
 */
#include "tests/peers/cat_client/rigctld_session.h"

#include "tests/peers/cat_client/child_process.h"
#include "tests/peers/cat_client/loopback_port.h"
#include "tests/peers/cat_client/rigctl_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

RigctldSession::~RigctldSession()
{
    child_process_stop(daemon_);
}

bool RigctldSession::start(const std::string &line, int baud, int timeout_ms, std::string *error)
{
    port_ = loopback_free_port();
    if (port_ == 0) {
        *error = "no free port on 127.0.0.1";
        return false;
    }
    daemon_.setProcessChannelMode(QProcess::MergedChannels);
    // Has to come before start(), since it takes effect in the child as it is launched.
    child_process_ends_with_test(daemon_);
    daemon_.start("rigctld", {"-m", "2014", "-r", QString::fromStdString(line), "-s", QString::number(baud),
                              "-T", "127.0.0.1", "-t", QString::number(port_)});
    if (!daemon_.waitForStarted(timeout_ms)) {
        *error = "rigctld did not start";
        return false;
    }
    // The daemon opens the rig before it listens; the window answers its
    // opening commands meanwhile.
    QElapsedTimer timer;
    timer.start();
    // Gives up as soon as the daemon exits, for example when it cannot open the line, and then
    // reports what it printed.
    while (daemon_.state() == QProcess::Running && timer.elapsed() < timeout_ms) {
        if (loopback_accepts(port_))
            return true;
        // Lets this thread's queued signals run while the daemon is still opening the rig.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    *error = "rigctld does not take connections: " + daemon_.readAll().toStdString();
    return false;
}

std::string RigctldSession::run(const QStringList &commands, int timeout_ms)
{
    // Model 2 is Hamlib's network client, so -r names a host and port here and no baud rate is
    // passed.
    return hamlib_client("rigctl", QStringList{"-m", "2", "-r", QStringLiteral("127.0.0.1:%1").arg(port_)} + commands,
                         timeout_ms);
}
