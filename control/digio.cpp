#include "control/digio.h"

#include "core/worker.h"

DigioClass *digio_instance = nullptr;
std::atomic<int> digio_trace{0};

namespace {

// The body the worker of kind WORKER_DIGIO runs: the server on the one
// server object, which lives as long as the program.
void digio_worker_body(Worker *self)
{
    digio_thread(digio_instance, self);
}

}  // namespace

DigioClass::DigioClass() : QFrame(nullptr)
{
    worker_set_body(WORKER_DIGIO, digio_worker_body);
}

DigioClass::~DigioClass() = default;
