#include "core/form_font.h"
#include "core/settings.h"
#include "core/worker.h"
#include "mainwindow/device_closer.h"
#include "mainwindow/main_window.h"
#include "platform/shutdown/quit_on_signal.h"

#include <QApplication>
#include <QDebug>

#include <cstdio>
#include <cstdlib>

namespace {

// How long the program waits at exit for the radio's close, which runs on
// the closer's thread; the window is gone by then.
constexpr unsigned long kExitCloseWaitMs = 3000;

}  // namespace

// The window loads the settings when it is built and saves them when it goes.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Message boxes and pop-ups in the forms' font too.
    QApplication::setFont(form_font(9));
    quit_on_termination_signals(app);
    settings_folder_create();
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
