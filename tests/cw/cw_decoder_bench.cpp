// Timed tool: character error rate of the CW decoder over generated Morse
// audio of random QSO-like texts (several seeds per figure): the program's
// default settings against senders of 12 to 30 WPM, the speed set to the
// sender and left at the default at three noise levels, a sender changing
// from 18 to 25 WPM, a pause of band noise, and the processor time the
// signal path takes per second of audio. Run by hand.
#include "tests/cw/morse_audio.h"
#include "tests/cw/qso_text.h"

#include "core/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace {

// Four sections run in turn from main, each printing its own table: random texts become Morse
// audio, go through decode(), and are scored against what was sent in a Score per table cell.
// decode() also adds to two file-wide totals, the audio decoded and the processor time spent,
// which main turns into the closing CPU figure; that line therefore has to come after the
// sections.
constexpr size_t kSettle = 20;
// speed_change() picks its row label with std::isfinite, so the clean level has to stay infinite.
constexpr double kClean = std::numeric_limits<double>::infinity();

// Processor time of the whole process, so time spent waiting is left out; only the difference of
// two readings is of use.
double cpu_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

double audio_seconds = 0.0;
double decode_seconds = 0.0;

// Only decode_audio lies between the two clock readings. Callers build the audio in the argument
// list, which is evaluated before the call, so generating it is not counted.
std::string decode(const std::vector<double> &audio, const DecodeSetup &setup)
{
    const double start = cpu_seconds();
    std::string text = decode_audio(audio, setup);
    decode_seconds += cpu_seconds() - start;
    // Samples over rate gives seconds: 480000 samples at 48000 Hz add 10. The setup's rate has to
    // be the one the audio was made at, which is why run() sets both from one value.
    audio_seconds += double(audio.size()) / setup.rate;
    // Being set is enough, even to an empty value. The text lands on standard output among the
    // table rows.
    if (std::getenv("CW_BENCH_SHOW"))
        std::printf("\n    %s\n", text.c_str());
    return text;
}

// The mean is taken over the rates of the texts, not over pooled errors, so each text weighs the
// same. The two worst figures are kept apart and may come from different texts.
struct Score {
    double cer_sum = 0.0;
    double cer_worst = 0.0;
    size_t errors_worst = 0;
    int runs = 0;

    void add(const std::string &reference, const std::string &decoded, size_t settle)
    {
        const double cer = character_error_rate(reference, decoded, settle);
        cer_sum += cer;
        cer_worst = std::max(cer_worst, cer);
        errors_worst = std::max(errors_worst, character_errors(reference, decoded, settle));
        ++runs;
    }
    double mean() const { return runs ? cer_sum / runs : 0.0; }
};

// One sender at `wpm` and `snr`, decoded with the defaults and with `speed`.
Score run(int wpm, double snr, int speed, int seeds, size_t length, double rate = 48000.0)
{
    Score score;
    for (int seed = 1; seed <= seeds; ++seed) {
        // Neither the noise level nor the decoder's speed enters the seed, so both columns of a
        // noise table row decode the same audio. At 12 WPM and 48000 Hz seed 1 gives 7919 + 372 +
        // 48 = 8339; at 96000 Hz it gives 8387, another text.
        const unsigned s = unsigned(seed * 7919 + wpm * 31 + int(rate / 1000));
        const std::string text = qso_text(s, length);
        MorseSignal signal;
        signal.rate = rate;
        signal.wpm = wpm;
        signal.snr_db = snr;
        signal.seed = s;
        DecodeSetup setup;
        setup.rate = rate;
        setup.wpm = speed;
        score.add(text, decode(morse_audio(text, signal), setup), kSettle);
    }
    return score;
}

void default_sweep()
{
    std::printf("\nDefault settings (speed 18, range 10, tone 800, bandwidth 1000), clean, "
                "4 texts of 80 characters each\n");
    std::printf("%-5s %16s %10s\n", "wpm", "worst errors/60", "CER %");
    const DecodeSetup defaults;
    for (int wpm = 12; wpm <= 30; ++wpm) {
        // The 80 characters less the 20 of kSettle leave the 60 named in the heading. The
        // heading's speed is fixed text, while this one is read from DecodeSetup.
        const Score s = run(wpm, kClean, defaults.wpm, 4, 80);
        std::printf("%-5d %16zu %10.2f\n", wpm, s.errors_worst, 100.0 * s.mean());
    }
}

