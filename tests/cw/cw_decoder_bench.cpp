// Timed tool: character error rate of the CW decoder over generated Morse
// audio at four speeds, three noise levels and two audio rates, and the
// processor time the signal path takes per second of audio. Run by hand.
#include "tests/cw/morse_audio.h"

#include "core/settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

namespace {

double cpu_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

}  // namespace

int main()
{
    debug_enabled = 0;  // no configuration lines between the figures
    const double rates[] = {48000.0, 96000.0};
    const int speeds[] = {12, 18, 25, 30};
    const double snrs[] = {std::numeric_limits<double>::infinity(), 10.0, 6.0};
    std::printf("Character error rate (%%), text of %zu characters, first 20 for settling\n",
                std::strlen(kMorseTestText));
    std::printf("%-8s %-5s %8s %8s %8s\n", "rate", "wpm", "clean", "10 dB", "6 dB");
    double audio_seconds = 0.0;
    double decode_seconds = 0.0;
    for (double rate : rates) {
        for (int wpm : speeds) {
            std::printf("%-8.0f %-5d", rate, wpm);
            for (double snr : snrs) {
                MorseSignal signal;
                signal.rate = rate;
                signal.wpm = wpm;
                signal.snr_db = snr;
                signal.seed = unsigned(wpm * 100 + int(rate / 1000));
                const std::vector<double> audio = morse_audio(kMorseTestText, signal);
                DecodeSetup setup;
                setup.rate = rate;
                setup.wpm = wpm;
                const double start = cpu_seconds();
                const std::string text = decode_audio(audio, setup);
                decode_seconds += cpu_seconds() - start;
                audio_seconds += double(audio.size()) / rate;
                std::printf(" %8.2f", 100.0 * character_error_rate(kMorseTestText, text, 20));
                if (std::getenv("CW_BENCH_SHOW"))
                    std::printf("\n  %s\n", text.c_str());
            }
            std::printf("\n");
        }
    }
    std::printf("Decoder CPU: %.3f %% of one core (%.2f s of processor time for %.1f s of audio)\n",
                100.0 * decode_seconds / audio_seconds, decode_seconds, audio_seconds);
    return 0;
}
