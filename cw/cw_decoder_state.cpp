#include "cw/cw_decoder_state.h"

#include <algorithm>
#include <cmath>

CwDecoderShared cw_decoder_shared;

int cw_dit_ms_of(int wpm)
{
    // In 64 bits, as wpm × 50 overflows an int for the largest speeds.
    return static_cast<int>(60000 / (std::max<long long>(wpm, 1) * 50));
}

int cw_window_half(int range)
{
    return std::max(range, 0) / 2;
}

int cw_wpm_of_dit(int dit_ms)
{
    return std::max(1, int(std::lround(1200.0 / std::max(dit_ms, 1))));
}

void cw_centre_window(CwDecoderShared &s, int wpm)
{
    // The sums in 64 bits: a speed near the int's end would overflow them.
    const long long low = std::max<long long>(static_cast<long long>(wpm) - s.window.half, s.window.wpm_min);
    const long long high = std::min<long long>(static_cast<long long>(wpm) + s.window.half, s.window.wpm_max);
    s.min_dit_ms = cw_dit_ms_of(static_cast<int>(high));
    s.max_dit_ms = cw_dit_ms_of(static_cast<int>(low));
}

void cw_text_append(CwDecoderShared &s, const char *text)
{
    for (const char *c = text; *c; ++c) {
        if (s.text_count >= kTextRingSize)
            return;
        s.text[s.text_write] = *c;
        s.text_write = (s.text_write + 1) % kTextRingSize;
        ++s.text_count;
    }
}
