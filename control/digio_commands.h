// The CAT command table: one row per served TS-2000 command. The server's
// parser walks it, and so do the tests.
#pragma once

class DigioClass;

constexpr int kDigioCommandSize = 32;  // longest command, its ";" included
constexpr int kDigioReplySize = 60;    // longest reply with its terminating zero

// What a command that is neither the bare read form nor a well-formed set gets.
enum class DigioOther {
    Nothing,    // no reply, no action
    ReadReply,  // the read form's reply
    Unknown,    // "?;"
};

// The bare form "XX;": writes the reply (empty for none) and may act.
using DigioReadFn = void (*)(DigioClass &digio, char *reply, int size);
// The form with a field between the two letters and the ";": a set, which
// writes no reply, or a read of one receiver ("SM0;"). False when the field is
// malformed; then nothing is changed and the reply is "?;".
using DigioSetFn = bool (*)(DigioClass &digio, const char *field, int length, char *reply,
                            int size);

struct DigioCommand {
    const char *name;  // the two letters
    bool exact;        // only the bare form "XX;" is this command
    DigioReadFn read;
    int set_width;     // characters of the field form's field; 0 when it has none
    DigioSetFn set;
    DigioOther other;
};

extern const DigioCommand digio_commands[];
extern const int digio_command_count;

// Handles one command (its ";" included) by the first row that matches and
// writes the reply into `reply` (at least kDigioReplySize bytes, always
// terminated). Returns the reply's length, 0 for no reply.
int digio_handle_command(DigioClass &digio, const char *command, int length, char *reply);

// RadioMode to the TS-2000 mode digit of the MD and IF replies.
int digio_mode_digit(int mode);

// A level in dBm on the TS-2000 meter scale that clients read from "SM0;":
// 0 at S0, 15 at S9 (-73 dBm), 30 at S9+60 dB and above; 0 for no number.
int digio_ts2000_meter(double dbm);

// Collects bytes into commands ending in ";". Over-long input (32 bytes
// without ";") is discarded up to the next ";" without growing any buffer.
class DigioCommandReader {
public:
    // True when `c` completed a command, now in command()/length().
    bool feed(char c);
    // Drops a partial command and ends a discard (after a second of silence).
    void reset();
    const char *command() const { return command_; }
    int length() const { return length_; }
    bool discarding() const { return discarding_; }
    // True once after a run of over-long input began.
    bool take_overflow() { const bool o = overflow_; overflow_ = false; return o; }

private:
    char command_[kDigioCommandSize + 1] = {};
    int length_ = 0;
    bool complete_ = false;
    bool discarding_ = false;
    bool overflow_ = false;
};
