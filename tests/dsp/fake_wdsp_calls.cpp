// Recording stand-in of the engine calls that carry only numbers: each call
// is kept with its arguments, so a test can compare the sequence a DSP layer
// sends. The calls with buffers and results are in fake_wdsp.cpp.
#include "tests/dsp/fake_wdsp.h"
#include "wdsp/wdsp.h"

extern "C" {
// The name string is typed by hand and must equal the function name, because fake_wdsp_calls and
// fake_wdsp_names select by it. C linkage makes the symbol the bare name, so code that calls the
// engine links to this body. No channel is closed: CloseChannel(3) only hands over "CloseChannel"
// with {3.0}.
void CloseChannel(int channel) { fake_wdsp_record("CloseChannel", {double(channel)}); }
// The casts are required, since a braced list for std::vector<double> refuses to narrow an int
// variable. Each 32-bit int converts to double exactly, so a test can compare recorded integers
// with ==.
void SetRXAMode(int channel, int mode) {
    fake_wdsp_record("SetRXAMode", {double(channel), double(mode)});
}
// Values keep the order of the parameters, which is all that gives args[1] and args[2] their
// meaning: (0, -2850.0, -150.0) becomes {0, -2850, -150}. The edges are neither swapped nor
// checked, and the casts on doubles change nothing.
void RXASetPassband(int channel, double f_low, double f_high) {
    fake_wdsp_record("RXASetPassband", {double(channel), double(f_low), double(f_high)});
}
// A filter of "SetRXA" does not select this call, RXASetMP or RXASetPassband, whose names start
// with "RXASet". A test of the complete RXA sequence needs no filter, or both prefixes.
void RXASetNC(int channel, int nc) { fake_wdsp_record("RXASetNC", {double(channel), double(nc)}); }
void RXASetMP(int channel, int mp) { fake_wdsp_record("RXASetMP", {double(channel), double(mp)}); }
// The run value is not reduced to 0 or 1: a run of 2 is recorded as 2.0 and compares unequal to
// 1.0.
void SetRXAShiftRun(int channel, int run) {
    fake_wdsp_record("SetRXAShiftRun", {double(channel), double(run)});
}
// The double passes through unrounded and with its sign, so an exact comparison holds only if the
// test computes the value as the caller does. A NaN would be recorded too, and would never compare
// equal.
void SetRXAShiftFreq(int channel, double fshift) {
    fake_wdsp_record("SetRXAShiftFreq", {double(channel), double(fshift)});
}
void SetRXAFMDeviation(int channel, double deviation) {
    fake_wdsp_record("SetRXAFMDeviation", {double(channel), double(deviation)});
}
void SetRXAWFMDeviation(int channel, double deviation) {
    fake_wdsp_record("SetRXAWFMDeviation", {double(channel), double(deviation)});
}
// Nothing ties the threshold to SetRXAAMSQRun: either may come first, and only their places in the
// record show which did.
void SetRXAAMSQThreshold(int channel, double threshold) {
    fake_wdsp_record("SetRXAAMSQThreshold", {double(channel), double(threshold)});
}
void SetRXAAMSQRun(int channel, int run) {
    fake_wdsp_record("SetRXAAMSQRun", {double(channel), double(run)});
}
void SetRXAFMSQThreshold(int channel, double threshold) {
    fake_wdsp_record("SetRXAFMSQThreshold", {double(channel), double(threshold)});
}
void SetRXAFMSQRun(int channel, int run) {
    fake_wdsp_record("SetRXAFMSQRun", {double(channel), double(run)});
}
void SetRXAWFMSQThreshold(int channel, double threshold) {
    fake_wdsp_record("SetRXAWFMSQThreshold", {double(channel), double(threshold)});
}
void SetRXAWFMSQRun(int channel, int run) {
    fake_wdsp_record("SetRXAWFMSQRun", {double(channel), double(run)});
}
// No values are derived from the mode. A test sees just the slope, top, attack, hang and decay
// that the layer sends itself, in calls of their own.
void SetRXAAGCMode(int channel, int mode) {
    fake_wdsp_record("SetRXAAGCMode", {double(channel), double(mode)});
}
void SetRXAAGCSlope(int channel, int slope) {
    fake_wdsp_record("SetRXAAGCSlope", {double(channel), double(slope)});
}
void SetRXAAGCTop(int channel, double max_agc) {
    fake_wdsp_record("SetRXAAGCTop", {double(channel), double(max_agc)});
}
void SetRXAAGCAttack(int channel, int attack) {
    fake_wdsp_record("SetRXAAGCAttack", {double(channel), double(attack)});
}
// The prefix "SetRXAAGCHang" also selects SetRXAAGCHangThreshold, so a test that wants this call
// alone must compare the whole name.
void SetRXAAGCHang(int channel, int hang) {
    fake_wdsp_record("SetRXAAGCHang", {double(channel), double(hang)});
}
void SetRXAAGCDecay(int channel, int decay) {
    fake_wdsp_record("SetRXAAGCDecay", {double(channel), double(decay)});
}
void SetRXAAGCHangThreshold(int channel, int hangthreshold) {
    fake_wdsp_record("SetRXAAGCHangThreshold", {double(channel), double(hangthreshold)});
}
// The prefix "SetRXAAM" mixes this call with the two SetRXAAMSQ ones; "SetRXAAMSQ" leaves it out.
void SetRXAAMDSBMode(int channel, int sbmode) {
    fake_wdsp_record("SetRXAAMDSBMode", {double(channel), double(sbmode)});
}
void SetRXAEMNRRun(int channel, int run) {
    fake_wdsp_record("SetRXAEMNRRun", {double(channel), double(run)});
}
void SetRXAEMNRPosition(int channel, int position) {
    fake_wdsp_record("SetRXAEMNRPosition", {double(channel), double(position)});
}
// The recorded name keeps the lower-case letter after EMNR, as do npeMethod, aeRun and the two
// train calls. An exact comparison with "SetRXAEMNRGainMethod" would fail.
void SetRXAEMNRgainMethod(int channel, int method) {
    fake_wdsp_record("SetRXAEMNRgainMethod", {double(channel), double(method)});
}
void SetRXAEMNRnpeMethod(int channel, int method) {
    fake_wdsp_record("SetRXAEMNRnpeMethod", {double(channel), double(method)});
}
void SetRXAEMNRaeRun(int channel, int run) {
    fake_wdsp_record("SetRXAEMNRaeRun", {double(channel), double(run)});
}
void SetRXAEMNRtrainZetaThresh(int channel, double thresh) {
    fake_wdsp_record("SetRXAEMNRtrainZetaThresh", {double(channel), double(thresh)});
}
void SetRXAEMNRtrainT2(int channel, double t2) {
    fake_wdsp_record("SetRXAEMNRtrainT2", {double(channel), double(t2)});
}
// Five values travel in one record: taps at args[1], delay at [2], gain at [3] and leakage at [4].
// (0, 64, 16, 0.25, 0.5) becomes {0, 64, 16, 0.25, 0.5}, so changing one value still shows up as a
// full set.
void SetRXAANRVals(int channel, int taps, int delay, double gain, double leakage) {
    fake_wdsp_record("SetRXAANRVals",
                     {double(channel), double(taps), double(delay), double(gain), double(leakage)});
}
void SetRXAANRRun(int channel, int run) {
    fake_wdsp_record("SetRXAANRRun", {double(channel), double(run)});
}
void SetRXAANFRun(int channel, int run) {
    fake_wdsp_record("SetRXAANFRun", {double(channel), double(run)});
}
void SetRXASNBARun(int channel, int run) {
    fake_wdsp_record("SetRXASNBARun", {double(channel), double(run)});
}
void SetRXAPreGenMode(int channel, int mode) {
    fake_wdsp_record("SetRXAPreGenMode", {double(channel), double(mode)});
}
void SetRXAPreGenToneMag(int channel, double mag) {
    fake_wdsp_record("SetRXAPreGenToneMag", {double(channel), double(mag)});
}
void SetRXAPreGenToneFreq(int channel, double freq) {
    fake_wdsp_record("SetRXAPreGenToneFreq", {double(channel), double(freq)});
}
// Both ends of the sweep share one record and stay in the order given, so a downward sweep keeps
// its larger frequency in args[1].
void SetRXAPreGenSweepFreq(int channel, double freq1, double freq2) {
    fake_wdsp_record("SetRXAPreGenSweepFreq", {double(channel), double(freq1), double(freq2)});
}
void SetRXAPreGenSweepRate(int channel, double rate) {
    fake_wdsp_record("SetRXAPreGenSweepRate", {double(channel), double(rate)});
}
void SetRXAPreGenRun(int channel, int run) {
    fake_wdsp_record("SetRXAPreGenRun", {double(channel), double(run)});
}
void SetRXAPanelGain1(int channel, double gain) {
    fake_wdsp_record("SetRXAPanelGain1", {double(channel), double(gain)});
}
void SetRXAPanelPan(int channel, double pan) {
    fake_wdsp_record("SetRXAPanelPan", {double(channel), double(pan)});
}
void SetRXAPanelBinaural(int channel, int bin) {
    fake_wdsp_record("SetRXAPanelBinaural", {double(channel), double(bin)});
}
void SetRXAPanelRun(int channel, int run) {
    fake_wdsp_record("SetRXAPanelRun", {double(channel), double(run)});
}
void SetRXAEQRun(int channel, int run) {
    fake_wdsp_record("SetRXAEQRun", {double(channel), double(run)});
}
// The channel is not checked against the kind of call: SetRXAMode(1, 0) and SetTXAMode(1, 0) carry
// the same arguments, and only the name tells them apart.
void SetTXAMode(int channel, int mode) {
    fake_wdsp_record("SetTXAMode", {double(channel), double(mode)});
}
void TXASetNC(int channel, int nc) { fake_wdsp_record("TXASetNC", {double(channel), double(nc)}); }
void TXASetMP(int channel, int mp) { fake_wdsp_record("TXASetMP", {double(channel), double(mp)}); }
void SetTXAPanelGain1(int channel, double gain) {
    fake_wdsp_record("SetTXAPanelGain1", {double(channel), double(gain)});
}
void SetTXAPanelSelect(int channel, int select) {
    fake_wdsp_record("SetTXAPanelSelect", {double(channel), double(select)});
}
void SetTXAPanelRun(int channel, int run) {
    fake_wdsp_record("SetTXAPanelRun", {double(channel), double(run)});
}
void SetTXABandpassFreqs(int channel, double f_low, double f_high) {
    fake_wdsp_record("SetTXABandpassFreqs", {double(channel), double(f_low), double(f_high)});
}
void SetTXABandpassWindow(int channel, int wintype) {
    fake_wdsp_record("SetTXABandpassWindow", {double(channel), double(wintype)});
}
void SetTXABandpassRun(int channel, int run) {
    fake_wdsp_record("SetTXABandpassRun", {double(channel), double(run)});
}
void SetTXAFMEmphPosition(int channel, int position) {
    fake_wdsp_record("SetTXAFMEmphPosition", {double(channel), double(position)});
}
void SetTXAFMDeviation(int channel, double deviation) {
    fake_wdsp_record("SetTXAFMDeviation", {double(channel), double(deviation)});
}
void SetTXACFIRRun(int channel, int run) {
    fake_wdsp_record("SetTXACFIRRun", {double(channel), double(run)});
}
void SetTXAEQRun(int channel, int run) {
    fake_wdsp_record("SetTXAEQRun", {double(channel), double(run)});
}
void SetTXACTCSSFreq(int channel, double freq) {
    fake_wdsp_record("SetTXACTCSSFreq", {double(channel), double(freq)});
}
void SetTXACTCSSRun(int channel, int run) {
    fake_wdsp_record("SetTXACTCSSRun", {double(channel), double(run)});
}
void SetTXAAMSQRun(int channel, int run) {
    fake_wdsp_record("SetTXAAMSQRun", {double(channel), double(run)});
}
void SetTXAosctrlRun(int channel, int run) {
    fake_wdsp_record("SetTXAosctrlRun", {double(channel), double(run)});
}
void SetTXAALCAttack(int channel, int attack) {
    fake_wdsp_record("SetTXAALCAttack", {double(channel), double(attack)});
}
void SetTXAALCDecay(int channel, int decay) {
    fake_wdsp_record("SetTXAALCDecay", {double(channel), double(decay)});
}
void SetTXAALCSt(int channel, int state) {
    fake_wdsp_record("SetTXAALCSt", {double(channel), double(state)});
}
void SetTXALevelerAttack(int channel, int attack) {
    fake_wdsp_record("SetTXALevelerAttack", {double(channel), double(attack)});
}
void SetTXALevelerDecay(int channel, int decay) {
    fake_wdsp_record("SetTXALevelerDecay", {double(channel), double(decay)});
}
void SetTXALevelerTop(int channel, double maxgain) {
    fake_wdsp_record("SetTXALevelerTop", {double(channel), double(maxgain)});
}
void SetTXALevelerSt(int channel, int state) {
    fake_wdsp_record("SetTXALevelerSt", {double(channel), double(state)});
}
// The PreGen and PostGen families need their full prefix, because "SetTXAP" selects both and the
// SetTXAPanel calls as well.
void SetTXAPreGenMode(int channel, int mode) {
    fake_wdsp_record("SetTXAPreGenMode", {double(channel), double(mode)});
}
void SetTXAPreGenToneMag(int channel, double mag) {
    fake_wdsp_record("SetTXAPreGenToneMag", {double(channel), double(mag)});
}
void SetTXAPreGenToneFreq(int channel, double freq) {
    fake_wdsp_record("SetTXAPreGenToneFreq", {double(channel), double(freq)});
}
void SetTXAPreGenSweepFreq(int channel, double freq1, double freq2) {
    fake_wdsp_record("SetTXAPreGenSweepFreq", {double(channel), double(freq1), double(freq2)});
}
void SetTXAPreGenSweepRate(int channel, double rate) {
    fake_wdsp_record("SetTXAPreGenSweepRate", {double(channel), double(rate)});
}
void SetTXAPreGenRun(int channel, int run) {
    fake_wdsp_record("SetTXAPreGenRun", {double(channel), double(run)});
}
void SetTXAPostGenMode(int channel, int mode) {
    fake_wdsp_record("SetTXAPostGenMode", {double(channel), double(mode)});
}
void SetTXAPostGenRun(int channel, int run) {
    fake_wdsp_record("SetTXAPostGenRun", {double(channel), double(run)});
}
void SetTXAPostGenToneFreq(int channel, double freq) {
    fake_wdsp_record("SetTXAPostGenToneFreq", {double(channel), double(freq)});
}
void SetTXAPostGenToneMag(int channel, double mag) {
    fake_wdsp_record("SetTXAPostGenToneMag", {double(channel), double(mag)});
}
// The prefix "SetTXAPostGenT" selects the single-tone calls too; "SetTXAPostGenTT" is the shortest
// one that leaves them out.
void SetTXAPostGenTTFreq(int channel, double freq1, double freq2) {
    fake_wdsp_record("SetTXAPostGenTTFreq", {double(channel), double(freq1), double(freq2)});
}
// mag1 lands at the same index as freq1 in SetTXAPostGenTTFreq, so the two records can be read
// side by side, args[1] with args[1] and args[2] with args[2].
void SetTXAPostGenTTMag(int channel, double mag1, double mag2) {
    fake_wdsp_record("SetTXAPostGenTTMag", {double(channel), double(mag1), double(mag2)});
}
void SetTXAPostGenSweepFreq(int channel, double freq1, double freq2) {
    fake_wdsp_record("SetTXAPostGenSweepFreq", {double(channel), double(freq1), double(freq2)});
}
// Frequency, magnitude and rate of this sweep arrive as three records, so a complete check has to
// look at all three names.
void SetTXAPostGenSweepMag(int channel, double mag) {
    fake_wdsp_record("SetTXAPostGenSweepMag", {double(channel), double(mag)});
}
void SetTXAPostGenSweepRate(int channel, double rate) {
    fake_wdsp_record("SetTXAPostGenSweepRate", {double(channel), double(rate)});
}
void SetTXAAMCarrierLevel(int channel, double level) {
    fake_wdsp_record("SetTXAAMCarrierLevel", {double(channel), double(level)});
}
void SetTXACompressorGain(int channel, double gain) {
    fake_wdsp_record("SetTXACompressorGain", {double(channel), double(gain)});
}
void SetTXACompressorRun(int channel, int run) {
    fake_wdsp_record("SetTXACompressorRun", {double(channel), double(run)});
}
// No object is made, so an id may be created twice, or used by SetEXTANBRun without any creation.
// The buffer size is at args[2] and the threshold at args[8].
void create_anbEXT(int id, int run, int buffsize, double samplerate, double tau, double hangtime,
                   double advtime, double backtau, double threshold) {
    fake_wdsp_record("create_anbEXT",
                     {double(id), double(run), double(buffsize), double(samplerate), double(tau),
                      double(hangtime), double(advtime), double(backtau), double(threshold)});
}
// The extra mode at args[2] moves what follows up by one compared with create_anbEXT: the buffer
// size is at args[3] and the threshold at args[9]. A check that shares indices between the two
// would read the mode as a buffer size.
void create_nobEXT(int id, int run, int mode, int buffsize, double samplerate, double tau,
                   double hangtime, double advtime, double backtau, double threshold) {
    fake_wdsp_record("create_nobEXT", {double(id), double(run), double(mode), double(buffsize),
                                       double(samplerate), double(tau), double(hangtime),
                                       double(advtime), double(backtau), double(threshold)});
}
// The run value also comes in args[1] of create_anbEXT. The two are not merged, so the final
// setting is the one in the later record.
void SetEXTANBRun(int id, int run) { fake_wdsp_record("SetEXTANBRun", {double(id), double(run)}); }
void SetEXTNOBRun(int id, int run) { fake_wdsp_record("SetEXTNOBRun", {double(id), double(run)}); }
// With four int parameters a swapped pair still compiles. Distinct values in a test expose it: (0,
// 1, 2, 1024) must come back as {0, 1, 2, 1024}.
void create_divEXT(int id, int run, int nr, int size) {
    fake_wdsp_record("create_divEXT", {double(id), double(run), double(nr), double(size)});
}
void SetEXTDIVOutput(int id, int output) {
    fake_wdsp_record("SetEXTDIVOutput", {double(id), double(output)});
}
// The same quantity sits at args[1] here but at args[2] in create_divEXT.
void SetEXTDIVNr(int id, int nr) { fake_wdsp_record("SetEXTDIVNr", {double(id), double(nr)}); }
void SetEXTDIVRun(int id, int run) { fake_wdsp_record("SetEXTDIVRun", {double(id), double(run)}); }
// The display number takes the first place, just as channel and id do elsewhere, so display 0 and
// channel 0 look alike without the name.
void DestroyAnalyzer(int display) { fake_wdsp_record("DestroyAnalyzer", {double(display)}); }
void SetDisplaySampleRate(int display, int rate) {
    fake_wdsp_record("SetDisplaySampleRate", {double(display), double(rate)});
}
// The setting is at args[2], because pixout comes between it and the display. SetDisplaySampleRate
// has no pixout and keeps its value at args[1].
void SetDisplayDetectorMode(int display, int pixout, int mode) {
    fake_wdsp_record("SetDisplayDetectorMode", {double(display), double(pixout), double(mode)});
}
void SetDisplayAverageMode(int display, int pixout, int mode) {
    fake_wdsp_record("SetDisplayAverageMode", {double(display), double(pixout), double(mode)});
}
void SetDisplayNumAverage(int display, int pixout, int num) {
    fake_wdsp_record("SetDisplayNumAverage", {double(display), double(pixout), double(num)});
}
// The multiplier is stored as received; if the caller computes it, compare with a tolerance.
void SetDisplayAvBackmult(int display, int pixout, double mult) {
    fake_wdsp_record("SetDisplayAvBackmult", {double(display), double(pixout), double(mult)});
}

}  // extern "C"
