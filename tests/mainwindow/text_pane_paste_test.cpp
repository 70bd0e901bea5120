// Every editable text pane of the program against a paste of nothing, on an
// X display of its own (Xvfb, Qt's X11 platform) as on the operator's
// desktop: there a clipboard or selection that nobody owns still gives the
// pane data, data without a single format, which Qt 6.4's text control
// read past. Each pane and paste action runs in paste_probe, a process of
// its own, so a crash fails this case by name, saying which pane, which
// action and which step, and leaves the other cases running. The probe's
// second step shows that text on the clipboard, the selection or in the
// dropped data is still pasted. Skipped only where Xvfb is not installed.
#include "tests/mainwindow/paste_probe.h"
#include "tests/peers/cat_client/child_process.h"
#include "tests/peers/cat_client/xvfb_display.h"

#include <QByteArrayList>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A start of Xvfb or of a Qt program on a loaded machine takes seconds.
constexpr int kGenerousMs = 60000;

struct PasteCase {
    const PastePane *pane;
    const PasteAction *action;
};

// Named in ctest's list and gtest's report by its pane and action.
void PrintTo(const PasteCase &c, std::ostream *out)
{
    *out << c.pane->name << " " << c.action->name;
}

std::vector<PasteCase> every_case()
{
    std::vector<PasteCase> cases;
    for (const PastePane &pane : kPastePanes)
        for (const PasteAction &action : kPasteActions)
            cases.push_back({&pane, &action});
    return cases;
}

std::string case_name(const ::testing::TestParamInfo<PasteCase> &info)
{
    std::string name = std::string(info.param.pane->name) + "_" + info.param.action->name;
    for (char &c : name)
        if (c == '-')
            c = '_';
    return name;
}

// The probe's run: the steps it began and the pane's texts it wrote.
struct ProbeRun {
    bool finished = false;
    bool crashed = false;
    int exit_code = 0;
    QByteArrayList steps;
    QStringList texts;
    QString errors;
};

ProbeRun run_probe(const QString &display, const PasteCase &c)
{
    QProcess probe;
    child_process_ends_with_test(probe);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    probe.setProcessEnvironment(env);
    probe.start(ORVEX_PASTE_PROBE, {QString::fromLatin1(c.pane->name), QString::fromLatin1(c.action->name)});
    ProbeRun run;
    run.finished = probe.waitForFinished(kGenerousMs);
    if (!run.finished)
        probe.kill();
    run.crashed = probe.exitStatus() == QProcess::CrashExit;
    run.exit_code = probe.exitCode();
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        if (line.startsWith("step "))
            run.steps.append(line.mid(5));
        if (line.startsWith("text "))
            run.texts.append(QString::fromUtf8(QByteArray::fromBase64(line.mid(5))));
    }
    run.errors = QString::fromUtf8(probe.readAllStandardError()).right(3000);
    return run;
}

std::string what_died(const ProbeRun &run, const PasteCase &c)
{
    const std::string step = run.steps.isEmpty() ? "before its first paste"
        : run.steps.last() == "empty"            ? "with an empty clipboard and selection"
                                                 : "with \"" + std::string(kPastedText) + "\" to paste";
    const std::string end = run.crashed ? std::string("killed by signal ") + std::to_string(run.exit_code) + " ("
            + strsignal(run.exit_code) + ")"
                                        : "exited with " + std::to_string(run.exit_code);
    return std::string(c.pane->caption) + " on " + c.action->caption + " " + step + ": the program was " + end
        + "\n" + run.errors.toStdString();
}

class PasteOfNothing : public ::testing::TestWithParam<PasteCase> {
protected:
    static void SetUpTestSuite()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            return;
        display = new XvfbDisplay;
        if (!display->start(kGenerousMs, &display_error)) {
            delete display;
            display = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete display;
        display = nullptr;
    }
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_NE(display, nullptr) << display_error;
    }

    static inline XvfbDisplay *display = nullptr;
    static inline std::string display_error;
};

TEST_P(PasteOfNothing, LeavesThePaneAsItWasAndTextIsStillPasted)
{
    const PasteCase &c = GetParam();
    const ProbeRun run = run_probe(display->name(), c);
    ASSERT_TRUE(run.finished) << c.pane->caption << " on " << c.action->caption << ": the probe did not end within "
                              << kGenerousMs / 1000 << " s";
    if (run.crashed || run.exit_code != 0)
        FAIL() << what_died(run, c);
    ASSERT_EQ(run.texts.size(), 3) << "the probe wrote " << run.texts.size() << " texts";
    const QString &before = run.texts[0];
    EXPECT_EQ(run.texts[1].toStdString(), before.toStdString())
        << c.pane->caption << " changed on " << c.action->caption << " with nothing to paste";
    const QString &pasted = run.texts[2];
    EXPECT_TRUE(pasted.contains(QLatin1String(kPastedText))
                && pasted.size() == before.size() + qsizetype(std::strlen(kPastedText)))
        << c.pane->caption << " on " << c.action->caption << " did not paste \"" << kPastedText << "\" once: "
        << pasted.right(200).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryPaneAndAction, PasteOfNothing, ::testing::ValuesIn(every_case()), case_name);

}  // namespace
