// One rig-file text through the parser and one reply through the decoder,
// with the bounds the engine promises checked. Shared by the mutation test
// and the libFuzzer target.
#pragma once

#include "tests/support/fuzz_support.h"

#include <QByteArray>

// Writes `ini` to a new file of `files`, parses every section in it, decodes
// `reply` with each parsed command and writes a frequency into it. Returns false when a
// parsed length or offset lies outside its buffer.
bool rigfile_fuzz_one(const QByteArray &ini, const QByteArray &reply, FuzzInputFiles &files);
