/*
 * Carries transmit audio from an input to the radio. dsptx_init fills the one shared record,
 * tx_channel, and opens the microphone; dsptx_open then creates the engine channel from that
 * record, and dsptx_start sets it running. For each block, dsptx_read_input fetches audio from the
 * VAC or the microphone, and dsptx_exchange passes it through the engine and hands out the samples
 * for the radio. The VAC input can come and go between blocks: its buffers and resampler change
 * under vac_mutex, which the reading side holds as well.
 */
#include "dsp/dsptx.h"

#include "core/settings.h"
#include "dsp/dsprx.h"
#include "wdsp/wdsp.h"

#include <QDebug>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

DspTxChannel tx_channel;
AudioInput *tx_mic_input = nullptr;
AudioInput *tx_vac_input = nullptr;

namespace {

constexpr int kResamplerSlackFrames = 64;

// Callers know the transmitter as channel 0; the engine knows it as tx.channel, which is 8.
bool valid(int ch)
{
    return ch == 0;
}

// The pairs the engine gives for the next block: its output has run to
// ceil(blocks x in_size x out_rate / in_rate) since the open.
int next_block_pairs(DspTxChannel &tx)
{
    // Counts in units of 1/in_rate, so no fraction is lost. With 512 frames at 48000 going to
    // 50000, a block is worth 533.33 pairs: the first gives 534 and leaves a slack of 32000, the
    // second gives 533 and leaves 16000, the third gives 533 and leaves 0, in total 1600. Each
    // call moves the slack on, so call it once per block exchanged.
    const long long due = static_cast<long long>(tx.in_size) * tx.out_rate - tx.out_slack;
    const long long pairs = due > 0 ? (due + tx.in_rate - 1) / tx.in_rate : 0;
    tx.out_slack = pairs * tx.in_rate - due;
    return int(pairs);
}

// Reads VAC frames, resamples them to the transmit audio rate and hands out
// exactly `frames` frames; what one read gives beyond that waits for the next
// block. False when a read fails, leaving `in` as it was.
bool read_resampled(DspTxChannel &tx, double *in, int frames)
{
    // A resampler that keeps its output back must not hold the loop forever.
    const double vac_frames_needed = std::ceil(double(frames) * tx.vac_rate / tx.in_rate);
    // The reads that would do at full size, plus four for what the resampler holds back at first.
    // For 512 frames at 48000 from a 44100 device read 256 at a time, that is ceil(471 / 256) + 4
    // = 6.
    int reads_left = int(std::ceil(vac_frames_needed / std::max(tx.vac_frames, 1))) + 4;
    while (tx.vac_pending_frames < frames) {
        // Giving up loses nothing: frames already resampled stay in vac_pending for the next call.
        if (reads_left-- == 0)
            return false;
        // Turns the output frames still missing into device frames, rounded up: 512 missing at
        // 48000 are 471 at 44100. The clamp below keeps a read within the vac_frames pairs that
        // vac_buffer has room for, and asks for at least one so that the loop moves on.
        const int wanted = int(std::ceil(double(frames - tx.vac_pending_frames) * tx.vac_rate /
                                         tx.in_rate));
        const int n = std::clamp(wanted, 1, tx.vac_frames);
        if (tx_vac_input->audio_input_read(tx.vac_buffer.data(), n, tx.vac_gain) != 0)
            return false;
        int produced = 0;
        double *tail = tx.vac_pending.data() + 2 * size_t(tx.vac_pending_frames);
        xresampleV(tx.vac_buffer.data(), tail, n, &produced, tx.vac_resampler);
        const int room = int(tx.vac_pending.size() / 2) - tx.vac_pending_frames;
        tx.vac_pending_frames += std::clamp(produced, 0, room);
    }
    // The oldest frames go out first, then the rest moves to the front, because the next call
    // appends behind vac_pending_frames and reads from the start.
    std::copy_n(tx.vac_pending.begin(), 2 * size_t(frames), in);
    tx.vac_pending_frames -= frames;
    std::copy_n(tx.vac_pending.begin() + 2 * size_t(frames), 2 * size_t(tx.vac_pending_frames),
                tx.vac_pending.begin());
    return true;
}

}  // namespace

