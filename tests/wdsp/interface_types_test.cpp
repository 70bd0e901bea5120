// The engine's C interface, call by call, with the parameter types of the
// C interface programs and tools are built against: ints for channels, sizes,
// rates, modes, switches and bin counts, doubles for values, float pixels.
// A parameter declared with another type still compiles at every caller
// (C converts it) but is passed in the wrong register class, so each
// declaration is pinned here at compile time.
#include <type_traits>

#include "wdsp/wdsp.h"

namespace {

// Compares the exact function type of each declaration in the header with the one written here, so
// a mismatch stops this file from compiling and there is nothing to run. The operand of decltype
// is not evaluated: no function is called, no channel is opened, and the order of the lines is
// free. The comparison covers the return type, the number and order of parameter types, pointer
// constness and noexcept, but not parameter names or meanings, so two ints that trade places still
// pass. An overload of a listed name would make its decltype ambiguous and fail as well.
static_assert(std::is_same_v<decltype(WDSPwisdom), void(char *)>);
static_assert(std::is_same_v<decltype(GetWDSPVersion), int(void)>);
// Thirteen arguments: eight ints, four doubles, then one more int. Under the System V x86-64
// convention the first six ints travel in integer registers, later ones on the stack and the
// doubles in floating-point registers. One early int redeclared as double would therefore move
// every int after it, not just its own value.
static_assert(std::is_same_v<decltype(OpenChannel), void(int, int, int, int, int, int, int, int, double, double, double, double, int)>);
static_assert(std::is_same_v<decltype(CloseChannel), void(int)>);
// The result is part of the compared type: this call returns an int, while opening and closing a
// channel return nothing.
static_assert(std::is_same_v<decltype(SetChannelState), int(int, int, int)>);
// Both sample buffers are double and not const. C++ has no implicit conversion from float * to
// double *, so a caller holding float samples must convert them into a buffer of its own.
static_assert(std::is_same_v<decltype(fexchange0), void(int, double *, double *, int *)>);
// The mode is a plain int. An enum parameter, even an unscoped one, is a distinct type and would
// fail here although callers passing constants might still compile.
static_assert(std::is_same_v<decltype(SetRXAMode), void(int, int)>);
// Both edges have the same type, so swapping them goes unnoticed here. The test channels pass the
// lower one first, as in 150.0, 2850.0 or -5150, -150.
static_assert(std::is_same_v<decltype(RXASetPassband), void(int, double, double)>);
static_assert(std::is_same_v<decltype(RXASetNC), void(int, int)>);
static_assert(std::is_same_v<decltype(RXASetMP), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAShiftRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAShiftFreq), void(int, double)>);
static_assert(std::is_same_v<decltype(SetRXAFMDeviation), void(int, double)>);
static_assert(std::is_same_v<decltype(SetRXAWFMDeviation), void(int, double)>);
static_assert(std::is_same_v<decltype(SetRXAAMSQThreshold), void(int, double)>);
static_assert(std::is_same_v<decltype(SetRXAAMSQRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAFMSQThreshold), void(int, double)>);
static_assert(std::is_same_v<decltype(SetRXAFMSQRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAWFMSQThreshold), void(int, double)>);
static_assert(std::is_same_v<decltype(SetRXAWFMSQRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAAGCMode), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAAGCSlope), void(int, int)>);
// A double between int neighbours: the test channel sends 35 for the slope, 80.0 here and 2 for
// the attack.
static_assert(std::is_same_v<decltype(SetRXAAGCTop), void(int, double)>);
static_assert(std::is_same_v<decltype(SetRXAAGCAttack), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAAGCHang), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAAGCDecay), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAAGCHangThreshold), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAAMDSBMode), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAEMNRRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAEMNRPosition), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAEMNRgainMethod), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAEMNRnpeMethod), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAEMNRaeRun), void(int, int)>);
// The tests send -0.5 here and 0.2 or 0.25 to the T2 call below; as ints all three would truncate
// to 0.
static_assert(std::is_same_v<decltype(SetRXAEMNRtrainZetaThresh), void(int, double)>);
static_assert(std::is_same_v<decltype(SetRXAEMNRtrainT2), void(int, double)>);
// Two ints and then two doubles after the channel: the tests send 64, 16, 0.0016, 0.1. With int in
// the last two places both would arrive as 0, without a compile error at the call.
static_assert(std::is_same_v<decltype(SetRXAANRVals), void(int, int, int, double, double)>);
static_assert(std::is_same_v<decltype(SetRXAANRRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAANFRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXASNBARun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAPreGenMode), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAPreGenToneMag), void(int, double)>);
static_assert(std::is_same_v<decltype(SetRXAPreGenToneFreq), void(int, double)>);
static_assert(std::is_same_v<decltype(SetRXAPreGenSweepFreq), void(int, double, double)>);
static_assert(std::is_same_v<decltype(SetRXAPreGenSweepRate), void(int, double)>);
static_assert(std::is_same_v<decltype(SetRXAPreGenRun), void(int, int)>);
// Has to carry fractions: the switching tests multiply volume 10 by a step of 0.002 for WFM and
// send 0.02, which an int would turn into 0, the same value they send to mute.
static_assert(std::is_same_v<decltype(SetRXAPanelGain1), void(int, double)>);
static_assert(std::is_same_v<decltype(SetRXAPanelPan), void(int, double)>);
static_assert(std::is_same_v<decltype(SetRXAPanelBinaural), void(int, int)>);
static_assert(std::is_same_v<decltype(SetRXAPanelRun), void(int, int)>);
// The pointers are not const, so a const table needs a copy or a cast. Nothing in the type says
// how many doubles each must reach.
static_assert(std::is_same_v<decltype(SetRXAEQProfile), void(int, int, double *, double *)>);
static_assert(std::is_same_v<decltype(SetRXAEQRun), void(int, int)>);
// The transmit calls are pinned separately from their receive namesakes: changing one declaration
// leaves the other's assertion passing.
static_assert(std::is_same_v<decltype(SetTXAMode), void(int, int)>);
static_assert(std::is_same_v<decltype(TXASetNC), void(int, int)>);
static_assert(std::is_same_v<decltype(TXASetMP), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXAPanelGain1), void(int, double)>);
static_assert(std::is_same_v<decltype(SetTXAPanelSelect), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXAPanelRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXABandpassFreqs), void(int, double, double)>);
static_assert(std::is_same_v<decltype(SetTXABandpassWindow), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXABandpassRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXAFMEmphPosition), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXAFMDeviation), void(int, double)>);
static_assert(std::is_same_v<decltype(SetTXACFIRRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXAEQProfile), void(int, int, double *, double *)>);
static_assert(std::is_same_v<decltype(SetTXAEQRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXACTCSSFreq), void(int, double)>);
static_assert(std::is_same_v<decltype(SetTXACTCSSRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXAAMSQRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXAosctrlRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXAALCAttack), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXAALCDecay), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXAALCSt), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXALevelerAttack), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXALevelerDecay), void(int, int)>);
// Double, unlike the attack, decay and St calls around it, which take ints.
static_assert(std::is_same_v<decltype(SetTXALevelerTop), void(int, double)>);
static_assert(std::is_same_v<decltype(SetTXALevelerSt), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXAPreGenMode), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXAPreGenToneMag), void(int, double)>);
static_assert(std::is_same_v<decltype(SetTXAPreGenToneFreq), void(int, double)>);
static_assert(std::is_same_v<decltype(SetTXAPreGenSweepFreq), void(int, double, double)>);
static_assert(std::is_same_v<decltype(SetTXAPreGenSweepRate), void(int, double)>);
static_assert(std::is_same_v<decltype(SetTXAPreGenRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXAPostGenMode), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXAPostGenRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetTXAPostGenToneFreq), void(int, double)>);
static_assert(std::is_same_v<decltype(SetTXAPostGenToneMag), void(int, double)>);
// The TT calls take two doubles each, where the plain tone calls take one. The sweep mixes both:
// two for its frequencies, one each for magnitude and rate.
static_assert(std::is_same_v<decltype(SetTXAPostGenTTFreq), void(int, double, double)>);
static_assert(std::is_same_v<decltype(SetTXAPostGenTTMag), void(int, double, double)>);
static_assert(std::is_same_v<decltype(SetTXAPostGenSweepFreq), void(int, double, double)>);
static_assert(std::is_same_v<decltype(SetTXAPostGenSweepMag), void(int, double)>);
static_assert(std::is_same_v<decltype(SetTXAPostGenSweepRate), void(int, double)>);
static_assert(std::is_same_v<decltype(SetTXAAMCarrierLevel), void(int, double)>);
static_assert(std::is_same_v<decltype(SetTXACompressorGain), void(int, double)>);
static_assert(std::is_same_v<decltype(SetTXACompressorRun), void(int, int)>);
static_assert(std::is_same_v<decltype(create_anbEXT), void(int, int, int, double, double, double, double, double, double)>);
// One int more than create_anbEXT, ten arguments against nine, so an argument list written for one
// does not compile with the other.
static_assert(std::is_same_v<decltype(create_nobEXT), void(int, int, int, int, double, double, double, double, double, double)>);
static_assert(std::is_same_v<decltype(SetEXTANBRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetEXTNOBRun), void(int, int)>);
// Two pointers of the same type: passing them in the wrong order compiles.
static_assert(std::is_same_v<decltype(xanbEXT), void(int, double *, double *)>);
static_assert(std::is_same_v<decltype(xnobEXT), void(int, double *, double *)>);
static_assert(std::is_same_v<decltype(create_divEXT), void(int, int, int, int)>);
static_assert(std::is_same_v<decltype(SetEXTDIVOutput), void(int, int)>);
static_assert(std::is_same_v<decltype(SetEXTDIVNr), void(int, int)>);
static_assert(std::is_same_v<decltype(SetEXTDIVRun), void(int, int)>);
static_assert(std::is_same_v<decltype(SetEXTDIVRotate), void(int, int, double *, double *)>);
// The third argument is a pointer to pointers. A two-dimensional array does not convert to it; the
// caller needs an array of double *.
static_assert(std::is_same_v<decltype(xdivEXT), void(int, int, double **, double *)>);
// This family passes around a void * instead of an int number: the type returned here is what
// xresampleV takes last and destroy_resampleV takes alone. Any object pointer converts to void *,
// so the compiler cannot tell a wrong one.
static_assert(std::is_same_v<decltype(create_resampleV), void *(int, int)>);
static_assert(std::is_same_v<decltype(xresampleV), void(double *, double *, int, int *, void *)>);
static_assert(std::is_same_v<decltype(destroy_resampleV), void(void *)>);
static_assert(std::is_same_v<decltype(XCreateAnalyzer), void(int, int *, int, int, int, char *)>);
static_assert(std::is_same_v<decltype(DestroyAnalyzer), void(int)>);
// The two span clips (bins dropped at the low and high end) are ints.
static_assert(std::is_same_v<decltype(SetAnalyzer), void(int, int, int, int, int *, int, int, int, double, int, int, int, int, int, int, int, double, double, int)>);
static_assert(std::is_same_v<decltype(SetDisplaySampleRate), void(int, int)>);
static_assert(std::is_same_v<decltype(SetDisplayDetectorMode), void(int, int, int)>);
static_assert(std::is_same_v<decltype(SetDisplayAverageMode), void(int, int, int)>);
static_assert(std::is_same_v<decltype(SetDisplayNumAverage), void(int, int, int)>);
// The only double among these display setters; a fraction such as 0.9 would become 0 as an int.
static_assert(std::is_same_v<decltype(SetDisplayAvBackmult), void(int, int, double)>);
static_assert(std::is_same_v<decltype(Spectrum0), void(int, int, int, int, double *)>);
// Pixels are float while Spectrum0 takes double samples, so one array cannot serve both calls.
static_assert(std::is_same_v<decltype(GetPixels), void(int, int, float *, int *)>);

}  // namespace
