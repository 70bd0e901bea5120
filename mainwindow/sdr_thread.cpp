#include "mainwindow/sdr_thread.h"

#include "core/settings.h"
#include "core/worker.h"
#include "cw/keyer.h"
#include "dsp/dsprx.h"
#include "dsp/dsptx.h"
#include "dsp/tone.h"
#include "mainwindow/main_window_globals.h"
#include "radio/sdrio.h"
#include "wdsp/common/cpu_features.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <immintrin.h>
#include <mutex>
#include <pthread.h>

bool sdr_thread_block_fits(int samples)
{
    return samples > 0 && samples <= kSdrThreadMaxBlock;
}

bool sdr_thread_sizes_fit()
{
    const auto fits = sdr_thread_block_fits;
    const RxSettings &rx1 = sdr_settings.Rx[0];
    const RxSettings &rx2 = sdr_settings.Rx[1];
    // RX1 is read on every receive pass, enabled or not.
    if (!fits(rx1.RxNumSamples) || !fits(rx1.RxAudioSamples))
        return false;
    if (rx2.RxEnabled && (!fits(rx2.RxNumSamples) || !fits(rx2.RxAudioSamples)))
        return false;
    if (diversity_on && !fits(rx2.RxNumSamples))
        return false;
    const TxSettings &tx1 = sdr_settings.Tx[0];
    return !tx1.TxEnabled || (fits(tx1.TxAudioSamples) && fits(tx1.TxNumSamples));
}

namespace {

template <bool Swap> void convert_portable(const sdrio_sample *in, int count, double *a)
{
    for (int k = 0; k < count; ++k) {
        a[2 * k] = Swap ? in[k].q : in[k].i;
        a[2 * k + 1] = Swap ? in[k].i : in[k].q;
    }
}

// Four samples a step: eight floats widened to doubles (exactly, as one at a
// time), the pairs turned round first for the swapped order.
template <bool Swap> [[gnu::target("avx2")]] void convert_avx2(const sdrio_sample *in, int count, double *a)
{
    const float *f = &in[0].i;
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        __m256 v = _mm256_loadu_ps(f + 2 * k);
        if constexpr (Swap)
            v = _mm256_permute_ps(v, 0xb1);  // (q, i) in every pair
        _mm256_storeu_pd(a + 2 * k, _mm256_cvtps_pd(_mm256_castps256_ps128(v)));
        _mm256_storeu_pd(a + 2 * k + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)));
    }
    convert_portable<Swap>(in + k, count - k, a + 2 * k);
}

}  // namespace

void sdr_convert_block(const sdrio_sample *in, int count, bool swap, double *a, double *b)
{
    // One loop for each order, with no test per sample.
    static const bool avx2 = wdsp::cpu_has_avx2();
    if (avx2)
        (swap ? convert_avx2<true> : convert_avx2<false>)(in, count, a);
    else
        (swap ? convert_portable<true> : convert_portable<false>)(in, count, a);
    if (b)
        std::copy(a, a + 2 * static_cast<ptrdiff_t>(count), b);
}

void CwToneKeyer::reset()
{
    std::fill(std::begin(tone_buf), std::end(tone_buf), 0.0);
    code = -1;
    samples_left = 0;
    tone_index = 0;
    tone_length = 0;
    under_way = false;
}

// The last block of an element is generated only as long as the element
// still runs, so the ramp down closes on its final sample.
void CwToneKeyer::next_tone_block(int ramp_up)
{
    const bool last = samples_left <= kToneBlockSamples;
    tone_length = last ? samples_left : kToneBlockSamples;
    tone_generate(tone_buf, tone_length, ramp_up, last ? 1 : 0);
    tone_index = 0;
}

void CwToneKeyer::fill(double *iq, int count, KeyerClass &keyer, double tone_hz, double rate)
{
    std::fill(iq, iq + 2 * count, 0.0);
    for (int k = 0; k < count; ++k) {
        if (!under_way) {
            code = keyer.GetNextElement();
            switch (code) {
            case Dit:
            case Dah:
                samples_left = code == Dit ? keyer.GetDitSamples() : keyer.GetDahSamples();
                tone_init(tone_hz, rate, 1.0);
                next_tone_block(1);
                break;
            case ElementGap:
                samples_left = keyer.GetElementGapSamples();
                break;
            case CharGap:
                samples_left = keyer.GetCharGapSamples();
                break;
            case WordGap:
                samples_left = keyer.GetWordGapSamples();
                break;
            default:
                samples_left = 0;
                tone_index = 0;
                continue;
            }
            if (samples_left <= 0)
                continue;
            under_way = true;
        } else if ((code == Dit || code == Dah) && tone_index >= tone_length) {
            next_tone_block(0);
        }
        if (code == Dit || code == Dah) {
            iq[2 * k] = tone_buf[2 * tone_index];
            iq[2 * k + 1] = tone_buf[2 * tone_index + 1];
            ++tone_index;
        }
        if (--samples_left <= 0)
            under_way = false;
    }
}

