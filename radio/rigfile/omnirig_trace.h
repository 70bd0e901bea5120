// The trace file "OmniRigDebug.log" in the working directory. Written only
// while omnirig_debug is set; each step opens it, writes and closes it again,
// so the file is complete after every step.
#pragma once

#include <cstdint>

class OmniRigTraceScope {
public:
    // `fresh` creates the file anew instead of appending.
    explicit OmniRigTraceScope(bool fresh = false);
    ~OmniRigTraceScope();
    OmniRigTraceScope(const OmniRigTraceScope &) = delete;
    OmniRigTraceScope &operator=(const OmniRigTraceScope &) = delete;

private:
    bool owner_ = false;  // an inner scope leaves the file to the outer one
};

// These write only while a scope holds the file open.
void omnirig_trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Exactly `length` bytes, as characters or as "%02X" each.
void omnirig_trace_text(const uint8_t *bytes, int length);
void omnirig_trace_hex(const uint8_t *bytes, int length);
// A field in the section's form: characters (ASCII) or hex bytes (binary).
void omnirig_trace_bytes(bool binary, const uint8_t *bytes, int length);
