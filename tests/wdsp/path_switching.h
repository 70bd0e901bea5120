// What the switching tests play and how they switch: a loud wideband
// signal, and mode, filter and band changes made with the calls the program
// makes, in the program's order.
#ifndef ORVEX_TESTS_WDSP_PATH_SWITCHING_H
#define ORVEX_TESTS_WDSP_PATH_SWITCHING_H

#include "tests/wdsp/program_channel.h"

#include <array>
#include <iterator>
#include <memory>

namespace sig {

// An FM broadcast carrier (three tones and noise for its audio, 50 kHz of
// deviation at their peak) at -4 dBFS and a plain carrier 80 kHz below it,
// clear of it, at -10 dBFS: together they peak at 0.9 of full scale, on a
// noise floor 60 dB below the FM carrier. `level` scales the two carriers:
// a band change to an empty band turns them off.
inline Source loud_wideband(double rate, std::shared_ptr<double> level)
{
    constexpr double kFmAmplitude = 0.6, kCarrierAmplitude = 0.3, kDeviation = 75000.0;
    auto phase = std::make_shared<double>(0.0);
    auto audio_noise = std::make_shared<std::mt19937>(3);
    const Source floor = noise(kFmAmplitude * kFmAmplitude * 1e-6, 5);
    const Source carrier = tone(-80000.0, kCarrierAmplitude, rate);
    return [=](long n) {
        const double t = static_cast<double>(n) / rate;
        const double audio = 0.25 * std::sin(2 * kPi * 400.0 * t) + 0.2 * std::sin(2 * kPi * 1100.0 * t)
                             + 0.12 * std::sin(2 * kPi * 2700.0 * t)
                             + 0.1 * std::uniform_real_distribution<double>(-1.0, 1.0)(*audio_noise);
        *phase = std::fmod(*phase + 2 * kPi * kDeviation * audio / rate, 2 * kPi);
        return *level * (std::polar(kFmAmplitude, *phase) + carrier(n)) + floor(n);
    };
}

// A mode as the program sets it: its audio gain per volume step and three of
// its filter presets (widest, middle, narrow).
struct ModeRow {
    const char *name;
    int mode;
    double volume_step;  // panel gain = volume x this
    std::array<std::array<double, 2>, 3> passbands;
};

inline constexpr ModeRow kModeRows[] = {
    {"LSB", 0, 0.01, {{{-5150, -150}, {-2850, -150}, {-1750, -150}}}},
    {"USB", 1, 0.01, {{{150, 5150}, {150, 2850}, {150, 1750}}}},
    {"DSB", 2, 0.02, {{{-8000, 8000}, {-2600, 2600}, {-1200, 1200}}}},
    {"CWL", 3, 0.02, {{{-1100, -100}, {-850, -350}, {-638, -563}}}},
    {"CWH", 4, 0.02, {{{100, 1100}, {350, 850}, {563, 638}}}},
    {"FM", 5, 0.01, {{{-9999, 9999}, {-5000, 5000}, {-1550, 1550}}}},
    {"AM", 6, 0.02, {{{-9999, 9999}, {-5000, 5000}, {-1550, 1550}}}},
    {"DIGU", 7, 0.02, {{{710, 3710}, {1810, 2610}, {2172, 2248}}}},
    {"SPEC", 8, 0.02, {{{-8000, 8000}, {-2600, 2600}, {-1200, 1200}}}},
    {"DIGL", 9, 0.02, {{{-3000, 0}, {-1900, -1100}, {-1538, -1462}}}},
    {"SAM", 10, 0.02, {{{-9999, 9999}, {-5000, 5000}, {-1550, 1550}}}},
    {"WFM", 12, 0.002, {{{-130000, 130000}, {-80000, 80000}, {-45000, 45000}}}},
};

// A band: where the loud signal sits from the tuned frequency, and whether
// it is there.
struct BandRow {
    const char *name;
    double shift_hz;
    double level;
};

inline constexpr BandRow kBandRows[] = {
    {"on the loud signal", 0.0, 1.0},
    {"on the carrier", -80000.0, 1.0},
    {"an empty band", 0.0, 0.0},
};

struct PathSetting {
    int mode_row = 1, filter = 1, band = 0;
};

// The program's calls when the operator picks `to` while `from` is set: the
// filter first, then the FM values, the mode between a muted and a restored
// panel gain, and for a band the new tuning, whose signal comes with it.
inline void switch_path(int ch, const PathSetting &from, const PathSetting &to, int volume, double &band_level)
{
    const ModeRow &m = kModeRows[to.mode_row];
    const auto &band = m.passbands[static_cast<size_t>(to.filter)];
    RXASetPassband(ch, band[0], band[1]);
    if (m.mode == wdsp::kModeFm)
        SetRXAFMDeviation(ch, 5000.0);
    if (m.mode == wdsp::kModeWfm)
        SetRXAWFMDeviation(ch, 75000.0);
    SetRXAPanelGain1(ch, 0.0);
    SetRXAMode(ch, m.mode);
    SetRXAPanelGain1(ch, volume * m.volume_step);
    if (to.band != from.band) {
        SetRXAShiftFreq(ch, kBandRows[to.band].shift_hz);
        band_level = kBandRows[to.band].level;
    }
}

}  // namespace sig

#endif
