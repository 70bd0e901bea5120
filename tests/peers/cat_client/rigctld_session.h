// Hamlib's rig daemon on a serial line (rigctld -m 2014, Debian package
// libhamlib-utils), held open for the whole of a test as loggers and
// digital-mode programs share a radio through it, and sessions of its
// network client (rigctl -m 2) asking it on loopback.
#pragma once

#include <QProcess>
#include <QStringList>
#include <string>

class RigctldSession {
public:
    RigctldSession() = default;
    ~RigctldSession();
    RigctldSession(const RigctldSession &) = delete;
    RigctldSession &operator=(const RigctldSession &) = delete;

    // Starts the daemon on the line and waits until it takes connections on
    // 127.0.0.1; false with what it printed when it does not.
    bool start(const std::string &line, int baud, int timeout_ms, std::string *error);
    // One session of the network client: what it printed, as rigctl_session.
    std::string run(const QStringList &commands, int timeout_ms);

private:
    QProcess daemon_;
    int port_ = 0;
};
