// The helper programs a test runs beside it (a rig daemon, a display
// server, a rig control program).
#pragma once

#include <QProcess>

// The program gets SIGKILL should the test die before it stops it, so none
// is left holding a terminal or a display after a crash.
void child_process_ends_with_test(QProcess &process);
// Asks the program to end (SIGTERM), then kills it if it has not within 5 s.
void child_process_stop(QProcess &process);
