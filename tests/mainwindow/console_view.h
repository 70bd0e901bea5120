// What the operator sees of the console on a screen: whether its form
// scrolls, which controls lie outside the view, which captions are set too
// small to read, and whether a label shows its whole text; and the console
// receiving a tone from the simulated radio, for its picture.
#pragma once

#include "tests/mainwindow/loopback_radio.h"

#include <QRect>
#include <QStringList>

#include <QList>

class MainWindow;
class QLabel;
class QMainWindow;
class QWidget;

// A scroll bar of the form is shown.
bool form_scrolls(const QMainWindow &window);

// The controls (buttons, sliders, boxes, the panadapter) shown in the window.
QList<QWidget *> shown_controls(const QMainWindow &window);

// The controls shown in the window whose rectangles on the desktop do not lie inside both the
// window's visible inside and `screen`: one line each, with the rectangle.
QStringList controls_out_of_view(const QMainWindow &window, const QRect &screen);

// The captions of the window set in fewer than `pixels` pixels.
QStringList captions_below(const QMainWindow &window, int pixels);

// The label's text, laid out as the label lays it out (wrapped or on one
// line), fits the label's rectangle.
bool shows_whole_text(const QLabel &label);

// A settings file of the defaults without transmit, band-pass filters or
// MIDI, in the test's home, for the console to load.
void write_console_settings();

// A tone 1 kHz above the dial at -40 dB.
hermes_sim::Options tone_options();

// Starts the radio, powers the console on to it and waits until the
// panadapter shows the tone and the waterfall has drawn its line.
void power_on_to_tone(MainWindow &window, LoopbackRadio &radio);
void power_off(MainWindow &window, LoopbackRadio &radio);
