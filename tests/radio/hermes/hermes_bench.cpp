// hermes_bench: streams from the strict simulated radio at 384 kS/s through
// sdrio_read and prints the samples lost, whether the radio's watchdog ever
// stopped it, the host stream's frame rate against the radio's clock, and
// the processor time and wake-ups of the driver's threads per second.
#include "tests/radio/hermes/hermes_link.h"
#include "tests/support/private_loopback.h"

#include <dirent.h>
#include <pthread.h>
#include <unistd.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One reading of a thread's running totals; main() takes one before and one after the read loop
// and prints the differences.
struct ThreadUse {
    // Stays at -1 when no thread of the name is found.
    double cpu_seconds = -1.0;
    long long wakeups = 0;  // voluntary and involuntary context switches
};

// What this process's thread of that name has used so far.
ThreadUse thread_use(const std::string &name)
{
    DIR *dir = opendir("/proc/self/task");
    ThreadUse use;
    if (!dir)
        return use;
    while (dirent *entry = readdir(dir)) {
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        std::ifstream comm(task + "/comm");
        std::string thread_name;
        // Linux keeps at most 15 characters of a thread's name in comm, so a longer name passed in
        // here would never match.
        if (!std::getline(comm, thread_name) || thread_name != name)
            continue;
        // schedstat counts the time on a processor in nanoseconds, not in
        // ticks a short waker may be charged for whole.
        std::ifstream schedstat(task + "/schedstat");
        // Only the first field of schedstat is read; if the file cannot be read, this stays 0.
        unsigned long long run_ns = 0;
        schedstat >> run_ns;
        std::string line;
        use.cpu_seconds = double(run_ns) / 1e9;
        std::ifstream status(task + "/status");
        // Both prefixes are matched at the start of the line, because "voluntary_ctxt_switches:"
        // is also the tail of the other one.
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                use.wakeups += std::stoll(line.substr(line.find(':') + 1));
    }
    closedir(dir);
    return use;
}

void usage()
{
    std::puts("Usage: hermes_bench [--seconds S] [--rate R] [--speed X] [--block N]\n"
              "Streams S seconds of signal (default 60) at R S/s (default 384000) from the\n"
              "simulated radio on loopback through sdrio_read, X times real time (default 1),\n"
              "in blocks of N samples (default 4096), and prints the samples lost, the radio's\n"
              "watchdog stops, the host stream's rate against the radio's clock, and the\n"
              "processor time and wake-ups of the driver's threads.");
}

}  // namespace

