/*
 * Ties a helper process to the life of the test: a death signal set before the program starts, and
 * a stop that turns from polite to forced.
 */
#include "tests/peers/cat_client/child_process.h"

#include <csignal>
#include <sys/prctl.h>

void child_process_ends_with_test(QProcess &process)
{
    // Runs in the child between fork and exec, so it has to be set before start() is called.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void child_process_stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}