namespace {

int64_t monotonic_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void SdrThreadState::receive_block(Worker *self)
{
    const RxSettings &rx1 = sdr_settings.Rx[0];
    const RxSettings &rx2 = sdr_settings.Rx[1];
    const bool swap = sdr_settings.SwapIQ;
    int status;
    {
        QMutexLocker lock(&self->mutex);
        status = sdrio_read(rx1.RxChannel, iq_raw_.data(), rx1.RxNumSamples);
    }
    const int pause_ms = stream_watch_.read_done(status == 0, monotonic_ms());
    if (status != 0) {
        // A driver that fails at once must not make this loop spin.
        QThread::msleep(static_cast<unsigned long>(pause_ms));
        // Keying cuts a waiting read short: the switch to transmit follows
        // at once and is no fault of the radio's.
        if (receiving && stream_watch_.log_this_failure())
            qDebug("sdrio_read failed, status=%d (%d in a row)", status,
                   stream_watch_.failures_in_a_row());
        return;
    }
    // The first receiver's own copy is kept only for the diversity mixer.
    const bool diversity = diversity_on;
    sdr_convert_block(iq_raw_.data(), rx1.RxNumSamples, swap, rx_dsp_in_.data(), diversity ? div_in1_.data() : nullptr);
    if (diversity) {
        int status2;
        {
            QMutexLocker lock(&self->mutex);
            status2 = sdrio_read(rx2.RxChannel, iq_raw_.data(), rx2.RxNumSamples);
        }
        if (status2 == 0) {
            sdr_convert_block(iq_raw_.data(), rx2.RxNumSamples, swap, div_in2_.data(), nullptr);
            dsprx_diversity_combine(0, div_in1_.data(), div_in2_.data(), rx_dsp_in_.data());
        }
    }
    dsprx_exchange(rx1.RxChannel, rx_dsp_in_.data(), rx_audio_out_.data());
    if (cw_keying)
        feed_decoder(rx_audio_out_.data(), rx1.RxAudioSamples);
}

void SdrThreadState::transmit_block(Worker *self)
{
    const TxSettings &tx1 = sdr_settings.Tx[0];
    int status;
    {
        QMutexLocker lock(&self->mutex);
        status = dsptx_read_input(tx1.TxChannel, tx_dsp_in_.data(), tx1.TxAudioSamples);
    }
    if (cw_keying && keyer_instance)
        cw_tone_.fill(tx_dsp_in_.data(), tx1.TxAudioSamples, *keyer_instance, sdr_settings.KeyerTone,
                      tx1.TxAudioRate);
    if (status != 0)
        return;
    if (dsptx_exchange(tx1.TxChannel, tx_dsp_in_.data(), rx_dsp_in_.data(), tx_iq_out_.data()) != 0)
        return;
    // Exactly the samples this block gave: their count follows the audio
    // block at the radio's rate, which TxNumSamples only bounds.
    const int fresh = dsptx_produced(tx1.TxChannel);
    if (fresh <= 0)
        return;
    const int w = sdrio_write(tx1.TxChannel, tx_iq_out_.data(), fresh);
    if (w != 0)
        qDebug("sdrio_write failed, status=%d", w);
}

void SdrThreadState::run(Worker *self)
{
    self->body_begin("SdrThread running...");
    pthread_setname_np(pthread_self(), "sdr_thread");
    std::fill(tx_dsp_in_.begin(), tx_dsp_in_.end(), 0.0);
    cw_tone_.reset();
    tone_init(sdr_settings.KeyerTone, sdr_settings.Tx[0].TxAudioRate, 1.0);
    bool was_receiving = true;
    while (self->body_keep_running()) {
        const bool receive = receiving;
        // Keyed, the radio sends the receiver nothing: the watch over the
        // receive stream judges receive time only, anew at each switch.
        if (receive != was_receiving)
            stream_watch_.reset();
        was_receiving = receive;
        // A receive pass needs no yield: its read waits for the radio's next
        // block, and one that is already there must be taken at once. A
        // yield hands the processor to every other runnable task, so on a
        // busy desktop each pass took as long as the radio's block interval
        // and a reader that fell behind never caught up.
        if (receive) {
            receive_block(self);
        } else {
            transmit_block(self);
            QThread::yieldCurrentThread();
        }
    }
    self->body_end();
}

bool SdrThreadState::stream_lost() const
{
    // A device without a stream fails every read and runs until it is stopped.
    return sdrio_device_streams(sdr_settings.Rx[0].RxChannel) && stream_watch_.lost(monotonic_ms());
}

void SdrThreadState::stream_watch_reset()
{
    stream_watch_.reset();
}

void SdrThreadState::set_decoder_feed(DecoderFeed feed)
{
    std::lock_guard lock(decoder_mutex_);
    decoder_feed_ = std::move(feed);
}

void SdrThreadState::feed_decoder(const double *audio, int frames)
{
    std::lock_guard lock(decoder_mutex_);
    if (decoder_feed_)
        decoder_feed_(audio, 2, frames);
}

SdrThreadState &sdr_thread_state()
{
    static SdrThreadState state;
    return state;
}

void SdrThread(Worker *self)
{
    sdr_thread_state().run(self);
}

void sdr_thread_set_decoder_feed(DecoderFeed feed)
{
    sdr_thread_state().set_decoder_feed(std::move(feed));
}

void sdr_thread_feed_decoder(const double *audio, int frames)
{
    sdr_thread_state().feed_decoder(audio, frames);
}

bool sdr_thread_stream_lost()
{
    return sdr_thread_state().stream_lost();
}

void sdr_thread_stream_watch_reset()
{
    sdr_thread_state().stream_watch_reset();
}

void sdr_thread_register()
{
    worker_set_body(WORKER_SDR, SdrThread);
}
