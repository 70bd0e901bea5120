/*
 * Carries received samples from the input block to the speaker, the VAC output and the display
 * analyzer. dsprx_init puts block sizes and rates into the records and opens the speaker, so it
 * has to come before dsprx_open, which builds the engine channel from a record; after dsprx_start,
 * dsprx_exchange handles one block per call. Both receivers share one speaker and at most one VAC
 * output, and the receiver whose vac_on is set is the one that feeds and closes the latter. Code
 * that swaps the VAC output or its resampler holds that record's mutex, as dsprx_exchange does
 * while using them.
 */
#include "dsp/dsprx.h"

#include "core/settings.h"
#include "dsp/dsprx_internal.h"
#include "wdsp/wdsp.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

DspRxChannel rx_channels[kNumRxChannels];
AudioOutput *rx_audio_output = nullptr;
AudioOutput *rx_vac_output = nullptr;

namespace {

using Lock = std::lock_guard<std::mutex>;

// A resampler's output per block can run a little past the exact ratio.
constexpr int kResamplerSlackFrames = 64;

}  // namespace

// The result is the speaker's open status. The records are complete before the speaker is tried,
// so channels can be opened even after a non-zero return.
dsp_status dsprx_init(int in_size, int in_rate, int dsp_size, int dsp_rate, int out_size,
                      int out_rate, int fps)
{
    // Kept in a named variable because WDSPwisdom gets a pointer into it, which must stay valid
    // during the call.
    QByteArray folder = settings_folder().toLocal8Bit();
    WDSPwisdom(folder.data());
    const int v = GetWDSPVersion();
    // The version is one integer with two digits for the minor part: 129 prints as 1.29.
    qDebug("WDSP Library Version: %d.%d", v / 100, v % 100);

    for (int ch = 0; ch < kNumRxChannels; ch++) {
        DspRxChannel &rx = rx_channels[ch];
        // Assigns through the base type because a std::mutex cannot be assigned. Everything set
        // before this call goes back to its default, so the fields below must be filled in
        // afterwards.
        static_cast<DspRxValues &>(rx) = DspRxValues{};
        rx.channel = ch;
        rx.in_size = in_size;
        rx.in_rate = in_rate;
        rx.dsp_size = dsp_size;
        rx.dsp_rate = dsp_rate;
        rx.out_size = out_size;
        rx.out_rate = out_rate;
        // The analyzer gets the input size and rate, not the output ones, because dsprx_exchange
        // feeds it the input block.
        rx.analyzer = analyzer_defaults(ch, in_size, in_rate, fps);
        if (debug_enabled)
            qDebug("dsprx_init: (ch:%d in_rate:%d in_size:%d dsp_rate:%d dsp_size:%d "
                   "out_rate:%d out_size:%d)",
                   ch, in_rate, in_size, dsp_rate, dsp_size, out_rate, out_size);
    }

    // The speaker object is built on the first call only; later calls open the same object again.
    if (!rx_audio_output) {
        rx_audio_output = new AudioOutput(nullptr, -1, 2, out_rate, out_size, paFloat32);
        if (debug_enabled)
            list_output_devices();
    }
    const int status = rx_audio_output->audio_output_open();
    if (debug_enabled)
        qDebug("dsprx_init status=%d", status);
    if (status != 0)
        qDebug("dsprx_init: no speaker output (status=%d); receiving goes on without sound",
               status);
    return status;
}

