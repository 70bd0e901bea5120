// The SDR thread of a radio that delivers nothing, for tests that hand on
// themselves what the thread would: it only waits for its stop. The real
// thread would read from the radio that never streams and, after its give-up
// time, have the window switch the radio off as lost.
#pragma once

#include "core/worker.h"

#include <QThread>

inline void quiet_sdr_body(Worker *self)
{
    self->body_begin(nullptr);
    while (self->body_keep_running())
        QThread::msleep(5);
    self->body_end();
}
