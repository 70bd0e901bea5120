// A value read by one thread while another writes it whole: an atomic with
// relaxed order that still copies like a plain field, so records holding it
// can be reset by assignment.
#pragma once

#include <atomic>

template <typename T>
class Relaxed {
public:
    Relaxed(T value = T{}) : value_(value) {}
    Relaxed(const Relaxed &other) : value_(other.load()) {}
    Relaxed &operator=(const Relaxed &other)
    {
        store(other.load());
        return *this;
    }
    Relaxed &operator=(T value)
    {
        store(value);
        return *this;
    }
    operator T() const { return load(); }
    T load() const { return value_.load(std::memory_order_relaxed); }
    void store(T value) { value_.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> value_;
};
