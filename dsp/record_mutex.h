// The lock of a settings record: values assigned to the record leave the
// lock as it is, so a record can be reset to its defaults and keep its lock.
#pragma once

#include <mutex>

class RecordMutex : public std::mutex {
public:
    RecordMutex() = default;
    RecordMutex(const RecordMutex &) {}
    RecordMutex &operator=(const RecordMutex &) { return *this; }
};
