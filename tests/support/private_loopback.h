// A benchmark run by hand binds the simulated radio's fixed loopback address
// and port; another program doing the same at that time (a second benchmark,
// a test outside its own namespace) would take part of its datagrams. Like
// the network tests, it moves into a network namespace of its own, with only
// loopback, where the machine allows it.
#pragma once

#include <string>

// Moves the calling process into a new network namespace (in a user
// namespace of its own, mapping its user to itself) and brings its loopback
// up. Call it first in main, before any thread starts. False, with the
// reason, when the machine does not allow it: the process stays on the
// shared loopback.
bool enter_private_loopback(std::string *why);

// The line a benchmark prints about it: whether another program's datagrams
// could have reached its run.
std::string private_loopback_line(bool entered, const std::string &why);
