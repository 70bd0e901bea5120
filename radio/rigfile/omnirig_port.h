// The rig's CAT port and the reading of one reply from it.
#pragma once

#include "radio/rigfile/omnirig.h"

// The longest a command waits for its reply: 2000 tries of at most 1 ms.
constexpr int kOmniRigReplyTries = 2000;
constexpr int kOmniRigReplyBoundMs = 2000;

// Flushes output still pending from an earlier command.
void omnirig_port_flush();
// Writes the bytes when a port exists (a port that failed to open drops them).
void omnirig_port_send(const uint8_t *bytes, int length);
// Reads the reply the command's shape asks for into `reply`. Returns the
// byte count; `complete` tells whether the reply has its length or end byte.
int omnirig_port_read_reply(const OmniRigCommand &command, uint8_t *reply, bool &complete);
