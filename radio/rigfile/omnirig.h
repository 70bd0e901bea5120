// The rig-description CAT engine: drives a transceiver's CAT port from a rig
// file in the OmniRig format (INIT, STATUS and one section per settable
// parameter). One rig per process. These calls run on the caller's thread;
// the mcHF works them on the rig-control thread (omnirig_worker.h), which
// then owns the port.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class QSettings;
struct SerialOpenFailure;

constexpr int kOmniRigFieldSize = 64;   // command, validate, mask and bits bytes
constexpr int kOmniRigReplySize = 64;   // a reply buffer
constexpr int kOmniRigTextSize = 64;    // a decoded text, 63 characters and NUL
constexpr int kOmniRigMaxValues = 30;
constexpr int kOmniRigMaxFlags = 30;
constexpr int kOmniRigInitCount = 10;
constexpr int kOmniRigStatusCount = 30;
constexpr int kOmniRigParamCount = 30;
constexpr int kOmniRigValueTextCount = 5;  // pmFreq .. pmRitOffset keep their texts

enum OmniRigParam {
    pmFreq, pmFreqA, pmFreqB, pmPitch, pmRitOffset, pmRit0, pmVfoAA, pmVfoAB,
    pmVfoBA, pmvfoBB, pmVfoA, pmVfoB, pmVfoEqual, pmVfoSwap, pmSplitOn, pmSplitOff,
    pmRitOn, pmRitOff, pmXitOn, pmXitOff, pmRx, pmTx, pmCW_U, pmCW_L, pmSSB_U,
    pmSSB_L, pmDIG_U, pmDIG_L, pmAM, pmFM,
};

enum OmniRigFormat {
    vfNone, vfText, vfBinL, vfBinB, vfBcdLU, vfBcdLS, vfBcdBU, vfBcdBS, vfYaesu,
    vfDPIcom, vfTextUD,
};

// Section and parameter names by OmniRigParam, format names by OmniRigFormat.
extern const char *const omnirig_param_names[kOmniRigParamCount];
extern const char *const omnirig_format_names[11];

struct OmniRigValue {
    int start;   // byte offset into the reply or the command
    int length;  // bytes
    int format;  // OmniRigFormat
    float mult;  // stored, not applied
    float add;   // stored, not applied
    int param;   // OmniRigParam
};

struct OmniRigFlag {
    int mask_length;
    uint8_t mask[kOmniRigFieldSize];
    int bits_length;
    uint8_t bits[kOmniRigFieldSize];
    int param;
};

struct OmniRigCommand {
    int is_binary;
    int command_length;  // 0: the section has no command
    uint8_t command[kOmniRigFieldSize];
    int reply_size;      // 0 or less: no fixed-length reply
    int has_end_byte;
    uint8_t end_byte;
    int validate_length; // 0: no validation
    uint8_t validate[kOmniRigFieldSize];
    OmniRigValue value_fields[kOmniRigMaxValues];
    OmniRigFlag flag_fields[kOmniRigMaxFlags];
};

// Module state.
extern OmniRigCommand omnirig_init_commands[kOmniRigInitCount];
extern OmniRigCommand omnirig_status_commands[kOmniRigStatusCount];
extern OmniRigCommand omnirig_set_commands[kOmniRigParamCount];
extern int omnirig_debug;
extern char omnirig_value_texts[kOmniRigValueTextCount][kOmniRigTextSize];
extern bool omnirig_flag_states[kOmniRigParamCount];

// A serial settings' baud-rate index to the rate the port opens at.
int serial_baud_rates(int index);

// The folder the rig files are read from: "OmniRigFiles" beside the program.
QString omnirig_files_folder();

// Loads the three command tables from a rig file in omnirig_files_folder().
// A name that is not a bare file name is refused (logged, tables left empty).
int LoadOmniRigFile(const QString &file_name, int debug);
// Parses the section `settings` is positioned in. A section whose texts do
// not fit the command's buffers is logged and left empty (returns -1).
int LoadOmniRigParams(QSettings &settings, OmniRigCommand &command, const QString &section);

int OpenOmniRigPort();
int CloseOmniRigPort();
// Why the port of the last OpenOmniRigPort did not open; no failure once it
// opened or was closed. Read from any thread.
SerialOpenFailure omnirig_port_failure();
int RunOmniRigInit();
int RunOmniRigStatus();
// Frequency in the units the rig file's pmFreq value counts (10 Hz for the mcHF).
int SetOmniRigFrequency(int frequency);
// Sends a command and handles its reply in `reply` (kOmniRigReplySize bytes).
int IssueOmniRigCommand(const OmniRigCommand &command, uint8_t *reply);
// The two halves of a command, for a caller that waits for the reply on its
// own: the send (reply buffer cleared, traced, written), and the end once
// the reply came or its wait is over (traced, decoded when complete, and
// whether the rig answered told to the report).
void omnirig_command_send(const OmniRigCommand &command, uint8_t *reply);
void omnirig_command_end(const OmniRigCommand &command, const uint8_t *reply, int count, bool complete);
// What RunOmniRigInit and RunOmniRigStatus issue, in order: from the first
// entry to the first gap after it; a skipped section is no gap.
std::vector<const OmniRigCommand *> omnirig_init_walk();
std::vector<const OmniRigCommand *> omnirig_status_walk();
// Empties omnirig_value_texts and omnirig_flag_states, as INIT does first.
void omnirig_clear_results();

// Reverses the order of the two-character pairs of a digit text in place.
void SwapBytePairs(QByteArray &text);
