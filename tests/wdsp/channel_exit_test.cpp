// A channel still open when the program's static state is destroyed: the
// radio's closer thread may close it only then, so the channel table must
// still hold it. The check runs from an exit handler registered before the
// table exists, which therefore runs after the table's destructor would have.
#include "wdsp/channel.h"
#include "wdsp/wdsp.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kChannel = 3;

void close_late()
{
    wdsp::ChannelSlot *slot = wdsp::channel_slot(kChannel);
    if (!slot || !slot->open) {
        std::fprintf(stderr, "the channel was freed by the table's destructor before its close\n");
        std::_Exit(1);
    }
    CloseChannel(kChannel);
    if (slot->open) {
        std::fprintf(stderr, "the late close left the channel open\n");
        std::_Exit(1);
    }
}

}  // namespace

int main()
{
    std::atexit(close_late);
    OpenChannel(kChannel, 1024, 1024, 48000, 48000, 48000, 1, 0, 0.01, 0.025, 0.0, 0.01, 0);
    return 0;
}
