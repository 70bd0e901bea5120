// What the SDR thread makes of the keyer queue, read back into text: each
// code becomes tone or silence for the length its getter gives when the
// element starts, and the runs are decoded with the gaps the keyer makes.
#pragma once

#include "cw/keyer.h"

#include <string>
#include <vector>

struct KeyedRun {
    bool tone;
    long samples;
};

// Empties the queue into runs of tone and silence.
std::vector<KeyedRun> key_queue(KeyerClass &keyer);

// An element gap inside a character, element and character gap between
// characters, and between words a word gap inside two character gaps. A
// character without International Morse code reads as "#".
std::string decode(const std::vector<KeyedRun> &runs, const KeyerClass &keyer);

// The character of a Morse symbol written as "." and "-"; "#" for none.
char morse_char(const std::string &symbol);

// key_queue then decode.
std::string keyed_text(KeyerClass &keyer);
