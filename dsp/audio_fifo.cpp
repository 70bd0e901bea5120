/*
 * Passes fixed-size sound buffers round a ring held in one flat byte block, where buffer k starts
 * at k * buffer_size_. push fills the slot at write_, pop empties the one at read_, and count_
 * tells a full ring from an empty one when the two indexes are equal.
 */
#include "dsp/audio_fifo.h"

#include <algorithm>
#include <cstring>

void AudioFifo::allocate(int buffer_size)
{
    buffer_size_ = buffer_size;
    data_.assign(size_t(kAudioFifoBuffers) * buffer_size, 0);
    write_ = read_ = count_ = max_ = 0;
    lead_in_left_ = lead_in_;
    playing_ = ending_ = false;
}

void AudioFifo::release()
{
    data_.clear();
    data_.shrink_to_fit();
    write_ = read_ = count_ = 0;
}

bool AudioFifo::push(const unsigned char *buffer, int bytes)
{
    if (count_ >= kAudioFifoBuffers) {
        overflows_++;
        return false;
    }
    const int n = std::clamp(bytes, 0, buffer_size_);
    unsigned char *slot = data_.data() + size_t(write_) * buffer_size_;
    std::memcpy(slot, buffer, n);
    std::memset(slot + n, 0, buffer_size_ - n);
    write_ = (write_ + 1) % kAudioFifoBuffers;
    count_++;
    max_ = std::max(max_, count_);
    ending_ = false;
    return true;
}

bool AudioFifo::pop(unsigned char *output, int bytes)
{
    if (count_ == 0 || data_.empty()) {
        std::memset(output, 0, bytes);
        if (playing_ && !ending_)
            underruns_++;
        playing_ = false;
        lead_in_left_ = lead_in_;
        return false;
    }
    // With a lead-in of 3, three calls give silence and leave count_ alone, and the fourth plays
    // the oldest buffer. An empty queue restarts the count.
    if (!playing_ && lead_in_left_ > 0) {
        std::memset(output, 0, bytes);
        lead_in_left_--;
        return false;
    }
    playing_ = true;
    const int n = std::clamp(bytes, 0, buffer_size_);
    std::memcpy(output, data_.data() + size_t(read_) * buffer_size_, n);
    std::memset(output + n, 0, bytes - n);
    read_ = (read_ + 1) % kAudioFifoBuffers;
    count_--;
    return true;
}