dsp_status dsprx_open(int ch)
{
    DspRxChannel *p = dsprx_channel(ch);
    if (!p)
        return -1;
    DspRxChannel &rx = *p;
    const int c = rx.channel;
    // Comes first: the RXA setters below act on stages that exist only once the channel is open.
    OpenChannel(c, rx.in_size, rx.dsp_size, rx.in_rate, rx.dsp_rate, rx.out_rate,
                rx.channel_type, rx.channel_state, rx.delay_up, rx.slew_up, rx.delay_down,
                rx.slew_down, rx.bfo);
    // The two blankers stand outside the engine channel and work on the raw input block, hence
    // in_size and in_rate. Both get their real on/off state from the record further down.
    create_anbEXT(c, 1, rx.in_size, rx.in_rate, 0.0001, 0.0001, 0.0001, 0.05, 20.0);
    create_nobEXT(c, 1, 0, rx.in_size, rx.in_rate, 0.0001, 0.0001, 0.0001, 0.05, 20.0);
    RXASetNC(c, rx.dsp_size);
    RXASetMP(c, rx.min_phase);
    // Takes the mutex itself, so this function must not hold it here.
    dsprx_send_agc(rx, rx.agc_mode, rx.agc_slope, rx.agc_top);
    SetRXAAMDSBMode(c, rx.am_dsb_mode);
    SetRXAShiftRun(c, rx.shift_run);
    // The tuning offset survives a stop and start: without it the receiver
    // would hear the centre frequency while the display marks the offset.
    SetRXAShiftFreq(c, rx.shift_freq);
    SetEXTANBRun(c, rx.nb1_run);
    SetEXTNOBRun(c, rx.nb2_run);
    SetRXAEMNRPosition(c, rx.emnr_position);
    SetRXAEMNRgainMethod(c, rx.emnr_gain_method);
    SetRXAEMNRnpeMethod(c, rx.emnr_npe_method);
    SetRXAEMNRtrainZetaThresh(c, rx.emnr_zeta_thresh);
    SetRXAEMNRtrainT2(c, rx.emnr_t2);
    SetRXAEMNRRun(c, rx.emnr_run);
    SetRXAEMNRaeRun(c, rx.emnr_ae_run);
    SetRXAANRVals(c, rx.anr_taps, rx.anr_delay, rx.anr_gain, rx.anr_leakage);
    SetRXAANRRun(c, rx.anr_run);
    SetRXAANFRun(c, rx.anf_run);
    SetRXASNBARun(c, rx.snb_run);
    SetRXAPreGenMode(c, rx.pregen_mode);
    SetRXAPreGenToneMag(c, rx.pregen_tone_mag);
    SetRXAPreGenToneFreq(c, rx.pregen_tone_freq);
    // The tone frequency doubles as the start of the sweep.
    SetRXAPreGenSweepFreq(c, rx.pregen_tone_freq, rx.pregen_sweep_freq2);
    SetRXAPreGenSweepRate(c, rx.pregen_sweep_rate);
    SetRXAPreGenRun(c, rx.pregen_run);
    SetRXAPanelGain1(c, rx.panel_gain);
    SetRXAPanelBinaural(c, rx.panel_binaural);
    SetRXAPanelRun(c, rx.panel_run);
    if (rx.eq_run)
        SetRXAEQProfile(c, kEqPoints, rx.eq_freq, rx.eq_gain);
    SetRXAEQRun(c, rx.eq_run);
    qDebug("RX Equalizer is %s", rx.eq_run ? "enabled" : "disabled");
    // There is one diversity mixer for both receivers, number 0, so only receiver 0 creates it.
    // dsprx_set_diversity and dsprx_diversity_combine address it by that number.
    if (ch == 0) {
        create_divEXT(c, 0, 2, rx.in_size);
        SetEXTDIVRotate(c, 2, rx.div_i, rx.div_q);
        SetEXTDIVRun(c, rx.div_run);
    }
    if (debug_enabled)
        qDebug("dsprx_open (%d) status=%d", c, 0);
    return 0;
}

// The record is left as it is, so a later dsprx_open brings the receiver back with the same
// settings.
dsp_status dsprx_close(int ch)
{
    DspRxChannel *rx = dsprx_channel(ch);
    if (!rx)
        return -1;
    CloseChannel(rx->channel);
    if (debug_enabled)
        qDebug("dsprx_close (%d)", rx->channel);
    return 0;
}

dsp_status dsprx_start(int ch)
{
    DspRxChannel *rx = dsprx_channel(ch);
    if (!rx)
        return -1;
    SetChannelState(rx->channel, 1, 0);
    return 0;
}

dsp_status dsprx_stop(int ch)
{
    DspRxChannel *rx = dsprx_channel(ch);
    if (!rx)
        return -1;
    // The final 1 makes the engine wait for the fade-out before it returns, so the speaker is told
    // of the end only after the channel has gone quiet.
    SetChannelState(rx->channel, 0, 1);
    // The receive passes have ended: the silence that follows is no underrun.
    if (rx_audio_output)
        rx_audio_output->audio_output_stream_ends();
    return 0;
}

