// hermes_sim: a simulated Hermes-class radio on loopback, for trying the
// program and its tests without hardware.
#include "tests/peers/hermes_sim/hermes_sim.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace {

// The signal handlers write only this flag. A volatile sig_atomic_t is the kind of object a
// handler may set, and volatile makes the waiting loop in main read it again on each turn.
std::sig_atomic_t volatile interrupted = 0;

// Goes to stdout, as the answer to --help, while errors go to stderr. The defaults are typed into
// the text, so a changed default has to be changed here by hand too.
void usage()
{
    std::puts(
        "Usage: hermes_sim [options]\n"
        "A simulated Hermes-class radio (protocol 1, UDP port 1024) on a loopback address.\n"
        "It answers discovery, START and STOP, streams two receivers at the rate the host\n"
        "sets (48000, 96000, 192000 or 384000 S/s), each pair Q first, and prints what it\n"
        "received at the end. As a real radio it sends zeros until the host assigned its\n"
        "ADCs and stops streaming when no host frame came for 2 s (the watchdog).\n"
        "\n"
        "  --address A       loopback address to bind (default 127.0.0.2; 127.x.x.x only)\n"
        "  --port P          UDP port (default 1024)\n"
        "  --signal S        tone (default), count (a counting pattern for integrity checks)\n"
        "                    or loud: at the offset an FM broadcast carrier (75 kHz deviation,\n"
        "                    -10 dBFS) and 20 kHz above it a carrier at -4 dBFS, peaking at 0.9\n"
        "                    of full scale together, on the noise floor (--amplitude unused)\n"
        "  --offset HZ       tone offset of receiver 1 (default 1000)\n"
        "  --offset2 HZ      tone offset of receiver 2 (default -2500)\n"
        "  --amplitude A     tone amplitude with no attenuation, full scale 1.0\n"
        "                    (default 0.000224: -73 dBFS)\n"
        "  --noise DB        noise floor in dBFS per Hz (default -149; none: no noise)\n"
        "  --speed X         stream X times faster than real time (default 1)\n"
        "  --board N         board type in the discovery reply (default 1)\n"
        "  --ain5 N          AIN5 reading sent as status (default 1000, 29.59 C)\n"
        "  --mac N           last byte of the MAC address 02-00-00-00-00-NN (default 1)\n"
        "  --busy yes        answer discovery as busy (streaming to another host) even while idle\n"
        "  --fault F         none, silence, short, long, badsync, seqjump or gap\n"
        "  --fault-every N   inject the fault every N frames (default 50)\n"
        "  --seconds S       run for S seconds (default: until Ctrl-C)\n"
        "  --help            this text");
}

// Looks the name up in a fixed table. For an unknown name it returns false and leaves *fault as it
// was; main's chain of options then falls through to its last branch, so "--fault foo" ends as a
// bad option with status 2.
bool parse_fault(const std::string &text, hermes_sim::Fault *fault)
{
    static const std::map<std::string, hermes_sim::Fault> faults = {
        {"none", hermes_sim::Fault::None},   {"silence", hermes_sim::Fault::Silence},
        {"short", hermes_sim::Fault::Short}, {"long", hermes_sim::Fault::Long},
        {"badsync", hermes_sim::Fault::BadSync}, {"seqjump", hermes_sim::Fault::SequenceJump},
        {"gap", hermes_sim::Fault::Gap},
    };
    const auto it = faults.find(text);
    if (it == faults.end())
        return false;
    *fault = it->second;
    return true;
}

}  // namespace

