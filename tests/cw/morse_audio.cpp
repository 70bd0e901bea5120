/*
 * Builds Morse audio sample by sample, runs the decoder over it and scores the text that comes
 * back. The audio functions share one Keyer, which appends tones and noisy pauses to a single
 * buffer. decode_audio alternates between feeding a block and reading the resulting frames on the
 * calling thread, while RunningDecoderThread starts a real worker instead. The scoring functions
 * normalise both texts before comparing them.
 */
#include "tests/cw/morse_audio.h"

#include "core/worker.h"
#include "cw/cw_decoder.h"
#include "cw/decoder_thread.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>

// Any character added here needs an entry in codes(): one without a code is keyed as nothing but
// still counts as missing when the decoded text is scored. The space closing a piece keeps its
// last word apart from the next piece.
const char kMorseTestText[] =
    "CQ CQ CQ DE DL1ABC DL1ABC K "
    "DL1ABC DE G4XYZ GM OM TNX FER CALL UR RST 579 579 NAME IS JOHN QTH LONDON "
    "HW CPY? BK "
    "G4XYZ DE DL1ABC R R FB JOHN TNX FER RPT UR RST 599 NAME HANS QTH MUNICH "
    "RIG IS 100 W TO A DIPOLE AT 12 M WX HERE IS SUNNY AND WARM TEMP 25 C "
    "QSL VIA BUREAU 73 ES GUD DX / 2026, PSE QRS. "
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 SK";

namespace {

// Has no entry for the space, which Keyer::text() handles before it looks up a code.
const std::map<char, std::string> &codes()
{
    static const std::map<char, std::string> table = {
        {'A', ".-"},    {'B', "-..."},  {'C', "-.-."},  {'D', "-.."},    {'E', "."},
        {'F', "..-."},  {'G', "--."},   {'H', "...."},  {'I', ".."},     {'J', ".---"},
        {'K', "-.-"},   {'L', ".-.."},  {'M', "--"},    {'N', "-."},     {'O', "---"},
        {'P', ".--."},  {'Q', "--.-"},  {'R', ".-."},   {'S', "..."},    {'T', "-"},
        {'U', "..-"},   {'V', "...-"},  {'W', ".--"},   {'X', "-..-"},   {'Y', "-.--"},
        {'Z', "--.."},  {'0', "-----"}, {'1', ".----"}, {'2', "..---"},  {'3', "...--"},
        {'4', "....-"}, {'5', "....."}, {'6', "-...."}, {'7', "--..."},  {'8', "---.."},
        {'9', "----."}, {'/', "-..-."}, {'?', "..--.."}, {'.', ".-.-.-"}, {',', "--..--"},
        {'=', "-...-"},
    };
    return table;
}

class Keyer {
public:
    explicit Keyer(const MorseSignal &s) : s(s), noise_rng(s.seed)
    {
        // Signal power is amplitude² / 2. The ratio is defined in 500 Hz but the noise fills rate
        // / 2, so its power is scaled up: amplitude 0.1 at 10 dB and 48 kHz gives 0.005 / 10 × 48
        // = 0.024, a sigma of about 0.155. An infinite ratio means no noise.
        const double noise_power =
            std::isfinite(s.snr_db)
                ? (s.amplitude * s.amplitude / 2.0) / std::pow(10.0, s.snr_db / 10.0) *
                      (s.rate / 2.0) / 500.0
                : 0.0;
        noise_sigma = std::sqrt(noise_power);
        // Has to follow noise_sigma, or the lead-in would carry no noise.
        silence(s.lead_in_ms / 1000.0);
    }