// The blankers write back into `in`, so the caller's block is changed and the spectrum shows the
// blanked signal. An engine error ends the pass early: that block reaches neither the outputs nor
// the analyzer. The mutex is taken in three short stretches, which lets a waiting setter in
// between them.
dsp_status dsprx_exchange(int ch, double *in, double *out)
{
    DspRxChannel *p = dsprx_channel(ch);
    if (!p)
        return -1;
    DspRxChannel &rx = *p;
    // The switches are read without the mutex, which their Relaxed type is there for. With both
    // on, the second blanker works on the result of the first.
    if (rx.nb1_run)
        xanbEXT(rx.channel, in, in);
    if (rx.nb2_run)
        xnobEXT(rx.channel, in, in);

    int error = 0;
    {
        Lock lock(rx.mutex);
        fexchange0(rx.channel, in, out, &error);
    }
    if (error != 0) {
        qDebug("DSP Exchange error detected, status=%d", error);
        return error;
    }

    // Mute holds back the speaker only; the VAC output and the spectrum still get the block.
    if (!rx.mute && rx_audio_output)
        rx_audio_output->audio_output_put_frames(out, rx.out_size);

    {
        // vac_on is tested under the lock that its close takes, so the VAC
        // output cannot go away while this block is being sent to it.
        Lock lock(rx.mutex);
        if (rx.vac_on && rx_vac_output) {
            // Read once, so a gain change never falls in the middle of a block.
            const double gain = rx.vac_gain;
            const double *frames = out;
            int count = rx.out_size;
            if (rx.vac_resampler) {
                xresampleV(out, rx.vac_buffer.data(), rx.out_size, &count, rx.vac_resampler);
                // The buffer holds interleaved pairs, so half its size is the highest frame count
                // that may be read from it.
                count = std::clamp(count, 0, int(rx.vac_buffer.size() / 2));
                frames = rx.vac_buffer.data();
            }
            for (int i = 0; i < count; i++)
                rx_vac_output->audio_output_put_frame(gain * frames[2 * i],
                                                      gain * frames[2 * i + 1]);
        }
    }

    {
        // Under the same mutex as dsprx_set_analyzer, so the analyzer is not reshaped while it
        // takes in a block.
        Lock lock(rx.mutex);
        Spectrum0(1, rx.analyzer.display, 0, 0, in);
    }
    return 0;
}

// Phase is in radians. The reference receiver keeps the weight 1 + 0j and the other one is scaled
// and rotated: reference 1, gain 0.5 and a phase of pi/2 give receiver 2 the weight 0 + 0.5j. A
// reference other than 1 makes receiver 2 the fixed one.
dsp_status dsprx_set_diversity(int ch, double gain, double phase, int reference, int run)
{
    DspRxChannel *p = dsprx_channel(ch);
    if (!p)
        return -1;
    DspRxChannel &rx = *p;
    const double c = std::cos(phase);
    const double s = std::sin(phase);
    int output;
    if (reference == 1) {
        rx.div_i[0] = 1.0;
        rx.div_i[1] = gain * c;
        rx.div_q[0] = 0.0;
        rx.div_q[1] = gain * s;
        output = 0;
    } else {
        rx.div_i[0] = gain * c;
        rx.div_i[1] = 1.0;
        rx.div_q[0] = gain * s;
        rx.div_q[1] = 0.0;
        output = 1;
    }
    SetEXTDIVOutput(0, output);
    SetEXTDIVRotate(0, 2, rx.div_i, rx.div_q);
    SetEXTDIVNr(0, 2);
    rx.div_run = run;
    SetEXTDIVRun(ch, run);
    return 0;
}

dsp_status dsprx_diversity_combine(int ch, double *rx1, double *rx2, double *out)
{
    DspRxChannel *rx = dsprx_channel(ch);
    if (!rx)
        return -1;
    // The order matches the weights of dsprx_set_diversity: index 0 is receiver 1, index 1 is
    // receiver 2.
    double *inputs[2] = {rx1, rx2};
    xdivEXT(0, rx->in_size, inputs, out);
    return 0;
}

