// cat_client: sends CAT commands to the CAT server and prints each reply.
#include "tests/peers/cat_client/cat_client.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void usage()
{
    std::puts(
        "usage: cat_client --port PATH [--timeout MS] COMMAND...\n"
        "Sends each COMMAND (for example \"FA;\" or \"MD2;\") to the CAT server on the serial\n"
        "line PATH and prints what comes back within the time-out (default 500 ms).\n"
        "To try the program without a cable, make a pseudo-terminal pair and link one end\n"
        "as the server's port:\n"
        "  socat -d -d pty,raw,echo=0,link=$HOME/AppData/Roaming/Orvex/COM1 \\\n"
        "        pty,raw,echo=0,link=/tmp/cat\n"
        "  cat_client --port /tmp/cat IF; FA00007074000; MD;");
}

}  // namespace

// Exits with 0 after the help text or once the commands have run, 1 when the line cannot be opened
// and 2 when the port or the commands are missing. A command without a reply does not change the
// exit code.
int main(int argc, char **argv)
{
    std::string port;
    int timeout_ms = 500;
    std::vector<std::string> commands;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            usage();
            return 0;
        }
        // An option takes the next argument as its value. As the last argument it has none and
        // falls through to the commands.
        if (!std::strcmp(argv[i], "--port") && i + 1 < argc)
            port = argv[++i];
        else if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc)
            timeout_ms = std::atoi(argv[++i]);
        else
            commands.emplace_back(argv[i]);
    }
    if (port.empty() || commands.empty()) {
        usage();
        return 2;
    }
    CatClient client(port);
    if (!client.valid()) {
        std::fprintf(stderr, "cat_client: cannot open %s\n", port.c_str());
        return 1;
    }
    for (const std::string &command : commands) {
        client.send(command);
        // Waits out the whole time for each command rather than stopping at the first ";", so
        // several replies to one command are all caught. Three commands at the default 500 ms take
        // about 1.5 s.
        const std::string reply = client.read_for(timeout_ms);
        // A command that only sets something may rightly bring nothing back, so silence is printed
        // as a result and not as an error.
        std::printf("%s -> %s\n", command.c_str(), reply.empty() ? "(no reply)" : reply.c_str());
    }
    return 0;
}
