// The CAT command table: one row per served TS-2000 command. The server's
// parser walks it, and so do the tests.
#pragma once

class DigioClass;

constexpr int kDigioCommandSize = 32;  // longest command, its ";" included
constexpr int kDigioReplySize = 60;    // longest reply with its terminating zero

// The bare form "XX;": writes the reply (empty for none) and may act.
using DigioReadFn = void (*)(DigioClass &digio, char *reply, int size);
// The form with a field between the two letters and the ";": a set, which
// writes no reply, or a read of one receiver ("SM0;"). False when the field is
// malformed; then nothing is changed and the reply is "?;", as it is for a
// field of any other width and for a row without the form.
using DigioSetFn = bool (*)(DigioClass &digio, const char *field, int length, char *reply,
                            int size);

struct DigioCommand {
    const char *name;  // the two letters
    DigioReadFn read;
    int set_width;     // characters of the field form's field; 0 when it has none
    DigioSetFn set;
};

extern const DigioCommand digio_commands[];
extern const int digio_command_count;

// Handles one command (its ";" included) by the first row that matches and
// writes the reply into `reply` (at least kDigioReplySize bytes, always
// terminated). Returns the reply's length, 0 for no reply.
int digio_handle_command(DigioClass &digio, const char *command, int length, char *reply);

// RadioMode to the TS-2000 mode digit of the MD and IF replies.
int digio_mode_digit(int mode);
// A TS-2000 mode digit of the MD set to a RadioMode; -1 for none. "3" is CW
// on the side the band usually takes: CWH below 10 MHz on VFO A, CWL above.
int digio_digit_mode(int digit, double vfo_a_hz);

// A level in dBm on the TS-2000 meter scale that clients read from "SM0;":
// 0 at S0, 15 at S9 (-73 dBm), 30 at S9+60 dB and above; 0 for no number.
int digio_ts2000_meter(double dbm);

// Collects bytes into commands ending in ";". Over-long input (32 bytes
// without ";") is discarded up to the next ";" without growing any buffer;
// that ";" ends it as a command no row serves.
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
    // True once after a ";" ended a run of over-long input: it gets "?;".
    bool take_overlong_end() { const bool e = overlong_end_; overlong_end_ = false; return e; }

private:
    char command_[kDigioCommandSize + 1] = {};
    int length_ = 0;
    bool complete_ = false;
    bool discarding_ = false;
    bool overflow_ = false;
    bool overlong_end_ = false;
};
