// One session of Hamlib's TS-2000 client (rigctl -m 2014, Debian package
// libhamlib-utils) on a serial line: it opens the line, runs the commands and
// closes, as a logger or digital-mode program does.
#pragma once

#include <QStringList>
#include <string>

// True when rigctl is on the PATH.
bool rigctl_available();

// Runs rigctl on the line at the baud rate with the commands, keeping the
// calling thread's event loop turning meanwhile (so queued signals reach
// their slots while the client waits for replies). Returns what rigctl
// printed, or a text that says it did not start or finish in time.
std::string rigctl_session(const std::string &line, int baud, const QStringList &commands,
                           int timeout_ms);

// Runs one of Hamlib's clients with the arguments, the event loop turning,
// and returns what it printed (or why it did not start or finish).
std::string hamlib_client(const QString &program, const QStringList &arguments, int timeout_ms);
