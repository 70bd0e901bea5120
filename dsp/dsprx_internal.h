// Shared by the receive layer's files: the bounds check of a channel index
// and the AGC sequence that both the setter and the open send.
#pragma once

#include "dsp/dsprx.h"

// The record of receiver ch, or null for an index that names no receiver.
inline DspRxChannel *dsprx_channel(int ch)
{
    return ch >= 0 && ch < kNumRxChannels ? &rx_channels[ch] : nullptr;
}

// Mode, slope and top, then the per-mode time constants; the mutex is taken
// for each half on its own.
void dsprx_send_agc(DspRxChannel &rx, int mode, int slope, double top);
