// A receive channel set up as the program opens a receiver, and the peak
// measure the switching tests judge its audio by.
#ifndef ORVEX_TESTS_WDSP_PROGRAM_CHANNEL_H
#define ORVEX_TESTS_WDSP_PROGRAM_CHANNEL_H

#include "tests/wdsp/signal_helpers.h"

#include <algorithm>
#include <cmath>

namespace sig {

// The program's receive blocks: 4096 pairs at 192 kHz in and through the
// DSP, 1024 frames at 48 kHz out.
constexpr int kProgramInRate = 192000;
constexpr int kProgramInSize = 4096;
constexpr int kProgramOutRate = 48000;

// USB, the Medium AGC the program opens with, and the panel gain given.
struct ProgramChannel : RxChannel {
    ProgramChannel(int ch, double panel_gain)
        : RxChannel((restore_rx_defaults(ch), ch), kProgramInSize, kProgramInRate, kProgramInSize,
                    kProgramInRate, kProgramOutRate)
    {
        SetRXAMode(ch, 1);
        RXASetPassband(ch, 150.0, 2850.0);
        RXASetNC(ch, kProgramInSize);
        SetRXAAGCMode(ch, 3);
        SetRXAAGCSlope(ch, 35);
        SetRXAAGCTop(ch, 80.0);
        SetRXAAGCAttack(ch, 2);
        SetRXAAGCHang(ch, 0);
        SetRXAAGCDecay(ch, 250);
        SetRXAAGCHangThreshold(ch, 100);
        SetRXAPanelGain1(ch, panel_gain);
        start();
    }
    ~ProgramChannel() { restore_rx_defaults(channel); }
    ProgramChannel(const ProgramChannel &) = delete;
    ProgramChannel &operator=(const ProgramChannel &) = delete;
};

// Largest magnitude of both sides in [from, to); a non-finite sample counts
// as endless.
inline double peak(const Audio &a, size_t from = 0, size_t to = SIZE_MAX)
{
    double p = 0.0;
    for (const auto *side : {&a.left, &a.right})
        for (size_t k = from; k < std::min(to, side->size()); ++k)
            p = std::max(p, std::isfinite((*side)[k]) ? std::abs((*side)[k]) : HUGE_VAL);
    return p;
}

}  // namespace sig

#endif
