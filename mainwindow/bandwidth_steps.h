// The bandwidth sliders of the receiver and transmitter: ten bandwidths,
// one per tenth of the slider's 0..100 travel.
#pragma once

// Bandwidth in Hz for a slider value: 0..9 1.5 MHz, 10..19 2 MHz, ... 90 and up 50 MHz.
double bandwidth_for_slider(int value);

// Slider value for a bandwidth in Hz: the first step at or above it gives
// 10 x its index (up to 1.5 MHz 0, ... up to 50 MHz 90), wider gives 100.
int bandwidth_slider_position(double bandwidth);
