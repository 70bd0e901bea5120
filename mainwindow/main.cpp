#include "core/settings.h"
#include "mainwindow/main_window.h"
#include "platform/shutdown/quit_on_signal.h"

#include <QApplication>

// The window loads the settings when it is built and saves them when it goes.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    quit_on_termination_signals(app);
    settings_folder_create();
    MainWindow window(nullptr);
    window.show();
    return app.exec();
}
