// Ends the event loop cleanly on SIGINT, SIGTERM and SIGHUP, so closing the
// terminal or stopping the program still writes the operator's settings.
#pragma once

class QCoreApplication;

// Installs the handlers; call once after the application object exists.
void quit_on_termination_signals(QCoreApplication &app);
