#include "cw/cw_decoder.h"

#include "core/settings.h"
#include "cw/cw_decoder_state.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

std::atomic<double> cw_spectrum[kCwBins];

namespace {

constexpr int kFilterTaps = 32;
constexpr double kMagnitudeLimit = 10.0;
constexpr double kStartGain = 3.0;
constexpr double kBinMemorySeconds = 0.3;

// FFTW's planner is shared with the DSP engine, which plans on other threads.
void make_planner_thread_safe()
{
    static std::once_flag once;
    std::call_once(once, [] { fftw_make_planner_thread_safe(); });
}

// Halves round down, anything above rounds up; bounded before the cast.
int round_bins(double v)
{
    v = std::clamp(std::isnan(v) ? 0.0 : v, -1.0, double(kCwFrameSize));
    double r = std::floor(v);
    if (v - r > 0.5)
        r = std::ceil(v);
    return int(r);
}

}  // namespace

void cwspectrum_set_data(const double *values, int count)
{
    const int n = std::min(count, kCwBins);
    for (int i = 0; i < n; ++i)
        cw_spectrum[i].store(values[i], std::memory_order_relaxed);
}

CwDecoder::CwDecoder(double sample_rate_, double tone_freq_, double bandwidth_, int agc_type_,
                     int wpm_, int autospeed_range_, int wpm_min_, int wpm_max_)
    : wpm(std::max(wpm_, 1)), autospeed_range(autospeed_range_), agc_type(agc_type_),
      wpm_min(std::max(wpm_min_, 1)), wpm_max(std::max(wpm_max_, 1)),
      sample_rate(sample_rate_ > 0.0 ? sample_rate_ : 48000.0), tone_freq(tone_freq_),
      bandwidth(bandwidth_)
{
    if (sample_rate_ <= 0.0)
        qDebug("CwDecoder: sample rate %f unusable, using 48000", sample_rate_);
    CwDecoderShared &s = cw_decoder_shared;
    freq_step = sample_rate / kCwFrameSize;
    frame_seconds = kCwFrameSize / sample_rate;
    pass.low_cut = tone_freq - bandwidth * 0.5;
    pass.high_cut = tone_freq + bandwidth * 0.5;
    SetToneBins(pass);
    pass.filter_low = filter_edge(pass.low_cut);
    pass.filter_high = filter_edge(pass.high_cut);
    active = pass;

    make_planner_thread_safe();
    fft_in = fftw_alloc_real(kCwFrameSize);
    fft_out = fftw_alloc_real(kCwFrameSize);
    if (fft_in && fft_out) {
        std::fill(fft_in, fft_in + kCwFrameSize, 0.0);
        fft_plan = fftw_plan_r2r_1d(kCwFrameSize, fft_in, fft_out, FFTW_R2HC, FFTW_ESTIMATE);
    }
    qDebug("CwDecoder: FFT plan created for %d samples", kCwFrameSize);
    decoder_filter = fir_create(sample_rate, pass.filter_low, pass.filter_high, FIR_BANDPASS,
                                FIR_BLACKMAN, kFilterTaps);
    qDebug("CwDecoder: Created FIR bandpass filter (%4.2f to %4.2fHz) to process audio samples",
           pass.low_cut, pass.high_cut);
    frame_window = fir_window_create(0, kCwFrameSize);
    qDebug("CwDecoder: Created Discrete Time Window (HAMMING WINDOW) for audio samples");
    // The steps are per frame of 48000 Hz audio: the gain moves as fast in
    // time at every rate.
    const double per_frame = frame_seconds / (kCwFrameSize / 48000.0);
    decoder_agc = agc_create(10.0, 0.1, 3.0, 10.0, agc_type, 0.025 * per_frame, 0.05 * per_frame);
    // The control starts from the gain the first frame is scaled by, so its
    // first correction is measured against the gain really applied.
    if (decoder_agc)
        decoder_agc->gain = kStartGain;
    agc_gain_seen = kStartGain;
    qDebug("CwDecoder: Created AGC control, agc_type: %d", agc_type);
    cwspectrum_set_data(magnitudes, kCwBins);

    // The decoder thread may be between two frames of an earlier decoder:
    // it sees the shared state either all old or all new.
    std::lock_guard lock(s.mutex);
    s.element_count = s.element_write = s.element_read = 0;
    s.elements_dropped = 0;
    s.frame_ms = frame_seconds * 1000.0;
    s.text_count = s.text_write = s.text_read = 0;
    std::fill(std::begin(s.text), std::end(s.text), '\0');
    s.dit_history = LengthHistory{};
    s.dah_history = LengthHistory{};
    s.mark_history = {};
    s.threshold = kCwThreshold;
    set_speed();
    set_speed_window();
    if (debug_enabled)
        qDebug("CwDecoder: wpm=%d autospeed_range=%d wpm_min=%d wpm_max=%d", wpm,
               autospeed_range, wpm_min, wpm_max);
    s.trace_file.reset();
    if (debug_trace) {
        s.trace_file.reset(std::fopen("CwDecoder.log", "w"));
        if (s.trace_file)
            qDebug("CwDecoder log created");
    }
}

