// The window's side of run control: workers, panadapter and button looks.
#pragma once

#include "mainwindow/main_window.h"

#include <QPixmap>

class MainWindow::Hooks : public RunHooks {
public:
    explicit Hooks(MainWindow *w) : w(w) {}

    void start_workers() override;
    // Returns false while the SDR thread has not acknowledged its stop; its worker is then kept
    // for a later call.
    bool stop_workers() override;
    void radio_started() override;
    void radio_stopped() override;
    void start_failed(const std::string &why) override;
    void returned_to_receive() override;
    void rx2_shown(bool on) override;
    void diversity_shown(bool on) override;

private:
    // Puts the icon on RunButton at eight tenths of its size.
    void power_look(const QPixmap &icon);

    MainWindow *w;
};