// Returns 2 for a bad option and 1 when the radio or the driver does not start; after a full run
// the status tells whether the stream was whole.
int main(int argc, char **argv)
{
    std::string network_why;
    const bool private_network = enter_private_loopback(&network_why);  // before any thread
    QCoreApplication app(argc, argv);
    double seconds = 60.0, speed = 1.0;
    int rate = 384000, block = 4096;
    // An option that comes last without its value leaves value null and so ends in the usage text;
    // --help is tested first because it needs none.
    for (int k = 1; k < argc; k += 2) {  // an option and its value
        const std::string arg = argv[k];
        const char *value = k + 1 < argc ? argv[k + 1] : nullptr;
        if (arg == "--help") {
            usage();
            return 0;
        } else if (value && arg == "--seconds") {
            seconds = std::atof(value);
        } else if (value && arg == "--rate") {
            rate = std::atoi(value);
        } else if (value && arg == "--speed") {
            speed = std::atof(value);
        } else if (value && arg == "--block") {
            // At least 1: a block of 0 would never move the read count towards the total, and a
            // negative one would become a huge buffer size.
            block = std::max(1, std::atoi(value));
        } else {
            usage();
            return 2;
        }
    }

    hermes_link::use_loopback();
    hermes_sim::Options options;
    // In this mode the samples carry a running count, which the read loop gets back with
    // count_of() to find gaps.
    options.signal = hermes_sim::Signal::Count;
    options.speed = speed;
    options.record = false;  // a long run would hold every frame in memory
    hermes_sim::Radio radio(options);
    std::string error;
    if (!radio.start(&error)) {
        std::fprintf(stderr, "hermes_bench: %s\n", error.c_str());
        return 1;
    }
    debug_enabled = 0;  // the measurement, not the configuration lines
    // Names the main thread, which does all the reading, so that thread_use() can find it below.
    pthread_setname_np(pthread_self(), "bench_reader");
    // Open, configure, start, in that order; the first step that fails skips the rest.
    if (sdrio_open(0, "hermes", "") != 0 || sdrio_rx_config(0, 7.1e6, rate, 150000, 10, false) != 0 ||
        sdrio_start_rx_stream(0, kSdrioMaxSamples) != 0) {
        std::fprintf(stderr, "hermes_bench: the simulated radio did not start\n");
        return 1;
    }

    // Reading goes by whole blocks, so the run can pass this total: one second at 384000 in blocks
    // of 4096 takes 94 blocks, or 385024 samples.
    const auto total = static_cast<long long>(seconds * rate);
    std::vector<sdrio_sample> buffer(static_cast<size_t>(block));
    long long lost = 0, read = 0, failures = 0;
    // Negative until the first sample with a count has come, so where the stream begins is not
    // taken for a loss.
    int64_t expected = -1;
    // These readings come after the stream's start, which keeps the cost of discovery and
    // configuration out of the results.
    const ThreadUse rx_begin = thread_use("hermes_rx");
    const ThreadUse tx_begin = thread_use("hermes_tx");
    const ThreadUse reader_begin = thread_use("bench_reader");
    const uint64_t radio_begin = radio.frames_sent();
    const uint64_t host_begin = radio.host_frames();
    const auto begin = std::chrono::steady_clock::now();
    while (read < total) {
        if (sdrio_read(0, buffer.data(), block) != 0) {
            ++failures;
            continue;
        }
        for (const sdrio_sample &s : buffer) {
            const int64_t n = hermes_link::count_of(s, 0);
            // The count wraps at 1048576, so the gap is taken modulo that: with 1048575 expected
            // and 2 received, 3 samples are missing. A count that steps back by one shows up as
            // 1048575 lost, and a gap of exactly one wrap shows up as none.
            if (expected >= 0 && n >= 0)
                lost += (n - expected + (1 << 20)) % (1 << 20);  // the gap before this sample
            // A sample without a count leaves the expectation as it is, so the next counted one is
            // compared with the last counted one.
            expected = n < 0 ? expected : (n + 1) % (1 << 20);
        }
        read += block;
    }
    // The clock and the closing readings are taken before the stream is stopped, so the time the
    // shutdown takes is not in them.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const ThreadUse rx_end = thread_use("hermes_rx");
    const ThreadUse tx_end = thread_use("hermes_tx");
    const ThreadUse reader_end = thread_use("bench_reader");
    const double radio_frames = double(radio.frames_sent() - radio_begin);
    const double host_frames = double(radio.host_frames() - host_begin);
    hermes_statistics stats{};
    hermes_link::get_statistics(&stats);
    sdrio_stop_rx_stream(0);
    sdrio_close(0);
    radio.stop();
    hermes_link::restore();

    // Signal time and wall time part when --speed is not 1: 60 s of signal at speed 2 takes about
    // 30 s. The receive thread's figures are per second of signal, the other threads' per second
    // of wall time.
    const double signal_seconds = double(read) / rate;
    std::printf("signal %.1f s at %d S/s in %.1f s\n", signal_seconds, rate, wall);
    std::printf("%s\n", private_loopback_line(private_network, network_why).c_str());
    std::printf("samples lost: %lld (driver: %llu frames lost, %llu + %llu ring drops)\n", lost,
                static_cast<unsigned long long>(stats.frames_lost),
                static_cast<unsigned long long>(stats.rx_dropped[0]), static_cast<unsigned long long>(stats.rx_dropped[1]));
    std::printf("failed reads: %lld\n", failures);
    std::printf("radio: %d START, %d watchdog stops\n", radio.starts(), radio.watchdog_stops());
    // Radio frames of 72 samples give the radio's elapsed time, and that time at 48000 S/s in
    // frames of 126 samples gives the host frames due. At 384000 S/s, 112000 radio frames are 21
    // s, which asks for 8000 host frames.
    const double clock_frames = radio_frames * 72.0 * 48000.0 / rate / 126.0;
    std::printf("host frames: %.0f (%.1f per second), radio clock asks %.0f (ratio %.5f)\n", host_frames,
                host_frames / wall, clock_frames, host_frames / clock_frames);
    std::printf("receive thread: %.2f ms CPU and %.0f wake-ups per second of signal\n",
                1000.0 * (rx_end.cpu_seconds - rx_begin.cpu_seconds) / signal_seconds,
                double(rx_end.wakeups - rx_begin.wakeups) / signal_seconds);
    std::printf("transmit thread (host stream): %.2f ms CPU and %.0f wake-ups per second\n",
                1000.0 * (tx_end.cpu_seconds - tx_begin.cpu_seconds) / wall,
                double(tx_end.wakeups - tx_begin.wakeups) / wall);
    std::printf("reading thread (sdrio_read): %.0f wake-ups per second\n",
                double(reader_end.wakeups - reader_begin.wakeups) / wall);
    // Only lost samples, failed reads and watchdog stops fail the run; the frame ratio and the
    // processor figures are printed but not judged.
    return lost == 0 && failures == 0 && radio.watchdog_stops() == 0 ? 0 : 1;
}
