// The rig's CAT port and the reading of one reply from it.
#pragma once

#include "radio/rigfile/omnirig.h"

class QSerialPort;
struct SerialPortSettings;

// The longest a command waits for its reply, counted from its write. Rig
// files carry no timeout of their own, so every command waits this long.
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
    const uint8_t *reply() const { return reply_; }
    // Forgets what was taken: the reply is waited for anew.
    void restart();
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

// Drops what came in before a command (the port's buffer and the line's
// input queue), counted, so none of it is taken for the command's reply.
void omnirig_port_clear_input();
// Writes the bytes when a port exists (a port that failed to open drops
// them). A write that fails for a line that is gone is kept for
// omnirig_port_gone_reason().
void omnirig_port_send(const uint8_t *bytes, int length);
// Waits for the reply the command's shape asks for, on the port's data, up
// to kOmniRigReplyBoundMs. Returns the byte count; `complete` tells whether
// the reply has its length or end byte.
int omnirig_port_read_reply(const OmniRigCommand &command, uint8_t *reply, bool &complete);
// Reads all the port holds: feeds the reader (when there is one) until it
// wants no more, and drops the rest, counted in omnirig_port_dropped(). A
// reply that `unasked` calls no answer is dropped too, and the reader
// restarted on the bytes after it.
void omnirig_port_drain(OmniRigReplyReader *reader, bool (*unasked)(const OmniRigReplyReader &) = nullptr);
// Bytes dropped since the port module began: nobody asked for them.
qint64 omnirig_port_dropped();
// Why the open port is gone (hung up, failed, or a write that found the line
// gone, in that call's own words); empty while it is there. A read of
// nothing on a terminal is no such sign.
QString omnirig_port_gone_reason();

// OpenOmniRigPort with the given line settings instead of the CAT options'.
int omnirig_port_open(const SerialPortSettings &serial);
// The open port, or nullptr: for the rig-control thread, which owns it.
QSerialPort *omnirig_port_device();
// The COM number of the port last opened or tried.
int omnirig_port_com();
