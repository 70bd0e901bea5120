// The controller map: up to 100 bindings of a MIDI status byte and a note or
// controller number to a control function, read from an XML file in the
// settings folder. The program reads map files and never writes them.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

// The control functions, in the order of their texts in the map file; -1 none.
enum MidiFunction {
    MidiFunctionNone = -1,
    VfoAStepUp = 0, VfoAStepDn, VfoBStepUp, VfoBStepDn, VfoAControl, VfoBControl,
    BandUp, BandDown, ModeUp, ModeDown, RitEnable, XitEnable, RitStepUp, RitStepDn,
    RitControl, VolumeControl, FilterControl,
};

constexpr int kMidiFunctionCount = 17;
constexpr int kMidiMapMaxEntries = 100;
constexpr int kMidiMapTextSize = 64;   // name, author and the texts of a binding
constexpr int kMidiLabelSize = 12;
// A controller's map of 100 bindings takes a few tens of kB; a file beyond
// this is no map and is refused before it is parsed.
constexpr qint64 kMidiMapMaxBytes = 1 << 20;

// How a wheel writes its relative turn into the value byte of a control
// change, as the binding's optional "encoding" element names it:
// "TwosComplement" (the default: 1 one step up, 127 one step down) or
// "BinaryOffset" (65 one step up, 63 one step down, 64 no turn). Like the
// status, it is read before the binding's "midino".
enum MidiJogEncoding : uint8_t {
    MidiJogTwosComplement = 0,
    MidiJogBinaryOffset = 1,
};

struct MidiMapEntry {
    char label[kMidiLabelSize];
    int function;
    uint8_t status;
    uint8_t midino;
    uint8_t encoding;  // a MidiJogEncoding
};

class MidiMapper : public QObject {
    Q_OBJECT
public:
    explicit MidiMapper(QObject *parent = nullptr);

    // Replaces the map with the one in settings_folder() + file_name.
    void LoadMapFile(const char *file_name);
    // Why the last load refused the file or stopped short of its end, for
    // the operator; empty when the map loaded whole or there is no file.
    QString rejection;
    // The function of the first binding for this status byte and number; -1 when none.
    int GetFunctionCode(int status, int number) const;
    // That first binding itself; null when none.
    const MidiMapEntry *GetEntry(int status, int number) const;

    int entry_count = 0;
    MidiMapEntry entries[kMidiMapMaxEntries];
    char author[kMidiMapTextSize];
    char name[kMidiMapTextSize];
    const char *function_names[kMidiFunctionCount];

private:
    void clear();
};

// "0x" and two upper-case hex digits; a position without such a digit counts 0.
uint8_t midi_map_byte(const char *text);

// The wheel's turn in a control change's value byte: steps up (positive) or
// down (negative), 0 for no turn.
int midi_jog_ticks(uint8_t value, int encoding);
