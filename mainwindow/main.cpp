#include "core/settings.h"
#include "mainwindow/main_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    settings_folder_create();
    MainWindow window(nullptr);
    window.show();
    return app.exec();
}
