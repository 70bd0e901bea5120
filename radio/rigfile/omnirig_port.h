// The rig's CAT port and the reading of one reply from it.
#pragma once

#include "radio/rigfile/omnirig.h"

class QSerialPort;
struct SerialPortSettings;

// The longest a command waits for its reply.
constexpr int kOmniRigReplyBoundMs = 2000;

// Collects a command's reply byte by byte, by the command's shape: a fixed
// length, or up to its end byte, never past the reply buffer.
class OmniRigReplyReader {
public:
    OmniRigReplyReader(const OmniRigCommand &command, uint8_t *reply);
    // Whether the command's shape asks for a reply at all.
    bool expects() const { return fixed_ || command_.has_end_byte; }
    const OmniRigCommand &command() const { return command_; }
    // Takes the next byte of the reply; true once no more is wanted.
    bool take(uint8_t byte);
    bool done() const { return count_ == wanted_ || ended_; }
    int count() const { return count_; }
    // The reply has its length or its end byte.
    bool complete() const { return fixed_ ? count_ == command_.reply_size : ended_; }

private:
    const OmniRigCommand &command_;
    uint8_t *reply_;
    bool fixed_;
    int wanted_;
    int count_ = 0;
    bool ended_ = false;
};

// Flushes output still pending from an earlier command.
void omnirig_port_flush();
// Writes the bytes when a port exists (a port that failed to open drops them).
void omnirig_port_send(const uint8_t *bytes, int length);
// Waits for the reply the command's shape asks for, on the port's data, up
// to kOmniRigReplyBoundMs. Returns the byte count; `complete` tells whether
// the reply has its length or end byte.
int omnirig_port_read_reply(const OmniRigCommand &command, uint8_t *reply, bool &complete);
// Feeds the reader what the port holds, until it wants no more.
void omnirig_port_take(OmniRigReplyReader &reader);

// OpenOmniRigPort with the given line settings instead of the CAT options'.
int omnirig_port_open(const SerialPortSettings &serial);
// The open port, or nullptr: for the rig-control thread, which owns it.
QSerialPort *omnirig_port_device();
// The COM number of the port last opened or tried.
int omnirig_port_com();