void noise_tables()
{
    // Paired by index with the names below; the loop bound of 3 has to match both.
    const double snrs[] = {kClean, 10.0, 6.0};
    const char *names[] = {"clean", "10 dB", "6 dB"};
    const DecodeSetup defaults;
    for (int k = 0; k < 3; ++k) {
        std::printf("\n%s (SNR in 500 Hz), CER %% over 5 texts of 150 characters "
                    "(mean / worst)\n", names[k]);
        std::printf("%-5s %18s %18s\n", "wpm", "speed = sender", "default speed 18");
        for (int wpm : {12, 15, 18, 21, 25, 28, 30}) {
            const Score matched = run(wpm, snrs[k], wpm, 5, 150);
            const Score fixed = run(wpm, snrs[k], defaults.wpm, 5, 150);
            std::printf("%-5d %8.2f / %6.2f %8.2f / %6.2f\n", wpm, 100.0 * matched.mean(),
                        100.0 * matched.cer_worst, 100.0 * fixed.mean(), 100.0 * fixed.cer_worst);
        }
    }
    std::printf("\n96000 Hz audio, 10 dB, speed = sender, CER %% (mean / worst of 5)\n");
    for (int wpm : {12, 18, 25, 30}) {
        const Score s = run(wpm, 10.0, wpm, 5, 150, 96000.0);
        std::printf("%-5d %8.2f / %6.2f\n", wpm, 100.0 * s.mean(), 100.0 * s.cer_worst);
    }
}

// 18 WPM for 60 characters, then 25 WPM; scored from 10 characters after the change.
void speed_change()
{
    std::printf("\nSender 18 -> 25 WPM after 60 characters, default settings, CER %% from the "
                "10th character after the change (mean / worst of 5)\n");
    for (double snr : {kClean, 10.0}) {
        Score score;
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const std::string first = qso_text(seed * 101, 60);
            const std::string second = qso_text(seed * 103, 100);
            MorseSignal signal;
            signal.snr_db = snr;
            signal.seed = seed;
            const std::string decoded =
                decode(morse_audio_spans({{first + " ", 18.0}, {second, 25.0}}, signal), {});
            // The extra 1 is the space joining the texts: with 60 characters before it, scoring
            // starts at 71.
            score.add(first + " " + second, decoded, first.size() + 1 + 10);
        }
        // Every finite level prints as 10 dB, so another level in the list needs a label of its
        // own.
        std::printf("%-6s %8.2f / %6.2f\n", std::isfinite(snr) ? "10 dB" : "clean",
                    100.0 * score.mean(), 100.0 * score.cer_worst);
    }
}

// Text, a pause of band noise, text: what the pause adds, and the text after it.
void pause_in_noise()
{
    std::printf("\nPause of 1.5 s band noise between two texts of 60 characters, 10 dB, "
                "speed = sender: CER %% of the whole (mean / worst of 5)\n");
    for (int wpm : {12, 18, 25, 30}) {
        Score score;
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const std::string first = qso_text(seed * 211 + unsigned(wpm), 60);
            const std::string second = qso_text(seed * 223 + unsigned(wpm), 60);
            MorseSignal signal;
            signal.snr_db = 10.0;
            signal.seed = seed;
            DecodeSetup setup;
            setup.wpm = wpm;
            const std::string decoded = decode(
                morse_audio_spans({{first, double(wpm), 1500.0}, {" " + second, double(wpm)}},
                                  signal),
                setup);
            // Scored across the pause, so characters read out of the noise fall inside the scored
            // part.
            score.add(first + " " + second, decoded, kSettle);
        }
        std::printf("%-5d %8.2f / %6.2f\n", wpm, 100.0 * score.mean(), 100.0 * score.cer_worst);
    }
}

}  // namespace

// The figures are only printed, with no limit to pass: the exit status is 0 whatever the error
// rates.
int main()
{
    debug_enabled = 0;  // no configuration lines between the figures
    std::printf("CW decoder bench: generated Morse, random QSO texts; errors after the first "
                "%zu characters\n", kSettle);
    default_sweep();
    noise_tables();
    speed_change();
    pause_in_noise();
    std::printf("\nDecoder CPU: %.3f %% of one core (%.2f s of processor time for %.1f s of "
                "audio)\n", 100.0 * decode_seconds / audio_seconds, decode_seconds, audio_seconds);
    return 0;
}
