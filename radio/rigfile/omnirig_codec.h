// Reply checking and decoding, and writing a frequency into a set command:
// pure work on the buffers, testable without a port.
#pragma once

#include "radio/rigfile/omnirig.h"

// Validates a complete reply of `count` bytes and, when it passes, decodes
// its values into omnirig_value_texts and its flags into omnirig_flag_states.
// Returns whether the reply was valid.
bool omnirig_handle_reply(const OmniRigCommand &command, const uint8_t *reply, int count);

// Whether a reply (kOmniRigReplySize bytes, zero past what came) passes
// the command's validation pattern; true without one. Nothing traced.
bool omnirig_reply_fits(const OmniRigCommand &command, const uint8_t *reply);

// Writes the frequency into the command by its value entry 0. Returns 0, 1
// when the command has no usable field, -1 for a format it cannot write.
int omnirig_encode_frequency(OmniRigCommand &command, int frequency);
