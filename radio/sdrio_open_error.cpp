// Why the last open failed: set by a driver on the open's thread, read by the
// window's. A file of its own, so drivers linked without the device layer
// (with a fake of their vendor library) can still name their reason.
#include "radio/sdrio.h"
#include "radio/sdrio_device.h"

#include <mutex>

namespace {

std::mutex open_error_mutex;
std::string open_error;

}  // namespace

void sdrio_set_open_error(const std::string &why)
{
    std::lock_guard lock(open_error_mutex);
    open_error = why;
}

std::string sdrio_open_error()
{
    std::lock_guard lock(open_error_mutex);
    return open_error;
}