dsp_status dsptx_init(int in_size, int in_rate, int dsp_size, int dsp_rate, int out_size,
                      int out_rate, int fps)
{
    DspTxChannel &tx = tx_channel;
    // Puts each setting back to its default, the VAC state included; vac_mutex itself is left as
    // it is by the assignment.
    tx = DspTxChannel{};
    tx.in_size = in_size;
    tx.in_rate = in_rate;
    tx.dsp_size = dsp_size;
    tx.dsp_rate = dsp_rate;
    tx.out_rate = out_rate;
    // The engine gives in_size x out_rate / in_rate samples per block, the
    // fraction carried from block to block; a larger output block would
    // carry samples of an earlier block at its end.
    const long long most = in_rate > 0 ? (static_cast<long long>(in_size) * out_rate + in_rate - 1) / in_rate
                                       : out_size;
    tx.out_size = int(std::min<long long>(out_size, most));
    // Compares the two ratios by cross-multiplying, which stays exact where a division would
    // round.
    if (in_rate > 0 && static_cast<long long>(in_size) * out_rate != static_cast<long long>(out_size) * in_rate)
        qDebug("dsptx_init: %d audio frames give %.2f transmit samples, not %d; sending at most %d per block",
               in_size, double(in_size) * out_rate / in_rate, out_size, tx.out_size);
    tx.analyzer = analyzer_defaults(kTxEngineChannel, in_size, in_rate, fps);
    if (debug_enabled)
        qDebug("dsptx_init: (ch:%d in_rate:%d in_size:%d dsp_rate:%d dsp_size:%d out_rate:%d "
               "out_size:%d)",
               tx.channel, in_rate, in_size, dsp_rate, dsp_size, out_rate, tx.out_size);

    // Made on the first call and kept; a later dsptx_init opens the same object again.
    if (!tx_mic_input) {
        tx_mic_input = new AudioInput(nullptr, -1, 2, in_rate, in_size, paFloat32);
        if (debug_enabled)
            list_input_devices();
    }
    // The result is that of the microphone alone: the record is already filled in when this fails.
    const int status = tx_mic_input->audio_input_open();
    if (debug_enabled)
        qDebug("dsptx_init status=%d", status);
    return status;
}

// Replays the stored record into a new engine channel, so settings changed while the channel was
// closed take effect here. OpenChannel has to come first, because the setters after it address the
// channel it creates. With the default channel_state of 0 the channel stays idle until
// dsptx_start.
dsp_status dsptx_open(int ch)
{
    if (!valid(ch))
        return -1;
    DspTxChannel &tx = tx_channel;
    const int c = tx.channel;
    OpenChannel(c, tx.in_size, tx.dsp_size, tx.in_rate, tx.dsp_rate, tx.out_rate,
                tx.channel_type, tx.channel_state, tx.delay_up, tx.slew_up, tx.delay_down,
                tx.slew_down, tx.bfo);
    // next_block_pairs counts from the open, so a new channel must not inherit the fraction of the
    // one before.
    tx.out_slack = 0;
    tx.out_produced = 0;
    TXASetNC(c, tx.in_size);
    TXASetMP(c, tx.min_phase);
    SetTXAPanelGain1(c, tx.panel_gain);
    SetTXAPanelSelect(c, tx.panel_select);
    SetTXAPanelRun(c, tx.panel_run);
    SetTXABandpassFreqs(c, tx.bandpass_low, tx.bandpass_high);
    SetTXABandpassWindow(c, tx.bandpass_window);
    SetTXABandpassRun(c, tx.bandpass_run);
    SetTXAFMEmphPosition(c, tx.fm_emph_position);
    SetTXACFIRRun(c, tx.eq_run);
    if (tx.eq_run)
        SetTXAEQProfile(c, kTxEqPoints, tx.eq_freq, tx.eq_gain);
    SetTXAEQRun(c, tx.eq_run);
    qDebug("TX Equalizer is %s", tx.eq_run ? "enabled" : "disabled");
    SetTXACTCSSFreq(c, tx.ctcss_freq);
    SetTXACTCSSRun(c, tx.ctcss_run);
    SetTXAAMSQRun(c, 0);
    SetTXAosctrlRun(c, 0);
    SetTXAALCAttack(c, tx.alc_attack);
    SetTXAALCDecay(c, tx.alc_decay);
    SetTXAALCSt(c, tx.alc_st);
    SetTXALevelerAttack(c, tx.leveler_attack);
    SetTXALevelerDecay(c, tx.leveler_decay);
    SetTXALevelerTop(c, tx.leveler_top);
    SetTXALevelerSt(c, tx.leveler_st);
    SetTXAPreGenMode(c, tx.pregen_mode);
    SetTXAPreGenToneMag(c, tx.pregen_tone_mag);
    SetTXAPreGenToneFreq(c, tx.pregen_tone_freq);
    // The tone frequency doubles as the lower end of the sweep, from which it runs to
    // pregen_sweep_freq2.
    SetTXAPreGenSweepFreq(c, tx.pregen_tone_freq, tx.pregen_sweep_freq2);
    SetTXAPreGenSweepRate(c, tx.pregen_sweep_rate);
    SetTXAPreGenRun(c, tx.pregen_run);
    SetTXAPostGenMode(c, 0);
    SetTXAPostGenToneMag(c, tx.postgen_magn1);
    SetTXAPostGenTTMag(c, tx.postgen_magn1, tx.postgen_magn2);
    SetTXAPostGenToneFreq(c, tx.postgen_freq1);
    SetTXAPostGenRun(c, tx.postgen_run);
    SetTXAPanelGain1(c, tx.panel_gain);
    SetTXAPanelRun(c, tx.panel_run);
    SetTXAFMDeviation(c, tx.fm_deviation);
    SetTXAAMCarrierLevel(c, tx.am_carrier_level);
    SetTXACompressorGain(c, tx.compressor_gain);
    SetTXACompressorRun(c, tx.compressor_run);
    if (debug_enabled)
        qDebug("dsptx_open (%d) status=%d", c, 0);
    return 0;
}

