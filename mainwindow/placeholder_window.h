#pragma once
#include <QMainWindow>

// The empty front panel shown until the main window's form is built.
class PlaceholderWindow : public QMainWindow {
    Q_OBJECT
public:
    PlaceholderWindow();
};
