// The random operator: a seeded run of operator actions at the console on an
// X display, with the simulated radio, judged at the end (see
// scripts/random_operator.sh, which gives it its display and home).
//   random_operator --seed N --seconds S --log FILE --settings FILE
//                   --program-log FILE --radio-log FILE
//                   --program PATH [ARG...] --radio PATH [ARG...]
#include "core/form_font.h"
#include "tests/peers/random_operator/operator_run.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage(const char *why)
{
    std::fprintf(stderr, "random_operator: %s\n"
                         "usage: random_operator --seed N --seconds S --log FILE --settings FILE --program-log FILE\n"
                         "       --radio-log FILE --program PATH [ARG...] --radio PATH [ARG...]\n", why);
    return 2;
}

}  // namespace

int main(int argc, char *argv[])
{
    RunOptions options;
    std::vector<std::string> *command = nullptr;
    bool seeded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--program")
            command = &options.program;
        else if (a == "--radio")
            command = &options.radio;
        else if (a.rfind("--", 0) == 0 && !has_value)
            return usage(("no value for " + a).c_str());
        else if (a == "--seed") {
            options.seed = std::strtoull(argv[++i], nullptr, 10);
            seeded = true;
            command = nullptr;
        } else if (a == "--seconds") {
            options.seconds = std::atof(argv[++i]);
            command = nullptr;
        } else if (a == "--log" || a == "--settings" || a == "--program-log" || a == "--radio-log") {
            std::string &field = a == "--log" ? options.action_log
                                 : a == "--settings" ? options.settings_file
                                 : a == "--program-log" ? options.program_log
                                                        : options.radio_log;
            field = argv[++i];
            command = nullptr;
        } else if (command)
            command->push_back(a);
        else
            return usage(("unknown argument " + a).c_str());
    }
    if (!seeded || options.seconds <= 0 || options.action_log.empty() || options.settings_file.empty() ||
        options.program_log.empty() || options.radio_log.empty() || options.program.empty() || options.radio.empty())
        return usage("every option is needed");
    // The forms are built here off the screen to find the controls; the
    // console itself gets the X display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes about the hidden forms are not the run's output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    // As the console sets it, so the menu bar's entries are as wide.
    QApplication::setFont(form_font(9));
    const int status = run_operator(options);
    std::fflush(stdout);
    return status;
}
