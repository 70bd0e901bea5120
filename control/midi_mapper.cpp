/*
 * Reads a controller's XML map into a fixed table and answers which function a status byte and
 * number are bound to. LoadMapFile empties the table, reads the file with a size limit and walks
 * its elements, gathering texts until a "midino" element completes a binding. Lookups then search
 * the table from the start, so the first of several equal bindings wins. A refused or damaged file
 * leaves its reason in `rejection`, while bindings read before the damage stay in force. The wheel
 * decoding at the end is independent of the table.
 */
#include "control/midi_mapper.h"

#include "core/regular_file.h"
#include "core/settings.h"

#include <QDebug>
#include <QDir>
#include <QXmlStreamReader>
#include <cstring>

namespace {

// The index of a text is the function code stored in an entry, so the order must match the enum
// MidiFunction. With fewer texts than kMidiFunctionCount the rest would be null pointers, which
// the strcmp in LoadMapFile cannot take.
constexpr const char *kFunctionNames[kMidiFunctionCount] = {
    "VfoAStepUp", "VfoAStepDn", "VfoBStepUp",  "VfoBStepDn",    "VfoAControl", "VfoBControl",
    "BandUp",     "BandDown",   "ModeUp",      "ModeDown",      "RitEnable",   "XitEnable",
    "RitStepUp",  "RitStepDn",  "RitControl",  "VolumeControl", "FilterControl",
};

// Lower-case letters also give 0: 'B' is 11, 'b' is 0.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// Bounded copy of an element's Latin-1 text into a fixed field.
void copy_text(char *field, int size, const QString &text)
{
    const QByteArray latin1 = text.toLatin1();
    // One byte is kept for the terminator, so a 12-byte label field holds at most 11 characters
    // and a longer text is cut.
    const int n = std::min<int>(latin1.size(), size - 1);
    std::memcpy(field, latin1.constData(), size_t(n));
    field[n] = '\0';
}

// The texts gathered since the last "key" element.
struct PendingBinding {
    // Empty strings mark elements that have not been seen. The texts stay after a binding is
    // stored, so a second "midino" before the next "key" adds another binding with the same label,
    // function and status.
    char label[kMidiMapTextSize] = "";
    char function[kMidiMapTextSize] = "";
    char status[kMidiMapTextSize] = "";
    char midino[kMidiMapTextSize] = "";
    char encoding[kMidiMapTextSize] = "";
};

// A binding without the element is two's complement, as most controllers send;
// a text naming neither is logged and taken as that too.
uint8_t jog_encoding(const char *file_name, const char *label, const char *text)
{
    if (text[0] == '\0' || std::strcmp(text, "TwosComplement") == 0)
        return MidiJogTwosComplement;
    if (std::strcmp(text, "BinaryOffset") == 0)
        return MidiJogBinaryOffset;
    qDebug("MIDI map %s: binding %s has the unknown encoding \"%s\"; TwosComplement taken",
           file_name, label, text);
    return MidiJogTwosComplement;
}

}  // namespace

uint8_t midi_map_byte(const char *text)
{
    // The length checks keep short texts from being read past their end. The first two characters
    // are skipped unchecked: "0xB0" gives 11 << 4 | 0 = 176, "0x9" gives 0x90, and "90" without
    // the prefix gives 0.
    const size_t n = std::strlen(text);
    const int high = n > 2 ? hex_digit(text[2]) : 0;
    const int low = n > 3 ? hex_digit(text[3]) : 0;
    return uint8_t(high << 4 | low);
}

MidiMapper::MidiMapper(QObject *parent) : QObject(parent)
{
    for (int i = 0; i < kMidiFunctionCount; ++i)
        function_names[i] = kFunctionNames[i];
    // The arrays have no initial values, so this makes a mapper without a loaded file a valid
    // empty map.
    clear();
}

void MidiMapper::clear()
{
    entry_count = 0;
    std::memset(entries, 0, sizeof(entries));
    author[0] = '\0';
    name[0] = '\0';
    rejection.clear();
}