CwDecoder::~CwDecoder()
{
    if (fft_plan)
        fftw_destroy_plan(fft_plan);
    fftw_free(fft_in);
    fftw_free(fft_out);
}

void CwDecoder::SetToneBins(PassBand &band) const
{
    band.tone_bin = round_bins(tone_freq / freq_step);
    band.low_bin = std::clamp(round_bins(band.low_cut / freq_step), 0, kCwBins - 1);
    band.high_bin = std::clamp(round_bins(band.high_cut / freq_step), -1, kCwBins - 1);
    if (debug_trace)
        qDebug("tone_freq: %4.1f freq_step: %5.2f tone_bin: %d bandpass(%4.1f bin: %d to %4.1f "
               "bin: %d)",
               tone_freq, freq_step, band.tone_bin, band.low_cut, band.low_bin, band.high_cut,
               band.high_bin);
}

// Edges beyond the Nyquist frequency alias; held there they stay finite.
double CwDecoder::filter_edge(double hz) const
{
    return std::clamp(std::isnan(hz) ? 0.0 : hz, -sample_rate / 2, sample_rate / 2);
}

void CwDecoder::set_speed()
{
    CwDecoderShared &s = cw_decoder_shared;
    s.dit_ms = cw_dit_ms_of(wpm);
    s.dah_ms = 3 * s.dit_ms;
    if (debug_enabled)
        qDebug("CwDecoder: wpm=%d dit=%d dah=%d off=%d wrd=%d", wpm, s.dit_ms.load(),
               s.dah_ms.load(), 3 * s.dit_ms, 7 * s.dit_ms);
}

void CwDecoder::set_speed_window()
{
    CwDecoderShared &s = cw_decoder_shared;
    s.window = {cw_window_half(autospeed_range), wpm_min, wpm_max};
    cw_centre_window(s, wpm);
    if (debug_enabled)
        qDebug("CwDecoder: wpm_min=%d (%d) wpm_max=%d (%d)", cw_wpm_of_dit(s.max_dit_ms),
               s.max_dit_ms.load(), cw_wpm_of_dit(s.min_dit_ms), s.min_dit_ms.load());
}

void CwDecoder::publish_pass_band()
{
    SetToneBins(pass);
    pass.filter_low = filter_edge(pass.low_cut);
    pass.filter_high = filter_edge(pass.high_cut);
    pending = pass;
    pending_new = true;
}

void CwDecoder::SetTone(double hz)
{
    std::lock_guard lock(cw_decoder_shared.mutex);
    tone_freq = hz;
    pass.low_cut = std::max(hz - bandwidth * 0.5, 0.0);
    pass.high_cut = std::min(hz + bandwidth * 0.5, 3000.0);
    publish_pass_band();
}

void CwDecoder::SetBandwidth(double hz)
{
    std::lock_guard lock(cw_decoder_shared.mutex);
    bandwidth = hz;
    pass.low_cut = tone_freq - hz * 0.5;
    pass.high_cut = tone_freq + hz * 0.5;
    publish_pass_band();
}

void CwDecoder::SetSpeed(int speed)
{
    std::lock_guard lock(cw_decoder_shared.mutex);
    wpm = std::max(speed, 1);
    set_speed();
    set_speed_window();
}

void CwDecoder::SetRange(int range)
{
    std::lock_guard lock(cw_decoder_shared.mutex);
    autospeed_range = range;
    set_speed_window();
}

void CwDecoder::GetText(char *buffer, int size)
{
    if (!buffer || size < 1)
        return;
    CwDecoderShared &s = cw_decoder_shared;
    std::lock_guard lock(s.mutex);
    std::fill(buffer, buffer + size, '\0');
    int moved = 0;
    while (moved < size - 1 && s.text_count > 0) {
        buffer[moved++] = s.text[s.text_read];
        s.text_read = (s.text_read + 1) % kTextRingSize;
        --s.text_count;
    }
}

double CwDecoder::GetThreshold() const
{
    return cw_decoder_shared.threshold.load(std::memory_order_relaxed);
}
int CwDecoder::GetDit() const { return cw_decoder_shared.dit_ms.load(); }
int CwDecoder::GetDah() const { return cw_decoder_shared.dah_ms.load(); }
int CwDecoder::GetWpm() const { return cw_decoder_shared.estimated_wpm.load(); }

