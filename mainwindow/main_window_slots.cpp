#include "mainwindow/main_window.h"

void MainWindow::CwKeyboardButtonPressed() {}
void MainWindow::CwDecoderButtonPressed() {}
void MainWindow::Setup() {}
void MainWindow::DigioConfig() {}
void MainWindow::CatConfig() {}
void MainWindow::NBConfig() {}
