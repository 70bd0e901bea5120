// The main window's program-wide switches. The GUI thread writes them; the
// SDR thread reads them once per pass, so they are atomic.
#pragma once

#include <atomic>

extern std::atomic<bool> receiving;     // the SDR thread receives; clear: it transmits
extern std::atomic<bool> cw_keying;     // the receive mode is CWL or CWH
extern std::atomic<bool> rx2_on;        // the second receiver streams on its own
extern std::atomic<bool> diversity_on;  // the SDR thread combines both receivers
extern int tune_on;                     // tune carrier on
extern double device_temperature;       // last device temperature, degrees Celsius; NaN: no reading
