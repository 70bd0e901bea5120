// The trace file "OmniRigDebug.log" in the working directory, written only
// while omnirig_debug is set. Each write opens it for appending and closes it
// again, so the file is complete after every step.
#pragma once

#include <cstdint>

// Creates the file anew: a rig file's load starts its trace.
void omnirig_trace_begin();

void omnirig_trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Exactly `length` bytes, as characters or as "%02X" each.
void omnirig_trace_text(const uint8_t *bytes, int length);
void omnirig_trace_hex(const uint8_t *bytes, int length);
// A field in the section's form: characters (ASCII) or hex bytes (binary).
void omnirig_trace_bytes(bool binary, const uint8_t *bytes, int length);