// Closes the engine channel but keeps the record and both audio inputs, so dsptx_open can bring
// the same settings back.
dsp_status dsptx_close(int ch)
{
    if (!valid(ch))
        return -1;
    CloseChannel(tx_channel.channel);
    if (debug_enabled)
        qDebug("dsptx_close (%d)", tx_channel.channel);
    return 0;
}

dsp_status dsptx_start(int ch)
{
    if (!valid(ch))
        return -1;
    SetChannelState(tx_channel.channel, 1, 0);
    return 0;
}

dsp_status dsptx_stop(int ch)
{
    if (!valid(ch))
        return -1;
    // The last argument asks the engine to wait until the channel has ramped down and flushed;
    // dsptx_start passes 0 and returns at once.
    SetChannelState(tx_channel.channel, 0, 1);
    return 0;
}

int dsptx_out_size(int ch)
{
    return valid(ch) ? tx_channel.out_size : 0;
}

int dsptx_produced(int ch)
{
    return valid(ch) ? tx_channel.out_produced : 0;
}

dsp_status dsptx_read_input(int ch, double *in, int frames)
{
    if (!valid(ch))
        return -1;
    DspTxChannel &tx = tx_channel;
    {
        // Held for the whole read, so dsptx_vac_close cannot delete the input or the resampler in
        // the middle of it. The microphone read further down runs without the lock.
        std::lock_guard<std::mutex> lock(tx.vac_mutex);
        if (tx.vac_on && tx_vac_input) {
            // A resampler exists just when the device rate differs from in_rate; otherwise the
            // frames go straight into the caller's buffer.
            if (tx.vac_resampler)
                read_resampled(tx, in, frames);
            else
                tx_vac_input->audio_input_read(in, frames, tx.vac_gain);
            return 0;
        }
    }
    if (tx_mic_input)
        tx_mic_input->audio_input_read(in, frames, tx.mic_gain);
    return 0;
}

