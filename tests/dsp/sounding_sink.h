// Where a test's unpaced output device plays: a pipe whose reader keeps what
// sounds. An unpaced device plays silence as fast as the processor goes
// whenever its queue is empty (gigabytes a second), so a plain file grows
// without bound and a few tests side by side fill the disk; every test looks
// only at the frames that sound, so the silence is dropped as it comes.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class SoundingSink {
public:
    explicit SoundingSink(const QString &path);
    ~SoundingSink();
    SoundingSink(const SoundingSink &) = delete;
    SoundingSink &operator=(const SoundingSink &) = delete;

    // Everything played so far, without its silent 8-byte steps. Takes what
    // is still in the pipe first, so a stream closed before the call is whole.
    QByteArray bytes();

private:
    void run();
    void take_available();  // with lock_ held

    QString path_;
    int fd_ = -1;        // read end
    int writer_fd_ = -1; // our own write end: no end-of-file between the device's opens
    int stop_fd_ = -1;
    std::mutex lock_;
    // Callers of bytes() waiting for lock_: the reader, which finds the pipe
    // full again at once while a device plays silence, lets them have it
    // first instead of taking it back before they wake.
    std::atomic<int> callers_{0};
    std::condition_variable callers_done_;
    QByteArray kept_;
    std::array<char, 1 << 16> buffer_;
    // A whole number of frames for every format the tests play (16-bit mono
    // or stereo, 32-bit float stereo), counted from the stream's first byte.
    static constexpr int kStep = 8;
    // A step cut by the end of a read, finished by the next one.
    std::array<char, kStep> pending_{};
    size_t pending_size_ = 0;
    std::thread reader_;
};