    void tone(double seconds)
    {
        const long n = std::lround(seconds * s.rate);
        const double edge = s.edge_ms / 1000.0 * s.rate;
        for (long k = 0; k < n; ++k) {
            // The edges lie inside the tone and do not lengthen it: 5 ms at 48 kHz shapes 240
            // samples at either end. With an edge of 0 neither branch is taken, so nothing is
            // divided by zero.
            double e = 1.0;
            if (k < edge)
                e = 0.5 - 0.5 * std::cos(std::numbers::pi * k / edge);
            else if (n - k < edge)
                e = 0.5 - 0.5 * std::cos(std::numbers::pi * (n - k) / edge);
            // Phase comes from the running sample count `t`, not from `k`, so tones continue one
            // steady carrier across the pauses.
            const double phase = 2.0 * std::numbers::pi * s.tone_hz * double(t) / s.rate;
            push(e * s.amplitude * std::sin(phase));
        }
    }
    void silence(double seconds)
    {
        const long n = std::lround(seconds * s.rate);
        for (long k = 0; k < n; ++k)
            push(0.0);
    }
    void text(const std::string &text, size_t from, size_t to, double wpm)
    {
        // At 18 WPM a dit is 1.2 / 18 s, about 66.7 ms; unlike the keyer's lengths it is not cut
        // to whole milliseconds.
        const double dit = 1.2 / wpm;
        for (size_t i = from; i < to && i < text.size(); ++i) {
            if (text[i] == ' ') {
                silence(4 * dit);  // with the letter gap before it: 7 dits
                continue;
            }
            const std::string code = morse_code_of(text[i]);
            for (size_t e = 0; e < code.size(); ++e) {
                tone(code[e] == '.' ? dit : 3 * dit);
                silence(e + 1 < code.size() ? dit : 3 * dit);
            }
        }
    }
    std::vector<double> finish()
    {
        // Gives the decoder a second of pause after the last letter. The buffer is then moved out,
        // so finish() ends the use of this object.
        silence(1.0);
        return std::move(audio);
    }

private:
    // Both tones and pauses pass through here, which keeps `t` equal to the number of samples
    // stored and puts noise under both.
    void push(double v)
    {
        audio.push_back(v + (noise_sigma > 0.0 ? noise_sigma * gauss(noise_rng) : 0.0));
        ++t;
    }

