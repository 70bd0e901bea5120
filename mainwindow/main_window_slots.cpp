/*
 * Gives the CW decoder button a handler with an empty body.
 */
#include "mainwindow/main_window.h"

void MainWindow::CwDecoderButtonPressed() {}
