// flrig (Debian package flrig), the rig control program many loggers and
// digital-mode programs read their radio through, holding a serial line
// with its TS-2000 driver for the whole of a test. flrig is a GUI program:
// it runs on a virtual display of its own, with a settings folder written
// by the session (so it asks nothing at its first start), keys by CAT
// ("TX;"/"RX;"), and serves its rig over XML-RPC on a port the session
// picks; the session calls it on 127.0.0.1. flrig answers from what it read
// at its last poll, twice a second.
#pragma once

#include "tests/peers/cat_client/xvfb_display.h"

#include <QProcess>
#include <QTemporaryDir>
#include <string>

// True when flrig is on the PATH.
bool flrig_available();

class FlrigSession {
public:
    FlrigSession() = default;
    // Ends flrig at once (SIGTERM), so it sends nothing more on the line,
    // then its display.
    ~FlrigSession();
    FlrigSession(const FlrigSession &) = delete;
    FlrigSession &operator=(const FlrigSession &) = delete;

    // Starts flrig on the line at the baud rate and waits until its XML-RPC
    // server names the TS-2000; false with the reason when it does not.
    bool start(const std::string &line, int baud, int timeout_ms, std::string *error);

    // One XML-RPC call, the calling thread's event loop turning meanwhile:
    // the value flrig returns as text ("1", "7074000", "USB"; "" for none),
    // or a text in brackets that says why there is none.
    std::string call(const std::string &method, int timeout_ms);
    std::string call(const std::string &method, int argument, int timeout_ms);

private:
    // flrig's own log of the session (its settings folder's debug_log.txt).
    std::string log() const;
    std::string request(const std::string &method, const std::string &params, int timeout_ms);

    XvfbDisplay display_;
    QTemporaryDir folder_;
    QProcess flrig_;
    int port_ = 0;
};
