// A status window on the simulated Hermes radio on loopback: made from the
// settings a test may edit first, powered on until it streams, and powered
// off and released after the test.
#pragma once

#include "tests/mainwindow/loopback_radio.h"
#include "tests/mainwindow/status_window.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>

class RadioWindowTest : public ::testing::Test {
protected:
    // `edit` changes the settings the window then loads. The radio is made,
    // not started.
    void make(hermes_sim::Options options = {}, const std::function<void()> &edit = {});
    void start_radio();
    void power_on_until_running();
    bool shows(const QString &text) const { return window->status_text().contains(text); }
    void TearDown() override;

    ScopedHome home;
    std::unique_ptr<LoopbackRadio> radio;
    std::unique_ptr<StatusWindow> window;
};
