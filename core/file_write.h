// The one way a file the program keeps is written: the old file is replaced
// only by a complete new one. Free of Qt, so that the DSP engine, which
// keeps its FFT plans, writes through it too; the program's own callers use
// save_file() (core/file_save.h).
#pragma once

#include <string>
#include <string_view>

// Puts `bytes` in place as the whole of `path`: written to a temporary file
// beside it, every write checked, synced to disk, then renamed over the old
// file (through a link, the file it names). On any failure the old file
// stays as it was and the temporary file is removed. Nor is anything but a
// plain file the program can read written over: a folder, a FIFO or a device
// is no file of the program's, and a file it cannot read may hold what the
// operator wants back. Empty when saved, otherwise why not in the system's
// words, starting in lower case ("no space left on device").
std::string write_file_whole(const std::string &path, std::string_view bytes);
