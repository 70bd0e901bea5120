#include "cw/cw_decoder_state.h"

CwDecoderShared cw_decoder_shared;

void LengthHistory::add(int value)
{
    values[next] = value;
    next = (next + 1) % kSpeedHistory;
    if (count < kSpeedHistory)
        ++count;
}

int LengthHistory::mean() const
{
    if (count == 0)
        return 0;
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += values[i];
    return sum / count;
}

int cw_dit_ms_of(int wpm)
{
    return 60000 / ((wpm < 1 ? 1 : wpm) * 50);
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