// Returns 0 after a run or --help, 1 when the radio cannot start and 2 for a bad command line.
int main(int argc, char **argv)
{
    hermes_sim::Options options;
    hermes_sim::Fault fault = hermes_sim::Fault::None;
    int fault_every = 50;
    // Zero or less means no time limit: the run then ends only by a signal.
    double seconds = 0.0;
    // Apart from --help, options come in pairs of name and value, so a turn of the loop uses up
    // two arguments.
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        }
        // Tested before the name is looked at, so an unknown option in last place is also reported
        // as lacking a value.
        if (k + 1 >= argc) {
            std::fprintf(stderr, "hermes_sim: %s needs a value (see --help)\n", arg.c_str());
            return 2;
        }
        const std::string value = argv[++k];
        // The --signal and --fault branches test the value as well, so one they do not know falls
        // through to the error at the end. Some values are adapted on the way: --noise none
        // becomes minus infinity dBFS, --speed 0 is raised to 0.01, and --busy with anything but
        // yes gives the idle reply type 0x02.
        if (arg == "--address")
            options.address = value;
        else if (arg == "--port")
            options.port = uint16_t(std::atoi(value.c_str()));
        else if (arg == "--signal" && (value == "tone" || value == "count" || value == "loud"))
            options.signal = value == "tone"    ? hermes_sim::Signal::Tone
                             : value == "count" ? hermes_sim::Signal::Count
                                                : hermes_sim::Signal::Loud;
        else if (arg == "--offset")
            options.tone_offset_hz[0] = std::atof(value.c_str());
        else if (arg == "--offset2")
            options.tone_offset_hz[1] = std::atof(value.c_str());
        else if (arg == "--amplitude")
            options.amplitude = std::atof(value.c_str());
        else if (arg == "--noise")
            options.noise_dbfs_per_hz = value == "none" ? -INFINITY : std::atof(value.c_str());
        else if (arg == "--speed")
            options.speed = std::max(0.01, std::atof(value.c_str()));
        else if (arg == "--board")
            options.board_type = uint8_t(std::atoi(value.c_str()));
        else if (arg == "--mac")
            options.mac_last = uint8_t(std::atoi(value.c_str()));
        else if (arg == "--busy")
            options.reply_type = value == "yes" ? 0x03 : 0x02;
        else if (arg == "--ain5")
            options.ain5 = uint16_t(std::atoi(value.c_str()));
        else if (arg == "--fault" && parse_fault(value, &fault))
            continue;
        else if (arg == "--fault-every")
            fault_every = std::atoi(value.c_str());
        else if (arg == "--seconds")
            seconds = std::atof(value.c_str());
        else {
            // Reached by an unknown name or by a refused value, so both are printed.
            std::fprintf(stderr, "hermes_sim: bad option %s %s (see --help)\n", arg.c_str(), value.c_str());
            return 2;
        }
    }

    hermes_sim::Radio radio(options);
    std::string error;
    if (!radio.start(&error)) {
        std::fprintf(stderr, "hermes_sim: %s\n", error.c_str());
        return 1;
    }
    radio.set_fault(fault, fault_every);
    // Handled rather than left to the default action, which would end the process before the radio
    // is stopped and the counts are printed. A lambda without captures converts to the plain
    // function pointer that signal takes.
    std::signal(SIGINT, [](int) { interrupted = 1; });
    std::signal(SIGTERM, [](int) { interrupted = 1; });
    std::printf("hermes_sim: listening on %s:%u\n", options.address.c_str(), unsigned(options.port));
    // Output to a file or pipe is held in a buffer; without the flush a reader would not see this
    // line until the program ends.
    std::fflush(stdout);
    const auto begin = std::chrono::steady_clock::now();
    // The flag and the time are looked at about every 50 ms, so --seconds 2 ends between 2.00 and
    // roughly 2.05 s. The steady clock keeps the limit right when the system time is set.
    while (!interrupted &&
           (seconds <= 0.0 || std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() < seconds))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Stopped before the counters are read, so the report describes a finished run.
    radio.stop();

    std::printf("discovery requests %d, START %d, STOP %d, watchdog stops %d, frames sent %llu, frames received %zu\n",
                radio.discovery_requests(), radio.starts(), radio.stops(), radio.watchdog_stops(),
                static_cast<unsigned long long>(radio.frames_sent()), radio.tx_frames().size());
    return 0;
}
