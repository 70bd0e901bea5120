#include "tests/support/paced_speaker.h"

#include "tests/support/thread_cpu.h"

#include <QFile>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kFrameBytes = 4;  // 16-bit stereo
constexpr auto kStep = std::chrono::milliseconds(5);
}  // namespace

PacedSpeaker::PacedSpeaker(const QString &home, int rate)
    : fifo_(home + "/speaker.fifo"), bytes_per_second_(rate * kFrameBytes)
{
    ::mkfifo(fifo_.toLocal8Bit().constData(), 0600);
    // ALSA reads this card and nothing of the machine's (a benchmark run by
    // hand has not been given the tests' configuration by CTest).
    ::setenv("ALSA_CONFIG_PATH", ORVEX_TEST_ALSA_CONFIG, 1);
    QFile rc(home + "/.asoundrc");
    if (rc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        rc.write(QStringLiteral("pcm.!default { type plug; slave { pcm \"card\"; rate %1; channels 2; "
                                "format S16_LE } }\n"
                                "pcm.card { type file; slave.pcm \"null\"; file \"%2\"; format \"raw\" }\n")
                     .arg(rate)
                     .arg(fifo_)
                     .toUtf8());
    reader_ = std::thread([this] { drain(); });
}

double PacedSpeaker::cpu_seconds() { return thread_cpu_seconds(reader_); }

PacedSpeaker::~PacedSpeaker()
{
    running_ = false;
    reader_.join();
    ::unlink(fifo_.toLocal8Bit().constData());
}

// Each step takes what the card would have played since the start; what is
// not there yet is a short step (the card played silence), and the schedule
// goes on regardless, as a card's clock does.
void PacedSpeaker::drain()
{
    pthread_setname_np(pthread_self(), "paced_card");
    const int fd = ::open(fifo_.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return;
    using Clock = std::chrono::steady_clock;
    std::vector<char> buffer(static_cast<size_t>(bytes_per_second_));
    Clock::time_point started{};
    bool playing = false;
    long long due = 0;
    Clock::time_point next = Clock::now();
    while (running_) {
        next += kStep;
        std::this_thread::sleep_until(next);
        if (!playing) {
            // The card starts with the first data written to it.
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
                continue;
            playing = true;
            started = Clock::now();
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        const long long should = static_cast<long long>(elapsed * bytes_per_second_) / kFrameBytes * kFrameBytes;
        long long want = should - due;
        due = should;
        bool short_step = false;
        while (want > 0) {
            const ssize_t n = ::read(fd, buffer.data(), size_t(std::min<long long>(want, (long long)buffer.size())));
            if (n <= 0) {
                short_step = true;
                break;
            }
            taken_ += n;
            want -= n;
        }
        if (short_step)
            ++short_steps_;
    }
    ::close(fd);
}
