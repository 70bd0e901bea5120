// One fuzz input for each parser of outside input in the control folder: the
// CAT command stream and the MIDI map file. Each returns false when an
// invariant broke; the random-input tests and the libFuzzer targets share them.
#pragma once

#include <cstddef>
#include <cstdint>

class DigioClass;

// Bytes as they come off the CAT line: cut into commands and answered. Every
// reply must be empty or one whole reply ending in ";" inside its buffer.
bool digio_fuzz_one(DigioClass &digio, const uint8_t *data, size_t size);

// Bytes as a MIDI map file in the settings folder, loaded: the map must stay
// inside its table with every text terminated inside its field.
bool midi_map_fuzz_one(const uint8_t *data, size_t size);
