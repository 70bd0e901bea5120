#include "control/midi_merge.h"

#include <algorithm>
#include <climits>

namespace {

bool is_press(uint8_t status) { return (status & 0xF0) == 0x90; }
bool is_control_change(uint8_t status) { return (status & 0xF0) == 0xB0; }

// A controller left turning for hours stays at the limit instead of wrapping.
int saturated_sum(int a, int b)
{
    return int(std::clamp<long long>((long long)a + b, INT_MIN, INT_MAX));
}

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

MidiMerge::MidiMerge()
{
    pending.reserve(kMidiMergeCapacity);
}

// The newest entry of this control since the last press; when all entries are
// in use, its newest anywhere, which moves its turn before a later press
// rather than losing it.
MidiMerged *MidiMerge::merge_target(uint8_t status, uint8_t data1)
{
    const bool full = pending.size() >= size_t(kMidiMergeCapacity);
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        if (is_press(it->status) && !full)
            return nullptr;
        if (it->status == status && it->data1 == data1)
            return &*it;
    }
    return nullptr;
}

bool MidiMerge::add(uint8_t status, uint8_t data1, uint8_t data2)
{
    std::lock_guard<std::mutex> lock(mutex);
    const bool first = pending.empty();
    MidiMerged *entry = is_press(status) ? nullptr : merge_target(status, data1);
    if (!entry) {
        if (pending.size() >= size_t(kMidiMergeCapacity)) {
            ++dropped_count;
            return false;
        }
        entry = &pending.emplace_back();
        entry->status = status;
        entry->data1 = data1;
    }
    entry->data2 = data2;
    entry->messages = saturated_sum(entry->messages, 1);
    if (is_control_change(status)) {
        for (int encoding = 0; encoding < kMidiJogEncodings; ++encoding) {
            const int ticks = midi_jog_ticks(data2, encoding);
            MidiTurn &turn = entry->turns[size_t(encoding)];
            turn.ticks = saturated_sum(turn.ticks, ticks);
            turn.clicks = saturated_sum(turn.clicks, sign(ticks));
        }
    }
    return first;
}

void MidiMerge::take(std::vector<MidiMerged> &out)
{
    out.clear();
    std::lock_guard<std::mutex> lock(mutex);
    out.swap(pending);
    // The caller's old buffer comes back here: the input thread then rarely allocates.
    pending.reserve(kMidiMergeCapacity);
}

long MidiMerge::dropped() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return dropped_count;
}
