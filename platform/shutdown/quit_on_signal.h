// Ends the event loop cleanly on SIGINT, SIGTERM and SIGHUP, so closing the
// terminal or stopping the program still writes the operator's settings.
#pragma once

class QCoreApplication;

// How long the program may take to end after the first termination signal:
// the settings are saved and the radio closed well within it, and a session
// manager or service stop never waits longer.
constexpr unsigned kEndBoundSeconds = 8;

// Installs the handlers; call once after the application object exists.
void quit_on_termination_signals(QCoreApplication &app);
