#include "core/settings.h"
#include "mainwindow/placeholder_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    settings_folder_create();
    PlaceholderWindow window;
    window.show();
    return app.exec();
}
