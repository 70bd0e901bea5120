/*
 * Holds the tuning arithmetic: where the device's centre and the DSP shift lie for a VFO
 * frequency, how far a digit step may go, and which display cell shows which digit. vfo_a_tune
 * keeps centre_hz + offset_hz equal to demod_hz and moves the centre only when it must. The
 * functions keep no state of their own; results go into the caller's structures or are returned.
 */
#include "mainwindow/vfo.h"

#include "core/settings.h"

#include <algorithm>
#include <cmath>

double vfo_round(double hz)
{
    // Adding half of the last place before floor rounds to nearest: 1.23456 becomes 12346.1 in
    // ten-thousandths and comes out as 1.2346.
    return std::floor((hz + 0.00005) * 10000.0) / 10000.0;
}

void vfo_recentre(VfoState &vfo, double hz, double sample_rate)
{
    vfo.centre_hz = hz;
    vfo.min_hz = hz - sample_rate * 0.5;
    vfo.max_hz = hz + sample_rate * 0.5;
    vfo.demod_hz = hz;
    vfo.offset_hz = 0.0;
}

bool vfo_a_tune(VfoState &vfo, double hz, bool resync, double sample_rate)
{
    const double a = vfo_round(hz);
    // With a centre of 7100000 and a rate of 192000, 7196000 is still reached by an offset of
    // 96000; anything higher re-centres.
    if (resync || a < vfo.min_hz || a > vfo.max_hz) {
        vfo_recentre(vfo, a, sample_rate);
        return true;
    }
    vfo.demod_hz = a;
    vfo.offset_hz = a - vfo.centre_hz;
    return false;
}

double vfo_digit_step_hz(int digit)
{
    if (digit < 0 || digit >= kVfoDigits)
        return 0.0;
    // Digit 0 is 1 GHz and digit 8 is 10 Hz.
    return std::pow(10.0, 9 - digit);
}

double rit_digit_step_hz(int digit)
{
    if (digit < 0 || digit >= kRitDigits)
        return 0.0;
    return std::pow(10.0, 3 - digit);
}

int digit_direction(int wheel, int half)
{
    if (wheel == -1)
        return -1;
    if (wheel == 0)
        return half == 0 ? 1 : -1;
    return 1;
}

double vfo_digit_stepped(double hz, int digit, int steps, const FrequencyRange &radio)
{
    const double step = vfo_digit_step_hz(digit);
    if (step <= 0.0 || steps == 0)
        return hz;
    // As many as fit, as one step after the other would stop at the edge.
    const double edge = steps < 0 ? std::max(0.0, radio.lowest) : std::min(kVfoMaxHz, radio.highest);
    const double room = steps < 0 ? hz - edge : edge - hz;
    // Stepping 100 Hz up from 14349500 with the edge at 14350000 leaves room for 5, so 7 steps
    // land on the edge. Already past the edge, room is negative and the frequency stays.
    const double fit = std::max(0.0, std::floor(room / step));
    const double taken = std::min(std::abs(double(steps)), fit);
    return hz + (steps < 0 ? -taken : taken) * step;
}

double rit_digit_stepped(double offset, int digit, int steps)
{
    return std::clamp(offset + steps * rit_digit_step_hz(digit), -9999.0, 9999.0);
}

// The display's own layout: segment length from the height and the cell
// count, one segment of space between cells, the row centred.
LcdCell lcd_cell(int width, int height, int digits, int cell)
{
    if (digits <= 0)
        return {0, 0};
    constexpr int kSpace = 1;
    // Integer division throughout: 10 digits in 200 x 40 give segments of 16 both ways, an advance
    // of 19 and an offset of 6, so cell 9 starts at 177.
    const int x_segment = width * 5 / (digits * (5 + kSpace) + kSpace);
    const int y_segment = height * 5 / 12;
    const int segment = std::min(x_segment, y_segment);
    const int advance = segment * (5 + kSpace) / 5;
    const int offset = (width - digits * advance + segment / 5) / 2;
    return {offset + advance * cell, advance};
}

int vfo_digit_cell(int digit)
{
    constexpr int kPointCell = 4;
    // Digit 3 (1 MHz) is in cell 3, digit 4 (100 kHz) in cell 5.
    return digit < kPointCell ? digit : digit + 1;
}

int rit_digit_cell(int digit)
{
    return digit + 1;
}

bool band_store_rx(BandSettings &band, double hz)
{
    // Both edges count as inside; a refused value leaves the stored one.
    if (hz < band.RxStartFrequency || hz > band.RxEndFrequency)
        return false;
    band.RxFrequency = hz;
    return true;
}

bool band_store_tx(BandSettings &band, double hz)
{
    if (hz < band.TxStartFrequency || hz > band.TxEndFrequency)
        return false;
    band.TxFrequency = hz;
    return true;
}
