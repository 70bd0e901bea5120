#include "mainwindow/main_window.h"

#include "mainwindow/about_dialog.h"
#include "mainwindow/bandwidth_steps.h"
#include "mainwindow/main_window_form.h"

#include <QDir>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui_MainWindow)
{
    ui->setupUi(this);
    // Every value is set before the first connection, so no slot runs
    // while the window is built.
    SetControlValues();
    LoadIcons();
    SetControlLooks();
    ConnectControls(nullptr, nullptr);
}

MainWindow::~MainWindow()
{
    delete ui;
}

// The pictures live in "icons" below the working directory; a missing file
// leaves its button without a picture.
void MainWindow::LoadIcons()
{
    const QString folder = QDir::currentPath();
    power_off_icon.load(folder + "/icons/power_button_off.png");
    power_on_icon.load(folder + "/icons/power_button_on.png");
    keyer_icon.load(folder + "/icons/keyer.png");
    morse_icon.load(folder + "/icons/morse.png");
}

int MainWindow::BwValueMapper(double rx_bandwidth)
{
    return bandwidth_slider_position(rx_bandwidth);
}

void MainWindow::About()
{
    AboutDialog dialog(nullptr);
    dialog.exec();
}
