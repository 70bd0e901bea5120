#include "cw/cw_decoder_state.h"

#include <algorithm>
#include <cmath>

CwDecoderShared cw_decoder_shared;

int cw_dit_ms_of(int wpm)
{
    return 60000 / ((wpm < 1 ? 1 : wpm) * 50);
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
    const int low = std::max(wpm - s.window.half, s.window.wpm_min);
    const int high = std::min(wpm + s.window.half, s.window.wpm_max);
    s.min_dit_ms = cw_dit_ms_of(high);
    s.max_dit_ms = cw_dit_ms_of(low);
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
