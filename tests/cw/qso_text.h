// Random QSO-like text for the decoder's tests and its timed tool: calls,
// reports, names, figures and the marks "/ = , . ?", different for every
// seed, so no figure depends on one text.
#pragma once

#include <string>

// `length` characters (single spaces, the last word may be cut; a space at
// the cut is dropped), from `seed`.
std::string qso_text(unsigned seed, size_t length);
