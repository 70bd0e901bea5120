/* Orvex DSP engine: the one public interface of the receive and transmit
 * chains, noise blankers, diversity mixer, resampler and spectrum analyzer.
 *
 * Channels 0 and 1 receive, channel 8 transmits. Every complex stream is
 * interleaved doubles in (Q, I) pair order: pair k is buf[2k+1] + j*buf[2k].
 * Audio streams are (left, right). Every setter takes effect from the next
 * block and is accepted on a channel that is not open. */
#ifndef ORVEX_WDSP_H
#define ORVEX_WDSP_H

#ifdef __cplusplus
extern "C" {
#endif

/* Set-up */
void WDSPwisdom(char *directory);
int GetWDSPVersion(void);

/* Channels */
void OpenChannel(int channel, int in_size, int dsp_size, int input_samplerate, int dsp_rate,
                 int output_samplerate, int type, int state, double tdelayup, double tslewup,
                 double tdelaydown, double tslewdown, int bfo);
void CloseChannel(int channel);
int SetChannelState(int channel, int state, int dmode);
/* A receive channel runs its chain at dsp_rate in blocks of dsp_size. Where
 * in_size pairs at input_samplerate are one DSP block's span (within a
 * sample, as dsp_size = in_size / (input_samplerate / dsp_rate) truncated
 * gives), each call runs one block and gives dsp_size x output_samplerate /
 * dsp_rate pairs (truncated), with no delay beyond the chain's. Otherwise the
 * input gathers into DSP blocks and the audio into the caller's blocks: each
 * call gives in_size x output_samplerate / input_samplerate pairs
 * (truncated), and the audio starts with the least silence that has every
 * call's pairs ready, so error stays 0 and out is always valid.
 * A transmit channel's output follows its input exactly over time: k blocks
 * after the open it has given ceil(k * in_size * output_samplerate /
 * input_samplerate) pairs in all, so where the rates do not divide a block
 * holds one pair more than another. */
void fexchange0(int channel, double *in, double *out, int *error);

/* Receive chain */
void SetRXAMode(int channel, int mode);
void RXASetPassband(int channel, double f_low, double f_high);
void RXASetNC(int channel, int nc);
void RXASetMP(int channel, int mp);
void SetRXAShiftRun(int channel, int run);
void SetRXAShiftFreq(int channel, double fshift);
void SetRXAFMDeviation(int channel, double deviation);
void SetRXAWFMDeviation(int channel, double deviation);
void SetRXAAMSQThreshold(int channel, double threshold);
void SetRXAAMSQRun(int channel, int run);
void SetRXAFMSQThreshold(int channel, double threshold);
void SetRXAFMSQRun(int channel, int run);
void SetRXAWFMSQThreshold(int channel, double threshold);
void SetRXAWFMSQRun(int channel, int run);
void SetRXAAGCMode(int channel, int mode);
void SetRXAAGCSlope(int channel, int slope);
void SetRXAAGCTop(int channel, double max_agc);
void SetRXAAGCAttack(int channel, int attack);
void SetRXAAGCHang(int channel, int hang);
void SetRXAAGCDecay(int channel, int decay);
void SetRXAAGCHangThreshold(int channel, int hangthreshold);
void SetRXAAMDSBMode(int channel, int sbmode);
void SetRXAEMNRRun(int channel, int run);
void SetRXAEMNRPosition(int channel, int position);
void SetRXAEMNRgainMethod(int channel, int method);
void SetRXAEMNRnpeMethod(int channel, int method);
void SetRXAEMNRaeRun(int channel, int run);
void SetRXAEMNRtrainZetaThresh(int channel, double thresh);
void SetRXAEMNRtrainT2(int channel, double t2);
void SetRXAANRVals(int channel, int taps, int delay, double gain, double leakage);
void SetRXAANRRun(int channel, int run);
void SetRXAANFRun(int channel, int run);
void SetRXASNBARun(int channel, int run);
void SetRXAPreGenMode(int channel, int mode);
void SetRXAPreGenToneMag(int channel, double mag);
void SetRXAPreGenToneFreq(int channel, double freq);
void SetRXAPreGenSweepFreq(int channel, double freq1, double freq2);
void SetRXAPreGenSweepRate(int channel, double rate);
void SetRXAPreGenRun(int channel, int run);
void SetRXAPanelGain1(int channel, double gain);
void SetRXAPanelPan(int channel, double pan);
void SetRXAPanelBinaural(int channel, int bin);
void SetRXAPanelRun(int channel, int run);
void SetRXAEQProfile(int channel, int nfreqs, double *F, double *G);
void SetRXAEQRun(int channel, int run);

/* Transmit chain */
void SetTXAMode(int channel, int mode);
void TXASetNC(int channel, int nc);
void TXASetMP(int channel, int mp);
void SetTXAPanelGain1(int channel, double gain);
void SetTXAPanelSelect(int channel, int select);
void SetTXAPanelRun(int channel, int run);
void SetTXABandpassFreqs(int channel, double f_low, double f_high);
void SetTXABandpassWindow(int channel, int wintype);
void SetTXABandpassRun(int channel, int run);
void SetTXAFMEmphPosition(int channel, int position);
void SetTXAFMDeviation(int channel, double deviation);
void SetTXACFIRRun(int channel, int run);
void SetTXAEQProfile(int channel, int nfreqs, double *F, double *G);
void SetTXAEQRun(int channel, int run);
void SetTXACTCSSFreq(int channel, double freq);
void SetTXACTCSSRun(int channel, int run);
void SetTXAAMSQRun(int channel, int run);
void SetTXAosctrlRun(int channel, int run);
void SetTXAALCAttack(int channel, int attack);
void SetTXAALCDecay(int channel, int decay);
void SetTXAALCSt(int channel, int state);
void SetTXALevelerAttack(int channel, int attack);
void SetTXALevelerDecay(int channel, int decay);
void SetTXALevelerTop(int channel, double maxgain);
void SetTXALevelerSt(int channel, int state);
void SetTXAPreGenMode(int channel, int mode);
void SetTXAPreGenToneMag(int channel, double mag);
void SetTXAPreGenToneFreq(int channel, double freq);
void SetTXAPreGenSweepFreq(int channel, double freq1, double freq2);
void SetTXAPreGenSweepRate(int channel, double rate);
void SetTXAPreGenRun(int channel, int run);
void SetTXAPostGenMode(int channel, int mode);
void SetTXAPostGenRun(int channel, int run);
void SetTXAPostGenToneFreq(int channel, double freq);
void SetTXAPostGenToneMag(int channel, double mag);
void SetTXAPostGenTTFreq(int channel, double freq1, double freq2);
void SetTXAPostGenTTMag(int channel, double mag1, double mag2);
void SetTXAPostGenSweepFreq(int channel, double freq1, double freq2);
void SetTXAPostGenSweepMag(int channel, double mag);
void SetTXAPostGenSweepRate(int channel, double rate);
void SetTXAAMCarrierLevel(int channel, double level);
void SetTXACompressorGain(int channel, double gain);
void SetTXACompressorRun(int channel, int run);

/* Noise blankers: in place on in_size complex pairs at in_rate; no lock is
 * taken by the caller, so the run flags are atomic. create_* replaces and
 * frees an existing unit of the same id. */
void create_anbEXT(int id, int run, int buffsize, double samplerate, double tau, double hangtime,
                   double advtime, double backtau, double threshold);
void create_nobEXT(int id, int run, int mode, int buffsize, double samplerate, double tau,
                   double hangtime, double advtime, double backtau, double threshold);
void SetEXTANBRun(int id, int run);
void SetEXTNOBRun(int id, int run);
void xanbEXT(int id, double *in, double *out);
void xnobEXT(int id, double *in, double *out);

/* Diversity mixer: out = sum_k (I_k + jQ_k) * in_k when running, else in[output]. */
void create_divEXT(int id, int run, int nr, int size);
void SetEXTDIVOutput(int id, int output);
void SetEXTDIVNr(int id, int nr);
void SetEXTDIVRun(int id, int run);
void SetEXTDIVRotate(int id, int nr, double *i_rotate, double *q_rotate);
void xdivEXT(int id, int size, double **in, double *out);

/* Resampler over interleaved pairs. create_resampleV returns null for a rate
 * it cannot serve. *out_count receives the number of output pairs. */
void *create_resampleV(int in_rate, int out_rate);
void xresampleV(double *in, double *out, int in_count, int *out_count, void *resampler);
void destroy_resampleV(void *resampler);

/* Spectrum analyzer (displays 0, 1 and 8). */
void XCreateAnalyzer(int display, int *status, int max_fft_size, int max_lo, int max_stitches,
                     char *data_path);
void DestroyAnalyzer(int display);
void SetAnalyzer(int display, int pixout, int fft_count, int input_type, int *lo_flags,
                 int fft_size, int samples, int window_type, double kaiser_pi, int overlap,
                 int clip, int span_clip_low, int span_clip_high, int pixels,
                 int stitches, int calset, double fmin, double fmax, int max_w);
void SetDisplaySampleRate(int display, int rate);
void SetDisplayDetectorMode(int display, int pixout, int mode);
void SetDisplayAverageMode(int display, int pixout, int mode);
void SetDisplayNumAverage(int display, int pixout, int num);
void SetDisplayAvBackmult(int display, int pixout, double mult);
void Spectrum0(int run, int display, int subspan, int lo, double *in);
void GetPixels(int display, int pixout, float *pixels, int *ready);

#ifdef __cplusplus
}
#endif

#endif /* ORVEX_WDSP_H */
