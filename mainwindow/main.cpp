#include "core/form_font.h"
#include "core/settings.h"
#include "core/worker.h"
#include "mainwindow/device_closer.h"
#include "mainwindow/main_window.h"
#include "platform/console_lock/console_lock.h"
#include "platform/shutdown/quit_on_signal.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace {

// How long the program waits at exit for the radio's close, which runs on
// the closer's thread; the window is gone by then.
constexpr unsigned long kExitCloseWaitMs = 3000;

// Two consoles on one settings folder would take the radio's stream from each
// other, and the last to close would overwrite the other's settings: the
// second start says which console runs and ends before the settings are read.
// Returns false when this start must end.
bool hold_settings_folder(QApplication &app, const ConsoleLock &lock, const QString &path)
{
    switch (lock.state()) {
    case ConsoleLock::State::Held:
        qDebug("This console holds %s (process %lld)", qUtf8Printable(path), lock.holder_pid());
        return true;
    case ConsoleLock::State::Unavailable:
        qWarning("Cannot lock %s (%s); this console starts without checking for another one",
                 qUtf8Printable(path), qUtf8Printable(lock.problem()));
        return true;
    case ConsoleLock::State::HeldElsewhere: break;
    }
    const QString pid = QString::number(lock.holder_pid());
    const QString holder = lock.holder_pid() > 0 ? QStringLiteral("process %1 (\"%2\")").arg(pid, lock.holder_program())
                                                 : QStringLiteral("a console that is starting");
    const QString text = QStringLiteral("Orvex is already running with the settings in %1: %2. "
                                        "This start ends without touching the settings.")
                             .arg(QDir::toNativeSeparators(settings_folder()), holder);
    qWarning("%s", qUtf8Printable(text));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Orvex is already running"), text, QMessageBox::Ok);
    // Under the program's own event loop, so that a termination signal ends
    // this start as it ends a console.
    QObject::connect(&box, &QMessageBox::finished, &app, &QCoreApplication::quit);
    box.show();
    app.exec();
    return false;
}

}  // namespace

// The window loads the settings when it is built and saves them when it goes.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Message boxes and pop-ups in the forms' font too.
    QApplication::setFont(form_font(9));
    quit_on_termination_signals(app);
    settings_folder_create();
    // Held for the whole run, until after the window has saved the settings.
    const QString lock_path = settings_folder() + QStringLiteral("orvex.lock");
    const ConsoleLock lock(lock_path);
    if (!hold_settings_folder(app, lock, lock_path))
        return 1;
    int status = 0;
    {
        MainWindow window(nullptr);
        window.show();
        status = app.exec();
    }
    // A close or a thread that is still running uses the drivers' state: the
    // program then ends without destroying that state under it.
    if (!DeviceCloser::instance().wait(kExitCloseWaitMs) || worker_detached_count() > 0) {
        qWarning("The radio has not closed or a thread has not ended; the program exits without waiting for it");
        std::fflush(nullptr);
        std::quick_exit(status);
    }
    return status;
}
