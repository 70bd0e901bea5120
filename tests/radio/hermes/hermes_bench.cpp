// hermes_bench: streams from the simulated radio at 384 kS/s through
// sdrio_read and prints the samples lost and the processor time the
// driver's receive thread spends per second of signal (and what the idle
// transmit thread costs meanwhile).
#include "tests/radio/hermes/hermes_link.h"

#include <dirent.h>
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

// Processor seconds used so far by this process's thread of that name.
double thread_cpu_seconds(const std::string &name)
{
    DIR *dir = opendir("/proc/self/task");
    if (!dir)
        return -1.0;
    double seconds = -1.0;
    while (dirent *entry = readdir(dir)) {
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        std::ifstream comm(task + "/comm");
        std::string thread_name;
        if (!std::getline(comm, thread_name) || thread_name != name)
            continue;
        std::ifstream stat(task + "/stat");
        std::string line;
        std::getline(stat, line);
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int k = 3; k <= 15 && fields >> field; ++k) {
            if (k == 14)
                utime = std::stoull(field);
            if (k == 15)
                stime = std::stoull(field);
        }
        seconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    closedir(dir);
    return seconds;
}

void usage()
{
    std::puts("Usage: hermes_bench [--seconds S] [--rate R] [--speed X] [--block N]\n"
              "Streams S seconds of signal (default 60) at R S/s (default 384000) from the\n"
              "simulated radio on loopback through sdrio_read, X times real time (default 1),\n"
              "in blocks of N samples (default 4096), and prints the samples lost and the\n"
              "processor time of the driver's receive thread per second of signal.");
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    double seconds = 60.0, speed = 1.0;
    int rate = 384000, block = 4096;
    for (int k = 1; k < argc; ++k) {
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
            block = std::max(1, std::atoi(value));
        } else {
            usage();
            return 2;
        }
        ++k;
    }

    hermes_link::use_loopback();
    hermes_sim::Options options;
    options.signal = hermes_sim::Signal::Count;
    options.speed = speed;
    hermes_sim::Radio radio(options);
    std::string error;
    if (!radio.start(&error)) {
        std::fprintf(stderr, "hermes_bench: %s\n", error.c_str());
        return 1;
    }
    debug_enabled = 0;  // the measurement, not the configuration lines
    if (sdrio_open(0, "hermes", "") != 0 || sdrio_rx_config(0, 7.1e6, rate, 150000, 10, false) != 0 ||
        sdrio_start_rx_stream(0, kSdrioMaxSamples) != 0) {
        std::fprintf(stderr, "hermes_bench: the simulated radio did not start\n");
        return 1;
    }

    const auto total = static_cast<long long>(seconds * rate);
    std::vector<sdrio_sample> buffer(static_cast<size_t>(block));
    long long lost = 0, read = 0, failures = 0;
    int64_t expected = -1;
    const double cpu_begin = thread_cpu_seconds("hermes_rx");
    const double tx_cpu_begin = thread_cpu_seconds("hermes_tx");
    const auto begin = std::chrono::steady_clock::now();
    while (read < total) {
        if (sdrio_read(0, buffer.data(), block) != 0) {
            ++failures;
            continue;
        }
        for (const sdrio_sample &s : buffer) {
            const int64_t n = hermes_link::count_of(s, 0);
            if (expected >= 0 && n >= 0)
                lost += (n - expected + (1 << 20)) % (1 << 20);  // the gap before this sample
            expected = n < 0 ? expected : (n + 1) % (1 << 20);
        }
        read += block;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double cpu = thread_cpu_seconds("hermes_rx") - cpu_begin;
    const double tx_cpu = thread_cpu_seconds("hermes_tx") - tx_cpu_begin;
    sdrio_stop_rx_stream(0);
    sdrio_close(0);
    radio.stop();
    hermes_link::restore();

    const double signal_seconds = double(read) / rate;
    std::printf("signal %.1f s at %d S/s in %.1f s\n", signal_seconds, rate, wall);
    std::printf("samples lost: %lld\n", lost);
    std::printf("failed reads: %lld\n", failures);
    std::printf("receive thread CPU: %.2f ms per second of signal\n", 1000.0 * cpu / signal_seconds);
    std::printf("transmit thread CPU while unkeyed: %.2f ms per second\n", 1000.0 * tx_cpu / wall);
    return lost == 0 && failures == 0 ? 0 : 1;
}