    MorseSignal s;
    std::mt19937 noise_rng;
    std::normal_distribution<double> gauss{0.0, 1.0};
    double noise_sigma = 0.0;
    long t = 0;
    std::vector<double> audio;
};

// For example, "A [BT]  B " becomes "A = B": the four-character mark turns into one, the second
// space is skipped and the last one is removed.
std::string normalise(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (text.compare(i, 4, "[BT]") == 0) {
            c = '=';
            i += 3;
        }
        if (c == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

}  // namespace

std::string morse_code_of(char c)
{
    const auto it = codes().find(c);
    return it == codes().end() ? std::string() : it->second;
}

std::vector<double> morse_audio(const std::string &text, const MorseSignal &signal)
{
    Keyer keyer(signal);
    keyer.text(text, 0, text.size(), signal.wpm);
    return keyer.finish();
}

std::vector<double> morse_audio_two_speeds(const std::string &text, const MorseSignal &signal,
                                           size_t switch_at, double second_wpm)
{
    // substr throws when its start lies past the end, hence the min; a switch point beyond the
    // text leaves the second span empty.
    return morse_audio_spans({{text.substr(0, switch_at), signal.wpm},
                              {text.substr(std::min(switch_at, text.size())), second_wpm}},
                             signal);
}

std::vector<double> morse_audio_spans(const std::vector<MorseSpan> &spans,
                                      const MorseSignal &signal)
{
    Keyer keyer(signal);
    for (const MorseSpan &span : spans) {
        keyer.text(span.text, 0, span.text.size(), span.wpm);
        // Adds to the three-dit gap after the last letter. Spans with no pause and no space at the
        // join run together as one word.
        keyer.silence(span.pause_ms / 1000.0);
    }
    return keyer.finish();
}

std::string decode_audio(const std::vector<double> &audio, const DecodeSetup &setup)
{
    CwDecoder decoder(setup.rate, setup.tone_hz, setup.bandwidth_hz, setup.agc_type, setup.wpm,
                      setup.range, setup.wpm_min, setup.wpm_max);
    // A worker that is not running: cw_get_element takes what is queued and
    // never waits.
    Worker idle(WORKER_DECODER);
    idle.running = false;
    MorseReader reader;
    std::vector<double> stereo(2 * size_t(setup.block));
    std::string text;
    char chunk[128];
    for (size_t at = 0; at < audio.size(); at += size_t(setup.block)) {
        const size_t n = std::min(size_t(setup.block), audio.size() - at);
        std::fill(stereo.begin(), stereo.end(), 0.0);
        for (size_t k = 0; k < n; ++k)
            stereo[2 * k] = stereo[2 * k + 1] = audio[at + k];
        decoder.Process(stereo.data(), 2, int(n));
        double magnitude = 0.0;
        double frame_ms = 0.0;
        // Empties the frame queue before the next block goes in. Fetching the text per block also
        // means that `chunk` has to hold just a few characters at a time.
        while (cw_get_element(&idle, &magnitude, &frame_ms))
            reader.value(magnitude, frame_ms);
        decoder.GetText(chunk, sizeof chunk);
        text += chunk;
    }
    // Ending the reader can still complete a last character, so the text is fetched once more
    // afterwards.
    reader.finish();
    decoder.GetText(chunk, sizeof chunk);
    return text + chunk;
}

// Edit distance kept in two rows. With settle above 0, all cells up to row `settle` are 0, so the
// rest of the reference may begin matching anywhere in the decoded text. Reference "CQ DE" with
// settle 3 against "T E DE" scores 0, as "DE" matches the end.
size_t character_errors(const std::string &reference, const std::string &decoded, size_t settle)
{
    const std::string ref = normalise(reference);
    const std::string hyp = normalise(decoded);
    const size_t n = ref.size();
    const size_t m = hyp.size();
    // Row i: the first i reference characters; errors there are free while
    // i is within the settling part.
    std::vector<double> prev(m + 1), cur(m + 1);
    for (size_t j = 0; j <= m; ++j)
        prev[j] = settle > 0 ? 0.0 : double(j);  // characters before the text: settling
    for (size_t i = 1; i <= n; ++i) {
        const double cost = i <= settle ? 0.0 : 1.0;
        cur[0] = prev[0] + cost;
        for (size_t j = 1; j <= m; ++j) {
            const double sub = prev[j - 1] + (ref[i - 1] == hyp[j - 1] ? 0.0 : cost);
            cur[j] = std::min({sub, prev[j] + cost, cur[j - 1] + (i < settle ? 0.0 : 1.0)});
        }
        std::swap(prev, cur);
    }
    // The swap has put the last finished row into prev; for an empty reference it is still row 0.
    return size_t(prev[m]);
}

double character_error_rate(const std::string &reference, const std::string &decoded,
                            size_t settle)
{
    const size_t n = normalise(reference).size();
    // The sizes are unsigned, so the test also prevents a wrapped difference. Extra decoded
    // characters count as errors, which lets the rate exceed 1.
    return n > settle ? double(character_errors(reference, decoded, settle)) / double(n - settle)
                      : 0.0;
}

RunningDecoderThread::RunningDecoderThread()
{
    // Registration and the global pointer come before start(), so the new thread finds both in
    // place.
    decoder_thread_register();
    decoder_worker = &worker;
    worker.start();
}

// Runs before the `worker` member is destroyed, so the thread is asked to end while its worker
// still exists.
RunningDecoderThread::~RunningDecoderThread()
{
    stop();
}

bool RunningDecoderThread::stop()
{
    if (stopped)
        return true;
    stopped = true;
    // Cleared before the wake-up: a thread woken first could still see `running` set and go back
    // to waiting.
    worker.running = false;
    decoder_thread_wake();
    const bool acknowledged = worker.stop() && worker.wait_for_thread(10000);
    decoder_worker = nullptr;
    return acknowledged;
}
