// Counts the heap allocations the calling thread makes while a piece of code
// runs. Linking allocation_counter.cpp replaces the global operator new, so
// only a test executable of its own may use it.
#pragma once

#include <functional>

long allocations_during(const std::function<void()> &work);
