// The noise-reduction dialog's input controls of one receiver, the record
// field each edits and what it accepts, in the order the dialog loads them.
#pragma once

#include "dsp/dsprx.h"

#include <QString>

enum class NbInputKind { Choice, Number, Switch };

struct NbInput {
    const char *stem;  // the control's object name after "Rx1_" or "Rx2_"
    NbInputKind kind;
    int DspRxValues::*int_field;        // Choice and Switch
    double DspRxValues::*double_field;  // Number
    int codes;                          // Choice: the listed codes 0 .. codes - 1
    double minimum, maximum;            // Number
    const char *signal;                 // signature of the control's signal
    const char *slot;                   // the dialog's slot after "Rx1_" or "Rx2_"
};

enum NbInputIndex {
    kNbAnrTaps, kNbAnrDelay, kNbAnrGain, kNbAnrLeakage,
    kNbAnfTaps, kNbAnfDelay, kNbAnfGain, kNbAnfLeakage,
    kNbNr2GainMethod, kNbNr2NpeMethod, kNbNr2T1, kNbNr2T2, kNbNr2AeFilter, kNbNr2Position,
    kNbInputs
};

extern const NbInput nb_inputs[kNbInputs];
// The order in which the dialog connects one receiver's controls.
extern const NbInputIndex nb_connect_order[kNbInputs];

// How a number field shows its stored value.
QString nb_number_text(double value);
