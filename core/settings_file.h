// The main settings file: every key of "orvex.ini" read with its default into
// the settings records, and written back from them.
#pragma once

#include "core/settings.h"

// Fills `settings` and the globals cat_options, digio_options and cw_messages
// from settings_folder() + file_name. Values later used as indexes, divisors
// or sizes are checked; an unusable one is logged and replaced. Returns 0.
int settings_load(const char *file_name, SdrSettings &settings);

// Writes every key from the records. Returns 0; a file that cannot be written
// is logged with the store's status.
int settings_save(const char *file_name, const SdrSettings &settings);

// Splits a list of names separated by commas and newlines into 64-byte
// entries (each cut to 63 bytes); empty runs give no name. Reads at most
// `length` bytes and stops at a NUL. Returns the number of names stored.
int split_names(const char *text, int length, char names[][kNameEntrySize], int max_names);
