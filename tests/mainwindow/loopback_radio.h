// The simulated Hermes radio on 127.0.0.2 for a window on loopback: the
// adapter list shows one card on 127.0.0.1 and discovery asks the radio's
// address; both are put back when the object goes.
#pragma once

#include "tests/peers/hermes_sim/hermes_sim.h"

#include <string>

// Writes the settings file of a station that hears the radio's tone, and
// leaves them loaded: on 40 m at `carrier_hz` in USB with the 2.7 kHz
// filter, receive only, at volume 50.
void write_usb_station_settings(double carrier_hz);

class LoopbackRadio {
public:
    static constexpr const char *kAddress = "127.0.0.2";

    // `options.address` is set to kAddress.
    explicit LoopbackRadio(hermes_sim::Options options);

    // What tests of the program's result on the stream (not of its pace) run
    // the radio at: a build slower than real time (the sanitizers') gives a
    // fraction of real time in ORVEX_RADIO_SPEED, so the stream reaches the
    // program whole; 1 otherwise.
    static double result_test_speed();
    ~LoopbackRadio();
    LoopbackRadio(const LoopbackRadio &) = delete;
    LoopbackRadio &operator=(const LoopbackRadio &) = delete;

    // Binds and starts the radio; false with a reason when it cannot.
    bool start(std::string *error) { return radio_.start(error); }
    hermes_sim::Radio &radio() { return radio_; }
    hermes_sim::Radio *operator->() { return &radio_; }

private:
    static hermes_sim::Options at_loopback(hermes_sim::Options options);

    hermes_sim::Radio radio_;
};
