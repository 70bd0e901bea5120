#include "mainwindow/main_window.h"

void MainWindow::CwKeyboardButtonPressed() {}
void MainWindow::CwDecoderButtonPressed() {}
void MainWindow::Setup() {}
void MainWindow::DigioConfig() {}
void MainWindow::CatConfig() {}
void MainWindow::NBConfig() {}
void MainWindow::DigioSetVfoAFrequency(double) {}
void MainWindow::DigioSetVfoBFrequency(double) {}
void MainWindow::DigioSetVfoAMode(int) {}
void MainWindow::DigioSetVfoBMode(int) {}
void MainWindow::DigioBandChange(int) {}
void MainWindow::DigioSetTxRx(int) {}
