// Waits for a condition while the Qt event loop runs (queued signals,
// deferred deletions), up to a bound; returns the condition's last value.
#pragma once

#include <QElapsedTimer>
#include <QTest>

#include <functional>

inline bool wait_until(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QTest::qWait(5);
    return condition();
}
