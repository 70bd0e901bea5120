// rig_sim: a radio on a pseudo-terminal answering rig-file commands, for
// trying the program's CAT engine without a transceiver.
#include "tests/peers/rig_sim/rig_sim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Written by the signal handler and read by the loop in main(), so it is volatile and of the one
// plain integer type that a handler may portably store to.
volatile std::sig_atomic_t quit = 0;

// Only sets the flag: printing or joining the rig's thread is not allowed in a signal handler, so
// main() does that work once its loop sees the flag.
void on_signal(int)
{
    quit = 1;
}

} // namespace

// Exit status: 2 when an option is missing, 1 when the script cannot be read or parsed or the port
// cannot be set up, 3 when any received bytes did not fit the script, otherwise 0.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A radio on a pseudo-terminal that answers rig-file commands from a script.\n"
        "Script lines: EXPECT -> REPLY, each side \"(ascii)\" or hex pairs with \".\"\n"
        "separators (FEFE.E0.03.FD); an empty reply keeps the rig silent, and a \"?\"\n"
        "in an expected command stands for any byte (F?????????;).\n"
        "Link the port as ~/AppData/Roaming/Orvex/COMn to use it as COMn."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("link"), QStringLiteral("Path of the link to the port."), QStringLiteral("path")});
    parser.addOption({QStringLiteral("script"), QStringLiteral("Script of commands and replies."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("byte-pace"), QStringLiteral("Send replies a byte per millisecond.")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("link")) || !parser.isSet(QStringLiteral("script")))
        parser.showHelp(2);

    QFile file(parser.value(QStringLiteral("script")));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rig_sim: cannot read %s\n", qPrintable(file.fileName()));
        return 1;
    }
    QList<RigExchange> script;
    QString error;
    if (!rig_sim_parse_script(QString::fromUtf8(file.readAll()), script, error)) {
        std::fprintf(stderr, "rig_sim: bad script %s\n", qPrintable(error));
        return 1;
    }
    RigSim sim(script, parser.isSet(QStringLiteral("byte-pace")) ? RigReplyPace::BytePerByte : RigReplyPace::Burst);
    if (!sim.start(parser.value(QStringLiteral("link"))))
        return 1;
    std::printf("rig_sim on %s, %d exchanges\n", qPrintable(sim.device_path()), int(script.size()));
    // Into a pipe stdout is fully buffered, so without the flush a script waiting for the device
    // path would not see it yet.
    std::fflush(stdout);
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    int shown = 0;
    while (!quit) {
        // The rig answers on its own thread and this loop just reports. Answers that come between
        // two looks share a line: going from 2 to 5 prints "answered 5" once.
        usleep(50000);
        if (sim.answered() != shown) {
            shown = sim.answered();
            std::printf("answered %d, mismatches %d\n", shown, sim.mismatches());
            std::fflush(stdout);
        }
    }
    std::printf("received: %s\n", sim.received().toHex(' ').constData());
    return sim.mismatches() ? 3 : 0;
}
