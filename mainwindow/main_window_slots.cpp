#include "mainwindow/main_window.h"

void MainWindow::CwDecoderButtonPressed() {}
void MainWindow::Setup() {}
void MainWindow::NBConfig() {}