void MidiMapper::LoadMapFile(const char *file_name)
{
    // Clearing first means that a failed load leaves an empty map, not the bindings of the
    // previous file.
    clear();
    const QString path = settings_folder() + QString::fromUtf8(file_name);
    qDebug("Parsing Midi MapFile %s", qPrintable(path));
    const QString shown = QDir::toNativeSeparators(path);
    // Read with a bound, and only from a plain file opened without blocking,
    // so neither a huge file nor a FIFO or device under its name holds up the
    // start or fills the memory.
    const RegularFileRead read = read_regular_file(path, kMidiMapMaxBytes);
    if (!read.problem.isEmpty() && !read.too_large)
        qDebug("Could not open file: %s", file_name);
    if (!read.exists) {
        // The program ships no map: the operator brings the controller's
        // own, so a missing one is no news; one that is there is.
        qDebug("MIDI map %s does not exist (MidiMapFile in orvex.ini names it); MIDI runs without a map, so the "
               "controller's buttons and wheels do nothing",
               qPrintable(shown));
        return;
    }
    // The size is tested before the general problem text, so an oversized file gets the message
    // that names the limit, 1048576 / 1024 = 1024 kB.
    if (read.too_large)
        rejection = QStringLiteral("MIDI map %1 refused: larger than %2 kB, more than a controller's map takes; "
                                   "the controller does nothing")
                        .arg(shown)
                        .arg(kMidiMapMaxBytes / 1024);
    else if (!read.problem.isEmpty())
        rejection = QStringLiteral("MIDI map %1 refused: it %2; the controller does nothing").arg(shown, read.problem);
    if (!rejection.isEmpty()) {
        qDebug("%s", qPrintable(rejection));
        return;
    }
    const QByteArray &content = read.data;

    // The reader's own limit on entity expansion stops an entity bomb as an
    // error.
    QXmlStreamReader xml(content);
    PendingBinding pending;
    bool overflow_logged = false;
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView element = xml.name();
        // Stays null for "key", whose text is read below but not stored.
        char *target = nullptr;
        if (element == u"name")
            target = name;
        else if (element == u"author")
            target = author;
        else if (element == u"label")
            target = pending.label;
        else if (element == u"function")
            target = pending.function;
        else if (element == u"status")
            target = pending.status;
        else if (element == u"midino")
            target = pending.midino;
        else if (element == u"encoding")
            target = pending.encoding;
        else if (element == u"key")
            pending = PendingBinding{};
        else
            continue;  // "group" and any other element: its children are read as usual

        // By default readElementText raises an error if it meets a child element. The elements
        // named above, "key" included, must therefore hold plain text only, and "key" has to be a
        // leaf that opens the binding, not a wrapper around it.
        const QString text = xml.readElementText();
        if (xml.hasError())
            break;
        if (target)
            copy_text(target, kMidiMapTextSize, text);
        // "midino" closes a binding, so function, status, label and encoding must stand before it
        // in the file. Without a function text nothing is stored and no entry is used up.
        if (element != u"midino" || pending.function[0] == '\0')
            continue;

        // Parsing goes on past the limit, so a later name or author is still read and later damage
        // is still reported.
        if (entry_count == kMidiMapMaxEntries) {
            if (!overflow_logged)
                qDebug("MIDI map %s: more than %d bindings, the rest ignored", file_name,
                       kMidiMapMaxEntries);
            overflow_logged = true;
            continue;
        }
        MidiMapEntry &entry = entries[entry_count];
        entry.status = midi_map_byte(pending.status);
        entry.midino = midi_map_byte(pending.midino);
        copy_text(entry.label, kMidiLabelSize, QString::fromLatin1(pending.label));
        entry.encoding = jog_encoding(file_name, pending.label, pending.encoding);
        // An unknown function text still takes an entry, with code -1. As the first match it hides
        // a later binding for the same status and number.
        entry.function = MidiFunctionNone;
        for (int i = 0; i < kMidiFunctionCount; ++i) {
            if (std::strcmp(pending.function, function_names[i]) == 0) {
                entry.function = i;
                break;
            }
        }
        qDebug("Status: %02x Control: %02x Label: %-12s Func: %-16s FuncCode: %d", entry.status,
               entry.midino, pending.label, pending.function, entry.function);
        // Counted only once the entry is filled.
        ++entry_count;
    }
    if (xml.hasError()) {
        qDebug("Parse Error: %s at line %lld", qPrintable(xml.errorString()), xml.lineNumber());
        // Entries stored before the error are kept, so a rejection text does not mean that the map
        // is empty.
        const QString kept = entry_count == 0
                                 ? QStringLiteral("the controller does nothing")
                                 : QStringLiteral("only the %1 bindings before it act").arg(entry_count);
        rejection = QStringLiteral("MIDI map %1 is damaged at line %2 (%3): %4")
                        .arg(shown)
                        .arg(xml.lineNumber())
                        .arg(xml.errorString(), kept);
    }
}

const MidiMapEntry *MidiMapper::GetEntry(int status, int number) const
{
    // Only the low byte of each argument counts: a status of 0x1B0 matches an entry for 0xB0. The
    // returned pointer leads into the member array, whose contents the next LoadMapFile
    // overwrites.
    const uint8_t s = uint8_t(status & 0xFF), n = uint8_t(number & 0xFF);
    for (int i = 0; i < entry_count; ++i) {
        if (entries[i].status == s && entries[i].midino == n)
            return &entries[i];
    }
    return nullptr;
}

// Returns -1 both for an unbound control and for a binding whose function text was unknown;
// GetEntry tells the two apart.
int MidiMapper::GetFunctionCode(int status, int number) const
{
    const MidiMapEntry *entry = GetEntry(status, number);
    return entry ? entry->function : MidiFunctionNone;
}

int midi_jog_ticks(uint8_t value, int encoding)
{
    // Bit 7 is dropped, leaving 0 to 127. In binary offset 70 gives 70 - 64 = 6 steps up and 0
    // gives -64. Any other encoding value is read as two's complement, where 125 gives 125 - 128 =
    // -3 and 63 is the largest turn up.
    const int v = value & 0x7F;
    if (encoding == MidiJogBinaryOffset)
        return v - 64;
    // Two's complement of seven bits; 64 would be a turn of -64 or +64 alike.
    if (v == 0 || v == 64)
        return 0;
    return v < 64 ? v : v - 128;
}
