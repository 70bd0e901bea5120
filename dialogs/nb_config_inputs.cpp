/*
 * Describes the inputs of one receiver as data: the record field each edits, reached through a
 * member pointer, the values it accepts, and the signal and slot to join. Stems and slot names
 * leave out the receiver prefix, so the same rows fit RX1 and RX2. A second table gives the order
 * of connection, which differs from the row order.
 */
#include "dialogs/nb_config_inputs.h"

namespace {

// A bare signature: a string-based connect also needs the code digit that SIGNAL() puts in front,
// so the caller has to add it.
constexpr char kIndexSignal[] = "currentIndexChanged(int)";
constexpr char kEditSignal[] = "editingFinished()";

// Leaves double_field null, so look at the kind before following either member pointer.
constexpr NbInput choice(const char *stem, int DspRxValues::*field, int codes, const char *slot)
{
    return {stem, NbInputKind::Choice, field, nullptr, codes, 0.0, 0.0, kIndexSignal, slot};
}

// The bounds are those the engine works within: an adaptation gain or a T2
// weight is a fraction, the leakage is scaled down by the engine, T1 is a
// power of ten.
constexpr NbInput number(const char *stem, double DspRxValues::*field, double minimum,
                         double maximum, const char *slot)
{
    return {stem, NbInputKind::Number, nullptr, field, 0, minimum, maximum, kEditSignal, slot};
}

}  // namespace

// Indexed by NbInputIndex, so the rows must keep that enum's order: kNbNr2T1 is 10 and has to find
// NR2T1Thresh.
const NbInput nb_inputs[kNbInputs] = {
    choice("ANRTaps", &DspRxValues::anr_taps, 101, "ANRTapsChanged(int)"),
    choice("ANRDelay", &DspRxValues::anr_delay, 101, "ANRDelayChanged(int)"),
    number("ANRGain", &DspRxValues::anr_gain, 0.0, 1.0, "ANRGainChanged()"),
    number("ANRLeakage", &DspRxValues::anr_leakage, 0.0, 1000.0, "ANRLeakageChanged()"),
    choice("ANFTaps", &DspRxValues::anf_taps, 101, "ANFTapsChanged(int)"),
    choice("ANFDelay", &DspRxValues::anf_delay, 101, "ANFDelayChanged(int)"),
    number("ANFGain", &DspRxValues::anf_gain, 0.0, 1.0, "ANFGainChanged()"),
    number("ANFLeakage", &DspRxValues::anf_leakage, 0.0, 1000.0, "ANFLeakageChanged()"),
    choice("NR2GainMethod", &DspRxValues::emnr_gain_method, 4, "NR2GainMethodChanged(int)"),
    choice("NR2NPEMethod", &DspRxValues::emnr_npe_method, 3, "NR2NPEMethodChanged(int)"),
    number("NR2T1Thresh", &DspRxValues::emnr_zeta_thresh, -10.0, 10.0, "NR2T1ThreshChanged()"),
    number("NR2T2Thresh", &DspRxValues::emnr_t2, 0.0, 1.0, "NR2T2ThreshChanged()"),
    {"NR2AEFilter", NbInputKind::Switch, &DspRxValues::emnr_ae_run, nullptr, 0, 0.0, 0.0,
     "clicked(bool)", "NR2AEFilterChanged(bool)"},
    choice("NR2AgcPosition", &DspRxValues::emnr_position, 2, "NR2AgcPositionChanged(int)"),
};

// Must name each index once. A missing entry would still compile and become 0, which is kNbAnrTaps
// again.
const NbInputIndex nb_connect_order[kNbInputs] = {
    kNbAnrTaps, kNbAnrDelay, kNbAnrGain, kNbAnrLeakage, kNbAnfTaps, kNbAnfDelay, kNbAnfGain,
    kNbAnfLeakage, kNbNr2GainMethod, kNbNr2T1, kNbNr2T2, kNbNr2NpeMethod, kNbNr2Position,
    kNbNr2AeFilter,
};

QString nb_number_text(double value)
{
    return QString::asprintf("%6.4f", value);
}
