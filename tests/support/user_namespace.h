// A namespace of the test program's own (its network, its mounts), entered
// inside a user namespace that maps its user to itself, so that the files it
// makes stay its own. Call before any thread starts.
#pragma once

#include <string>

// Unshares CLONE_NEWUSER with `namespaces` (CLONE_NEWNET, CLONE_NEWNS, ...)
// and maps the user. Empty when done, otherwise why not.
std::string enter_user_namespace(int namespaces);
