// The rig-control engine's own thread. It owns the rig's port: opens it with
// the CAT settings (and again every second while it does not open or after
// it went away), sends INIT and STATUS once the port first opens, and then
// the newest frequency it was handed whenever the rig is free. All its waits
// are on the port's data and its timers; no caller ever waits for the rig.
#pragma once

// Starts the thread for the rig file loaded last, on the port the CAT
// options name now. A second start replaces the first.
void omnirig_engine_start();
// Hands the frequency (in the units of the rig file's pmFreq value) to the
// thread and returns at once. While a command waits for its reply, only the
// newest frequency handed in is kept; it goes out when the rig is free.
// Dropped while no thread runs.
void omnirig_engine_tune(int frequency);
// Ends the thread: what is in flight is given up, the port closed on the
// thread that owns it. Never called on the engine's thread.
void omnirig_engine_stop();
