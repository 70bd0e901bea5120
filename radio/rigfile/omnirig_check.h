// Whether the loaded rig file can tune the rig at all: a file whose
// frequency command cannot carry the radio's frequencies would tune to the
// wrong place, or never, without a word.
#pragma once

#include <QString>

// Why the loaded pmFreq set command cannot write every frequency up to
// `highest` (in its value's units), or empty when it can.
QString omnirig_tuning_problem(int highest);
