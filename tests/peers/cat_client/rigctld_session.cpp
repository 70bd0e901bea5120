#include "tests/peers/cat_client/rigctld_session.h"

#include "tests/peers/cat_client/rigctl_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port on 127.0.0.1 that nothing holds at the moment, 0 when none is had.
int free_port()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

bool accepts(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    const sockaddr_in address = loopback(port);
    const bool ok = ::connect(s, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

}  // namespace

RigctldSession::~RigctldSession()
{
    if (daemon_.state() == QProcess::NotRunning)
        return;
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) {
        daemon_.kill();
        daemon_.waitForFinished();
    }
}

bool RigctldSession::start(const std::string &line, int baud, int timeout_ms, std::string *error)
{
    port_ = free_port();
    if (port_ == 0) {
        *error = "no free port on 127.0.0.1";
        return false;
    }
    daemon_.setProcessChannelMode(QProcess::MergedChannels);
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
    while (daemon_.state() == QProcess::Running && timer.elapsed() < timeout_ms) {
        if (accepts(port_))
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    *error = "rigctld does not take connections: " + daemon_.readAll().toStdString();
    return false;
}

std::string RigctldSession::run(const QStringList &commands, int timeout_ms)
{
    return hamlib_client("rigctl", QStringList{"-m", "2", "-r", QStringLiteral("127.0.0.1:%1").arg(port_)} + commands,
                         timeout_ms);
}
