// A sound card stand-in that takes audio at exactly its rate, as a real card
// does: the default ALSA device is a file device writing into a FIFO, and a
// reader thread drains the FIFO at rate x frame size bytes a second on a
// steady schedule. A writer that falls behind finds the card's buffer empty
// (an underrun, which the program counts); one that runs ahead blocks.
#pragma once

#include <QString>

#include <atomic>
#include <thread>

class PacedSpeaker {
public:
    // Writes `home`/.asoundrc (16-bit stereo at `rate`) and starts the reader.
    PacedSpeaker(const QString &home, int rate);
    ~PacedSpeaker();
    PacedSpeaker(const PacedSpeaker &) = delete;
    PacedSpeaker &operator=(const PacedSpeaker &) = delete;

    // Bytes drained so far, and how many drain steps found the FIFO short of
    // what the card would have played.
    long long bytes_taken() const { return taken_.load(); }
    long long short_steps() const { return short_steps_.load(); }
    // Processor time the card's reader has used.
    double cpu_seconds();

private:
    void drain();

    QString fifo_;
    int bytes_per_second_;
    std::atomic<bool> running_{true};
    std::atomic<long long> taken_{0};
    std::atomic<long long> short_steps_{0};
    std::thread reader_;
};