void CwDecoder::Process(const double *samples, int channels, int count)
{
    if (!samples || count <= 0 || channels < 1)
        return;
    for (int k = 0; k < count; ++k) {
        // A sample that is not a number or infinite is silence: one would
        // spoil the whole frame's transform, its spectrum and its timing.
        const double sample = samples[size_t(k) * size_t(channels)];
        frame[frame_fill++] = std::isfinite(sample) ? sample : 0.0;
        if (frame_fill == kCwFrameSize) {
            process_frame();
            frame_fill = 0;
        }
    }
}

// Parabolic interpolation over the log magnitudes around the peak bin; next
// to direct current the tone's mirror image spoils the neighbours.
double CwDecoder::peak_frequency(int bin) const
{
    if (bin <= 1 || bin >= kCwBins)
        return bin * freq_step;
    const double a = std::log(raw[bin - 1] + 1e-12);
    const double b = std::log(raw[bin] + 1e-12);
    const double c = std::log(raw[bin + 1] + 1e-12);
    const double curve = a - 2.0 * b + c;
    const double delta = curve < 0.0 ? std::clamp(0.5 * (a - c) / curve, -0.5, 0.5) : 0.0;
    return (bin + delta) * freq_step;
}

// The pass-band bin with the most power over the last few hundred ms: the
// sender's tone, which keeps its bin, stands out of white noise there even
// between its marks.
int CwDecoder::signal_bin()
{
    const double keep = std::exp(-frame_seconds / kBinMemorySeconds);
    int best = std::clamp(active.low_bin, 0, kCwBins - 1);
    for (int j = active.low_bin; j <= active.high_bin; ++j) {
        bin_power[j] = keep * bin_power[j] + (1.0 - keep) * raw[j] * raw[j];
        if (bin_power[j] > bin_power[best])
            best = j;
    }
    return best;
}

void CwDecoder::process_frame()
{
    if (!fft_plan)
        return;
    std::copy(frame, frame + kCwFrameSize, fft_in);
    fir_filter(decoder_filter.get(), fft_in, kCwFrameSize);
    fir_window_apply(frame_window.get(), fft_in);
    fftw_execute(fft_plan);

    // Half-complex order: r0 .. r128, then i127 .. i1.
    raw[0] = std::abs(fft_out[0]);
    for (int j = 1; j <= kCwBins; ++j) {
        const double im = j < kCwBins ? fft_out[kCwFrameSize - j] : 0.0;
        raw[j] = std::sqrt(fft_out[j] * fft_out[j] + im * im);
    }
    for (int j = 0; j < kCwBins; ++j)
        magnitudes[j] = std::min(raw[j], kMagnitudeLimit);

    int m = active.low_bin;
    double peak = 0.0;
    for (int j = active.low_bin; j <= active.high_bin; ++j) {
        magnitudes[j] *= agc_gain;
        if (magnitudes[j] > peak) {
            peak = magnitudes[j];
            m = j;
        }
    }
    cwspectrum_set_data(magnitudes, kCwBins);
    agc_gain = decoder_agc ? agc_update(decoder_agc.get(), magnitudes[m]) : 1.0;
    agc_gain_seen.store(agc_gain, std::memory_order_relaxed);

    // The decoder reads the tone's own bin, unscaled: the strongest bin of
    // a frame in noise is mostly noise, and a gain that rises in every gap
    // lifts the noise between the marks towards the marks.
    const int tone = signal_bin();
    const double value = raw[tone];
    if (value > cw_decoder_shared.threshold.load(std::memory_order_relaxed)) {
        last_peak.store(value, std::memory_order_relaxed);
        last_peak_freq.store(peak_frequency(tone), std::memory_order_relaxed);
        if (debug_trace)
            qDebug("Signal Peak: bin(%d) %4.2f at %4.2fHz", tone, value, last_peak_freq.load());
    }

    CwDecoderShared &s = cw_decoder_shared;
    {
        std::lock_guard lock(s.mutex);
        if (s.element_count < kElementRingSize) {
            s.elements[s.element_write] = value;
            s.element_write = (s.element_write + 1) % kElementRingSize;
            ++s.element_count;
        } else {
            ++s.elements_dropped;
        }
        // A new pass band takes effect between two frames.
        if (pending_new) {
            active = pending;
            pending_new = false;
            fir_retune(decoder_filter.get(), active.filter_low, active.filter_high);
        }
    }
    s.frame_queued.notify_one();

    stats_ring[stats_index] = value;
    stats_index = (stats_index + 1) % kCwStatsFrames;
    stats_count = std::min(stats_count + 1, kCwStatsFrames);
    double sum = 0.0;
    double smallest = 10000.0;
    for (int i = 0; i < stats_count; ++i) {
        sum += stats_ring[i];
        smallest = std::min(smallest, stats_ring[i]);
    }
    stats_average.store(sum / stats_count, std::memory_order_relaxed);
    if (debug_trace)
        qDebug("min: %5.3f max: %5.3f avg: %5.3f threshold: %5.3f", smallest, last_peak.load(),
               stats_average.load(), GetThreshold());
}
