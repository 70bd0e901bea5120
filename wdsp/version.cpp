#include "wdsp/wdsp.h"

// Version 1.0 of the engine, printed by callers as "%d.%d" of v/100, v%100.
extern "C" int GetWDSPVersion(void) { return 100; }
