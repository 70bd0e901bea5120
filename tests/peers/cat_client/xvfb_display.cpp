/*
 * Runs Xvfb as a child process and learns its display number from its standard output: start()
 * launches it, reads until a whole line has come and keeps the number as the name for clients.
 */
#include "tests/peers/cat_client/xvfb_display.h"

#include "tests/peers/cat_client/child_process.h"

#include <QElapsedTimer>

XvfbDisplay::~XvfbDisplay()
{
    child_process_stop(server_);
}

bool XvfbDisplay::start(int timeout_ms, std::string *error, const QString &screen)
{
    child_process_ends_with_test(server_);
    // With -displayfd Xvfb picks the number and writes it once it listens.
    server_.start("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", screen});
    if (!server_.waitForStarted(timeout_ms)) {
        *error = "Xvfb did not start";
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray said;
    // The number can come in pieces, so only the newline completes it: "1" may be the start of
    // "12". Xvfb's exit or the timeout ends the wait too.
    while (!said.contains('\n') && server_.state() == QProcess::Running && timer.elapsed() < timeout_ms) {
        server_.waitForReadyRead(int(timeout_ms - timer.elapsed()));
        said += server_.readAllStandardOutput();
    }
    bool number_read = false;
    const int number = said.trimmed().toInt(&number_read);
    if (!said.contains('\n') || !number_read) {
        *error = "Xvfb names no display: " + said.toStdString() + server_.readAllStandardError().toStdString();
        return false;
    }
    name_ = QStringLiteral(":%1").arg(number);
    return true;
}
