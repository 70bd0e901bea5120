// steady_audio_bench: steady sound under load. The front panel receives from
// the simulated Hermes radio on loopback and plays on a speaker paced like a
// sound card; prints, for the length of the run, the callbacks of the speaker
// that found its queue empty (underruns), the buffers it dropped (full-queue
// lines), the steps the card ran dry, whether the receive path kept the
// radio's real time, the machine's load and each thread's wake-ups and
// processor time. Exits 1 when any of those went wrong. Run by hand:
//   steady_audio_bench [rate] [seconds]     (384000 and 20 s by default)
#include "tests/mainwindow/steady_run.h"
#include "tests/support/private_loopback.h"
#include "tests/support/test_home.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
constexpr int kAudioRate = 48000;
}  // namespace

int main(int argc, char **argv)
{
    std::string network_why;
    const bool private_network = enter_private_loopback(&network_why);  // before any thread
    const int rate = argc > 1 ? std::atoi(argv[1]) : 384000;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
    ScopedHome home;
    PacedSpeaker speaker(home.path(), kAudioRate);  // before the speaker opens
    QApplication app(argc, argv);
    LoopbackRadio radio(steady_radio_options(1.0));
    std::string error;
    if (!radio.start(&error)) {
        std::fprintf(stderr, "simulated radio: %s\n", error.c_str());
        return 2;
    }
    steady_run_settings(rate);
    const SteadyRunFigures f =
        steady_audio_run(radio, speaker, home.settingsFolder() + "/audio.wav", rate, {1.0, seconds, 1.0});
    if (!f.started) {
        std::fprintf(stderr, "the radio did not start streaming\n");
        return 2;
    }
    double loads[3] = {};
    getloadavg(loads, 3);
    const double least = steady_least_played_frames(f, rate, kAudioRate);
    std::printf("%d S/s: %.1f s of signal, %d underruns, %d full-queue lines, %lld dry steps of the card\n",
                rate, f.wall_seconds, f.underruns, f.full_queue_lines, f.dry_steps);
    std::printf("radio: %.0f samples sent (%.1f %% of real time), %llu frames given up by its thread, "
                "%d STARTs again, %d watchdog stops; driver: %d lost-frame lines, %s, %s\n",
                f.sent_samples, 100.0 * f.sent_samples / (f.wall_seconds * rate),
                static_cast<unsigned long long>(f.given_up_frames), f.radio_starts, f.watchdog_stops,
                f.lost_frame_lines, f.ring_full ? "receive ring full" : "ring never full",
                f.radio_lost ? "radio lost" : "radio kept");
    std::printf("%s\n", private_loopback_line(private_network, network_why).c_str());
    std::printf("speaker given %lld frames, at least %.0f expected\n", f.played_frames, least);
    std::printf("processor time per second of signal: %.3f s (machine load %.1f %.1f %.1f)\n",
                f.cpu_seconds / f.wall_seconds, loads[0], loads[1], loads[2]);
    print_thread_use(f.threads_before, f.threads_after, f.wall_seconds);
    const bool steady = f.underruns == 0 && f.full_queue_lines == 0 && f.dry_steps == 0 &&
                        f.given_up_frames == 0 && f.radio_starts == 0 && f.watchdog_stops == 0 &&
                        f.lost_frame_lines == 0 && !f.ring_full && !f.radio_lost &&
                        f.sent_samples >= 0.99 * f.wall_seconds * rate && double(f.played_frames) >= least;
    std::printf("%s\n", steady ? "steady" : "NOT steady");
    return steady ? 0 : 1;
}
