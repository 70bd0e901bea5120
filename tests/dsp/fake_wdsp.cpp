// The engine calls of the recording stand-in that take or give buffers.
#include "tests/dsp/fake_wdsp.h"

#include "wdsp/wdsp.h"

#include <map>
#include <mutex>

// Replaces the engine with functions that log their name and numeric arguments and, where a caller
// waits for a result, give a simple predictable one. Exchanges deliver constant levels in the
// amount the sizes and rates call for, and the resampler repeats or drops frames. Tests steer it
// through this global, for instance to make an exchange fail, and read the log back by name
// prefix. A reset restores the log and this global but keeps the opened channels.
FakeWdspBehaviour fake_wdsp;

namespace {

// Guards the call log, which is touched in the record, search and reset functions below.
std::mutex calls_mutex;
std::vector<FakeWdspCall> calls;

// The defaults make a channel that was never opened harmless: with no input it yields no pairs,
// and the rate of 1 keeps the division below defined.
struct FakeChannel {
    int in_size = 0;
    int in_rate = 1;
    int out_rate = 1;
    long long given = 0;   // output pairs since the open
    long long blocks = 0;  // exchanges since the open

    // As the engine: the output runs to ceil(blocks x in_size x out_rate / in_rate).
    int next_block()
    {
        // The running total is rounded up, not the single block, so the fractions do not add up to
        // a drift. Five frames at half the rate give totals of 3, 5, 8 and 10, hence blocks of 3,
        // 2, 3 and 2. The product starts with a long long; as an int it would overflow at the
        // eleventh block of 4096 frames to 48000.
        ++blocks;
        const long long total = (blocks * in_size * out_rate + in_rate - 1) / in_rate;
        const int n = int(total - given);
        given = total;
        return n;
    }
};
// Not cleared by a reset, so a test can open a channel, empty the log and go on exchanging.
std::map<int, FakeChannel> channels;

struct FakeResampler {
    int in_rate;
    int out_rate;
};

bool starts_with(const std::string &s, const std::string &prefix)
{
    // If s is shorter than the prefix, just what is there is compared, which never equals the
    // prefix.
    return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void fake_wdsp_record(const char *name, std::vector<double> args)
{
    std::lock_guard<std::mutex> lock(calls_mutex);
    calls.push_back({name, std::move(args)});
}

// Returns copies in the order the calls were made, so the result stays valid after further calls
// or a reset.
std::vector<FakeWdspCall> fake_wdsp_calls(const std::string &prefix)
{
    std::lock_guard<std::mutex> lock(calls_mutex);
    std::vector<FakeWdspCall> found;
    for (const FakeWdspCall &c : calls)
        if (starts_with(c.name, prefix))
            found.push_back(c);
    return found;
}

std::vector<std::string> fake_wdsp_names(const std::string &prefix)
{
    // Takes no lock of its own: the search below locks, and a std::mutex must not be locked twice
    // by one thread.
    std::vector<std::string> names;
    for (const FakeWdspCall &c : fake_wdsp_calls(prefix))
        names.push_back(c.name);
    return names;
}

void fake_wdsp_reset()
{
    std::lock_guard<std::mutex> lock(calls_mutex);
    calls.clear();
    // Any behaviour a test wants must be set after this line has run, not before.
    fake_wdsp = FakeWdspBehaviour{};
}

extern "C" {

void WDSPwisdom(char *) { fake_wdsp_record("WDSPwisdom", {}); }

int GetWDSPVersion(void) { return 123; }

void OpenChannel(int channel, int in_size, int dsp_size, int input_samplerate, int dsp_rate,
                 int output_samplerate, int type, int state, double tdelayup, double tslewup,
                 double tdelaydown, double tslewdown, int bfo)
{
    // The casts are required, because a braced list does not accept a variable int where it needs
    // a double.
    fake_wdsp_record("OpenChannel",
                     {double(channel), double(in_size), double(dsp_size), double(input_samplerate),
                      double(dsp_rate), double(output_samplerate), double(type), double(state),
                      tdelayup, tslewup, tdelaydown, tslewdown, double(bfo)});
    // Replaces the whole entry, so reopening a channel also starts its two counters from zero.
    channels[channel] = {in_size, input_samplerate, output_samplerate};
}

int SetChannelState(int channel, int state, int dmode)
{
    fake_wdsp_record("SetChannelState", {double(channel), double(state), double(dmode)});
    return 0;
}

void fexchange0(int channel, double *, double *out, int *error)
{
    // Logged before the error is looked at, so a failed exchange still shows in the list.
    fake_wdsp_record("fexchange0", {double(channel)});
    *error = fake_wdsp.exchange_error;
    // On an error the output buffer and the channel's counters stay as they were.
    if (*error)
        return;
    // Writes as many pairs as the channel's sizes and rates call for, so the caller's buffer must
    // hold the rounded-up block.
    const int pairs = channels[channel].next_block();
    for (int k = 0; k < pairs; k++) {
        out[2 * k] = fake_wdsp.exchange_left;
        out[2 * k + 1] = fake_wdsp.exchange_right;
    }
}

void SetRXAEQProfile(int channel, int nfreqs, double *F, double *G)
{
    // Flattened to channel, count, the frequencies and then the gains. The values are copied, so
    // the caller may change its arrays afterwards.
    std::vector<double> args{double(channel), double(nfreqs)};
    args.insert(args.end(), F, F + nfreqs);
    args.insert(args.end(), G, G + nfreqs);
    fake_wdsp_record("SetRXAEQProfile", args);
}

void SetTXAEQProfile(int channel, int nfreqs, double *F, double *G)
{
    std::vector<double> args{double(channel), double(nfreqs)};
    args.insert(args.end(), F, F + nfreqs);
    args.insert(args.end(), G, G + nfreqs);
    fake_wdsp_record("SetTXAEQProfile", args);
}

// The two blankers log the id and leave the buffers alone.
void xanbEXT(int id, double *, double *) { fake_wdsp_record("xanbEXT", {double(id)}); }
void xnobEXT(int id, double *, double *) { fake_wdsp_record("xnobEXT", {double(id)}); }

void SetEXTDIVRotate(int id, int nr, double *i_rotate, double *q_rotate)
{
    // For two receivers the list is id, 2, I0, I1, Q0, Q1.
    std::vector<double> args{double(id), double(nr)};
    args.insert(args.end(), i_rotate, i_rotate + nr);
    args.insert(args.end(), q_rotate, q_rotate + nr);
    fake_wdsp_record("SetEXTDIVRotate", args);
}

void xdivEXT(int id, int size, double **, double *)
{
    fake_wdsp_record("xdivEXT", {double(id), double(size)});
}

void *create_resampleV(int in_rate, int out_rate)
{
    // The request is logged even when the answer is a null pointer.
    fake_wdsp_record("create_resampleV", {double(in_rate), double(out_rate)});
    return fake_wdsp.resampler_available ? new FakeResampler{in_rate, out_rate} : nullptr;
}

// Nearest-frame resampling: enough to count frames and carry levels.
void xresampleV(double *in, double *out, int in_count, int *out_count, void *resampler)
{
    const auto *r = static_cast<FakeResampler *>(resampler);
    // Counts in double, as an int product of frames and rate could overflow: 1024 frames from
    // 48000 to 96000 give 2048.
    const int n = int(double(in_count) * r->out_rate / r->in_rate);
    for (int k = 0; k < n; k++) {
        // Picks the source frame at or before the output time: from 9600 to 48000, output frames 0
        // to 4 take frame 0 and 5 to 9 take frame 1.
        const int j = int(double(k) * r->in_rate / r->out_rate);
        out[2 * k] = in[2 * j];
        out[2 * k + 1] = in[2 * j + 1];
    }
    *out_count = n;
    fake_wdsp_record("xresampleV", {double(in_count), double(n)});
}

void destroy_resampleV(void *resampler)
{
    fake_wdsp_record("destroy_resampleV", {});
    // The cast back is needed for a proper delete, since the caller holds the resampler as a void
    // pointer.
    delete static_cast<FakeResampler *>(resampler);
}

void XCreateAnalyzer(int display, int *status, int max_fft_size, int max_lo, int max_stitches,
                     char *)
{
    fake_wdsp_record("XCreateAnalyzer",
                     {double(display), double(max_fft_size), double(max_lo), double(max_stitches)});
    *status = 0;
}

void SetAnalyzer(int display, int pixout, int fft_count, int input_type, int *lo_flags,
                 int fft_size, int samples, int window_type, double kaiser_pi, int overlap,
                 int clip, int span_clip_low, int span_clip_high, int pixels, int stitches,
                 int calset, double fmin, double fmax, int max_w)
{
    // Of the flags behind lo_flags just the first is logged.
    fake_wdsp_record("SetAnalyzer",
                     {double(display), double(pixout), double(fft_count), double(input_type),
                      double(lo_flags[0]), double(fft_size), double(samples), double(window_type),
                      kaiser_pi, double(overlap), double(clip), double(span_clip_low), double(span_clip_high),
                      double(pixels), double(stitches), double(calset), fmin, fmax,
                      double(max_w)});
}

void Spectrum0(int run, int display, int subspan, int lo, double *)
{
    fake_wdsp_record("Spectrum0", {double(run), double(display), double(subspan), double(lo)});
}

void GetPixels(int display, int pixout, float *, int *ready)
{
    // Reports the pixels as ready without writing any, so the caller's buffer keeps its contents.
    fake_wdsp_record("GetPixels", {double(display), double(pixout)});
    *ready = 1;
}

}  // extern "C"
