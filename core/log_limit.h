// Lets a log line through at most once per interval, so a fault that repeats
// for every block or datagram is reported without flooding the log.
#pragma once

#include <QElapsedTimer>

class LogLimit {
public:
    explicit LogLimit(qint64 interval_ms = 1000) : interval_ms_(interval_ms) {}
    // True when the line may be written now; counts the ones held back.
    bool allow()
    {
        if (timer_.isValid() && timer_.elapsed() < interval_ms_) {
            ++held_back_;
            return false;
        }
        timer_.start();
        return true;
    }
    // The lines held back since the last one let through; resets the count.
    int take_held_back()
    {
        const int n = held_back_;
        held_back_ = 0;
        return n;
    }

private:
    qint64 interval_ms_;
    QElapsedTimer timer_;
    int held_back_ = 0;
};
