/*
 * A recorded call passes through record(), which runs the hook, appends to the list and then picks
 * the status; the queries scan that list and return copies.
 */
#include "recording_calls.h"

std::vector<std::string> RecordingCalls::names() const
{
    std::vector<std::string> result;
    for (const RecordedCall &c : calls)
        result.push_back(c.name);
    return result;
}

std::vector<RecordedCall> RecordingCalls::of(const std::string &name) const
{
    std::vector<RecordedCall> result;
    for (const RecordedCall &c : calls)
        if (c.name == name)
            result.push_back(c);
    return result;
}

int RecordingCalls::index_of(const std::string &name) const
{
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int RecordingCalls::record(const char *name, std::vector<double> args)
{
    if (on_call)
        on_call(name);
    // A call named in fail is logged as well, so a test can see the attempt.
    calls.push_back({name, std::move(args)});
    return fail.count(name) ? -1 : 0;
}