dsp_status dsptx_exchange(int ch, double *in, double *out, sdrio_sample *out_f32)
{
    if (!valid(ch))
        return -1;
    DspTxChannel &tx = tx_channel;
    int error = 0;
    fexchange0(tx.channel, in, out, &error);
    // Leaves out_produced and out_f32 as the previous block set them, so a caller must look at the
    // result before sending anything.
    if (error != 0)
        return error;
    // The cap keeps the count within the caller's buffers, which are sized from dsptx_out_size.
    tx.out_produced = tx.in_rate > 0 ? std::min(next_block_pairs(tx), tx.out_size) : tx.out_size;
    Spectrum0(1, tx.analyzer.display, 0, 0, out);
    // The engine's pairs are (Q, I); the radio takes I first.
    for (int k = 0; k < tx.out_produced; k++) {
        out_f32[k].i = float(out[2 * k + 1]);
        out_f32[k].q = float(out[2 * k]);
    }
    // The monitor plays the input audio, not the modulated signal: the first side of each pair
    // goes to both ears, and a monitor_gain of 50 scales it by 0.5.
    if (tx.monitor_on && rx_audio_output) {
        const double gain = tx.monitor_gain / 100.0;
        for (int k = 0; k < tx.in_size; k++) {
            const double x = gain * in[2 * k];
            rx_audio_output->audio_output_put_frame(x, x);
        }
    }
    return 0;
}

dsp_status dsptx_vac_open(int ch, const char *device_name, int channels, int frames, int rate)
{
    if (!valid(ch))
        return -1;
    DspTxChannel &tx = tx_channel;
    if (tx.vac_on)
        dsptx_vac_close(ch);
    tx.vac_channels = channels;
    tx.vac_frames = frames;
    tx.vac_rate = rate;
    // Opened before the lock is taken, so a slow device does not hold up the SDR thread. Until it
    // is published in tx_vac_input, the object belongs to this function, which deletes it on
    // failure.
    auto *input = new AudioInput(device_name, -1, channels, rate, frames, paInt16);
    const int status = input->audio_input_open();
    if (status != 0) {
        delete input;
        return status;
    }
    std::lock_guard<std::mutex> lock(tx.vac_mutex);
    if (rate == tx.in_rate) {
        tx_vac_input = input;
        tx.vac_on = 1;
        return 0;
    }
    // Stereo pairs whatever the device's channel count: the read hands out
    // two sides per frame.
    tx.vac_buffer.assign(2 * size_t(std::max(frames, 1)), 0.0);
    // A read happens only while fewer than the wanted frames are pending, so a block of in_size,
    // one resampled read and the slack are enough room. With 512 frames at 48000 and reads of 256
    // at 44100, that is 512 + 279 + 64 = 855 pairs.
    const long per_read = long(std::ceil(double(frames) * tx.in_rate / rate));
    tx.vac_pending.assign(2 * size_t(tx.in_size + per_read + kResamplerSlackFrames), 0.0);
    tx.vac_pending_frames = 0;
    tx.vac_resampler = create_resampleV(rate, tx.in_rate);
    if (!tx.vac_resampler) {
        tx.vac_buffer = {};
        tx.vac_pending = {};
        delete input;
        return 0;
    }
    tx_vac_input = input;
    tx.vac_on = 1;
    qDebug("Creating VAC resampler(%d : %d)", tx.in_rate, rate);
    return 0;
}

dsp_status dsptx_vac_close(int ch)
{
    if (!valid(ch))
        return -1;
    DspTxChannel &tx = tx_channel;
    if (!tx.vac_on)
        return 0;
    // Cleared before the lock is taken, so a read that starts while this call waits already turns
    // to the microphone.
    tx.vac_on = 0;
    // Waits for a read in progress before the input goes away.
    std::lock_guard<std::mutex> lock(tx.vac_mutex);
    delete tx_vac_input;
    tx_vac_input = nullptr;
    if (tx.vac_resampler)
        destroy_resampleV(tx.vac_resampler);
    tx.vac_resampler = nullptr;
    tx.vac_buffer = {};
    tx.vac_pending = {};
    tx.vac_pending_frames = 0;
    return 0;
}

dsp_status dsptx_vac_gain(int ch, int percent)
{
    if (!valid(ch))
        return -1;
    // Stored as a factor, 50 percent as 0.5. The field is atomic, so the SDR thread picks it up at
    // its next read without the lock.
    tx_channel.vac_gain = percent / 100.0;
    if (debug_trace)
        qDebug("dsptx_vac_gain: gain=%5.3f", percent / 100.0);
    return 0;
}
