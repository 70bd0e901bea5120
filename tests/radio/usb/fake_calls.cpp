/*
 * Keeps the ordered list of calls and the scripted statuses under one lock, so driver threads can
 * record while a test reads; readers get copies.
 */
#include "fake_calls.h"

int FakeCalls::record(const std::string &name, const std::string &args)
{
    std::lock_guard hold(lock_);
    // Recorded even when scripted to fail. The status is not used up: it applies to each later
    // call of that name until a reset.
    calls_.emplace_back(name, args);
    const auto scripted = statuses_.find(name);
    return scripted == statuses_.end() ? 0 : scripted->second;
}

void FakeCalls::fail(const std::string &name, int status)
{
    std::lock_guard hold(lock_);
    statuses_[name] = status;
}

void FakeCalls::reset()
{
    std::lock_guard hold(lock_);
    calls_.clear();
    statuses_.clear();
}

std::vector<std::string> FakeCalls::calls() const
{
    std::lock_guard hold(lock_);
    std::vector<std::string> names;
    for (const auto &[name, args] : calls_)
        names.push_back(args.empty() ? name : name + " " + args);
    return names;
}

std::vector<std::string> FakeCalls::args_of(const std::string &name) const
{
    std::lock_guard hold(lock_);
    std::vector<std::string> found;
    for (const auto &[called, args] : calls_)
        if (called == name)
            found.push_back(args);
    return found;
}

bool FakeCalls::called(const std::string &name) const
{
    // Takes no lock itself: args_of locks, and std::mutex cannot be locked twice by one thread.
    return !args_of(name).empty();
}
