// The main settings file: every key of "orvex.ini" read with its default into
// the settings records, and written back from them.
#pragma once

#include "core/frequency_range.h"
#include "core/settings.h"
#include "core/settings_keys.h"

#include <QString>
#include <functional>
#include <vector>

// The sample rates the chosen radio streams at, for the keys marked with
// that direction; empty when it takes any rate. The device layer knows them,
// and the settings tell which radio is chosen.
using DeviceRates = std::function<std::vector<double>(const SdrSettings &settings, KeyRates direction)>;
// The frequencies the chosen radio tunes, for the band memories.
using DeviceRange = std::function<FrequencyRange(const SdrSettings &settings)>;

// Fills `settings` and the globals cat_options, digio_options and cw_messages
// from settings_folder() + file_name. A value that is no value of its key's
// kind (text or a cut number where a number goes), one outside what its key
// takes (its range or set in the key table, and for a marked sample rate the
// radio's rates from `device_rates`, when given), or one that together with
// others gives no usable block, is logged and replaced, and `note` names it
// with the value it had (quoted short) and the value used. A key given twice
// in its group is read as its last value and named. A band memory whose
// frequencies fail their check (band_memory_check.h, against `device_range`
// when given) takes its band's default frequencies and is named the same way.
// Returns 0.
// A file that is there but damaged (lines the store cannot read or reads
// wrongly, binary bytes, no settings at all) is copied beside it as
// file_name + ".damaged" and logged, and `note` (when given) tells the
// operator why and which groups and keys fell back to their defaults, ahead
// of any replaced value. A value the program cannot use in a file that reads
// whole is no damage: no copy is kept. The note stays empty for an intact or
// missing file of usable values, and for one that only lacks keys or starts
// with a byte-order mark.
int settings_load(const char *file_name, SdrSettings &settings, QString *note = nullptr,
                  const DeviceRates &device_rates = {}, const DeviceRange &device_range = {});

// Writes every key from the records, beside the other groups and keys the
// file holds; of a damaged file only those on its intact lines (the damaged
// bytes stay in the copy the load kept). The file is replaced only by a
// complete new one (core/file_save.h). Returns 0, whatever the file held
// before, or -1 when it was not saved: the file then stays as it was, and
// the log and `problem` (when given) say why in words for the operator
// ("settings not saved: no space left on device; orvex.ini kept as it
// was"). A file that cannot be read is never written over. A lock file
// another writer left is taken at once when that writer is gone, otherwise
// after at most kSettingsLockWaitMs (with a log line), so the save goes
// ahead.
int settings_save(const char *file_name, const SdrSettings &settings, QString *problem = nullptr);

constexpr int kSettingsLockWaitMs = 2000;

// Splits a list of names separated by commas and newlines into 64-byte
// entries (each cut to 63 bytes); empty runs give no name. Reads at most
// `length` bytes and stops at a NUL. Returns the number of names stored.
int split_names(const char *text, int length, char names[][kNameEntrySize], int max_names);
