/*
 * Replaces the global operator new with a counting one over malloc; flag and count are per thread,
 * so other threads' allocations stay out.
 */
#include "tests/wdsp/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

void *operator new(std::size_t size)
{
    if (counting)
        ++allocations;
    // malloc(0) may return null, which would look like exhausted memory.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

long allocations_during(const std::function<void()> &work)
{
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations;
}
