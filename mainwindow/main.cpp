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

// Tells why this start ends in a box under the program's own event loop, so
// that a termination signal ends it as it ends a console.
void refuse_start(QApplication &app, const QString &title, const QString &text)
{
    qWarning("%s", qUtf8Printable(text));
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    QObject::connect(&box, &QMessageBox::finished, &app, &QCoreApplication::quit);
    box.show();
    app.exec();
}

// Two consoles on one settings folder would take the radio's stream from each
// other, and the last to close would overwrite the other's settings: the
// second start says which console runs and ends before the settings are read.
// So does a start that cannot tell, where a lock should be possible. Where
// the folder keeps nothing anyway (it cannot be made or written), the console
// runs and the window says that the settings cannot be kept.
// Returns false when this start must end.
bool hold_settings_folder(QApplication &app, const ConsoleLock &lock, const QString &path)
{
    const QString folder = QDir::toNativeSeparators(settings_folder());
    switch (lock.state()) {
    case ConsoleLock::State::Held:
        qDebug("This console holds %s (process %lld)", qUtf8Printable(path), lock.holder_pid());
        return true;
    case ConsoleLock::State::Unavailable:
        if (const QString kept = settings_folder_problem(); !kept.isEmpty()) {
            qWarning("Cannot lock %s (%s), and %s; this console starts without checking for another one",
                     qUtf8Printable(path), qUtf8Printable(lock.problem()), qUtf8Printable(kept));
            return true;
        }
        refuse_start(app, QStringLiteral("Orvex cannot check for another console"),
                     QStringLiteral("Orvex cannot tell whether another console runs with the settings in %1: %2 "
                                    "cannot be locked (%3). This start ends without touching the settings.")
                         .arg(folder, QDir::toNativeSeparators(path), lock.problem()));
        return false;
    case ConsoleLock::State::HeldElsewhere: break;
    }
    const QString pid = QString::number(lock.holder_pid());
    const QString holder = lock.holder_pid() > 0 ? QStringLiteral("process %1 (\"%2\")").arg(pid, lock.holder_program())
                                                 : QStringLiteral("a console that is starting");
    refuse_start(app, QStringLiteral("Orvex is already running"),
                 QStringLiteral("Orvex is already running with the settings in %1: %2. "
                                "This start ends without touching the settings.")
                     .arg(folder, holder));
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
