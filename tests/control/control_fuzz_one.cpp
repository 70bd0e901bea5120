/*
 * Runs one raw input through a parser and checks only the state it leaves, so rejected input still
 * passes. Command input starts a new reader but acts on the caller's DigioClass; map input goes
 * through a file into a new MidiMapper.
 */
#include "tests/control/control_fuzz_one.h"

#include "control/digio_commands.h"
#include "control/midi_mapper.h"
#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <cstring>

bool digio_fuzz_one(DigioClass &digio, const uint8_t *data, size_t size)
{
    DigioCommandReader reader;
    constexpr char kGuard = 0x55;
    char reply[kDigioReplySize + 1];
    for (size_t i = 0; i < size; ++i) {
        if (!reader.feed(char(data[i])))
            continue;
        std::memset(reply, kGuard, sizeof(reply));
        const int n = digio_handle_command(digio, reader.command(), reader.length(), reply);
        // The extra last byte lies past the size a reply may use, so a changed guard reveals an
        // overrun by one.
        if (n < 0 || n >= kDigioReplySize || reply[kDigioReplySize] != kGuard)
            return false;
        if (int(std::strlen(reply)) != n || (n > 0 && reply[n - 1] != ';'))
            return false;
    }
    return reader.length() <= kDigioCommandSize;
}

bool midi_map_fuzz_one(const uint8_t *data, size_t size)
{
    QDir().mkpath(settings_folder());
    QFile file(settings_folder() + "fuzz.midi.xml");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    // Closing flushes buffered bytes, so the load below reads the whole input.
    file.close();

    MidiMapper map;
    map.LoadMapFile("fuzz.midi.xml");
    if (map.entry_count < 0 || map.entry_count > kMidiMapMaxEntries)
        return false;
    // strnlen returns its limit when it finds no terminator.
    if (strnlen(map.name, kMidiMapTextSize) == kMidiMapTextSize ||
        strnlen(map.author, kMidiMapTextSize) == kMidiMapTextSize)
        return false;
    for (int i = 0; i < map.entry_count; ++i) {
        const MidiMapEntry &e = map.entries[i];
        if (strnlen(e.label, kMidiLabelSize) == kMidiLabelSize || e.function < -1 ||
            e.function >= kMidiFunctionCount || e.encoding > MidiJogBinaryOffset)
            return false;
    }
    return true;
}