// The old output is closed before the new device is tried, so a failed open leaves the program
// with no VAC output.
dsp_status dsprx_vac_open(int ch, const char *device_name, int channels, int frames, int rate)
{
    DspRxChannel *p = dsprx_channel(ch);
    if (!p)
        return -1;
    DspRxChannel &rx = *p;
    // One cable output serves the program: the receiver that takes it takes
    // it from the other, whose blocks would otherwise go on feeding it.
    for (int other = 0; other < kNumRxChannels; other++)
        dsprx_vac_close(other);
    rx.vac_channels = channels;
    rx.vac_frames = frames;
    rx.vac_rate = rate;
    // Stays local until the device is open, so dsprx_exchange cannot meet an output that is not
    // ready.
    auto *output = new AudioOutput(device_name, -1, channels, rate, frames, paInt16);
    const int status = output->audio_output_open();
    if (status != 0) {
        delete output;
        return status;
    }
    // Equal rates need no resampler. vac_resampler is null at this point, which makes
    // dsprx_exchange send the engine's output directly.
    if (rate == rx.out_rate) {
        Lock lock(rx.mutex);
        rx_vac_output = output;
        rx.vac_on = 1;
        return 0;
    }
    // The resampler gives stereo pairs whatever the device's channel count,
    // and at a higher rate more frames than a block holds: size for that.
    const long most = long(std::ceil(double(rx.out_size) * rate / rx.out_rate)) +
                      kResamplerSlackFrames;
    // A copy of the pointer, so the outcome can be tested after the lock is released.
    void *resampler;
    {
        Lock lock(rx.mutex);
        // For 1024 frames going from 48000 to 96000 this is 2 * (2048 + 64) = 4224 doubles, or
        // more if the device block is longer than 2112 frames.
        rx.vac_buffer.assign(size_t(2) * std::max<long>(most, frames), 0.0);
        rx.vac_resampler = resampler = create_resampleV(rx.out_rate, rate);
        rx.vac_on = resampler ? 1 : 0;
        if (resampler)
            rx_vac_output = output;
        else
            rx.vac_buffer = {};
    }
    if (resampler)
        qDebug("Creating VAC resampler(%d : %d)", rx.out_rate, rate);
    else
        delete output;
    return 0;
}

// Harmless to repeat: a receiver without the VAC output returns 0 and leaves the other one's
// output alone, which is why dsprx_vac_open can call it for both.
dsp_status dsprx_vac_close(int ch)
{
    DspRxChannel *p = dsprx_channel(ch);
    if (!p)
        return -1;
    DspRxChannel &rx = *p;
    AudioOutput *output;
    {
        Lock lock(rx.mutex);
        if (!rx.vac_on)
            return 0;
        rx.vac_on = 0;
        if (rx.vac_resampler)
            destroy_resampleV(rx.vac_resampler);
        rx.vac_resampler = nullptr;
        rx.vac_buffer = {};
        // Detached under the lock but closed and deleted after it. Once the lock is free no block
        // can reach the output, and closing the stream does not hold up the receive pass.
        output = rx_vac_output;
        rx_vac_output = nullptr;
    }
    if (output) {
        output->audio_output_close();
        delete output;
    }
    return 0;
}

// 50 gives a factor of 0.5. The record starts at 0, so the VAC output is silent until this is
// called.
dsp_status dsprx_vac_gain(int ch, int percent)
{
    DspRxChannel *rx = dsprx_channel(ch);
    if (!rx)
        return -1;
    rx->vac_gain = percent / 100.0;
    if (debug_trace)
        qDebug("dsprx_vac_gain: gain=%5.3f", double(rx->vac_gain));
    return 0;
}

// The channel is only checked for range: what gets recorded is the speaker both receivers share.
// The name is appended to the settings folder's path with no separator added.
dsp_status dsprx_record_start(int ch, const char *file_name)
{
    if (!dsprx_channel(ch))
        return -1;
    if (!rx_audio_output || !rx_audio_output->is_open()) {
        qWarning("The recording \"%s\" is not started: there is no speaker output to record", file_name);
        return kRecordNoSpeaker;
    }
    return rx_audio_output->OpenWaveFile(settings_folder() + QString::fromLocal8Bit(file_name)) ? 0 : kRecordNoFile;
}

QString dsprx_record_stopped_by(int ch)
{
    if (!dsprx_channel(ch) || !rx_audio_output)
        return {};
    return rx_audio_output->recording_stopped_by();
}

dsp_status dsprx_record_stop(int ch)
{
    if (!dsprx_channel(ch) || !rx_audio_output)
        return -1;
    rx_audio_output->CloseWaveFile();
    return 0;
}
