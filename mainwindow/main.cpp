#include "core/settings.h"
#include "core/settings_file.h"
#include "mainwindow/main_window.h"
#include "platform/shutdown/quit_on_signal.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    quit_on_termination_signals(app);
    settings_folder_create();
    settings_load("orvex.ini", sdr_settings);
    int result = 0;
    {
        MainWindow window(nullptr);
        window.show();
        result = app.exec();
    }
    settings_save("orvex.ini", sdr_settings);
    return result;
}
