// Rig control from the front panel: the mcHF's rig on a pseudo-terminal
// linked as COM5. Tuning never waits for the rig, only the newest frequency
// goes out while the rig is busy, and the status line tells what goes wrong
// with the rig file, the rig and its port until it is mended.
#include "core/settings.h"
#include "mainwindow/vfo.h"
#include "radio/drivers/mchf.h"
#include "radio/rigfile/omnirig_port.h"
#include "tests/mainwindow/status_window.h"
#include "tests/peers/rig_sim/rig_sim.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLCDNumber>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kBoundMs = 20000;
// A turn that waited for the silent rig would stand for a whole reply wait;
// a busy machine holds a turn up for far less. Half the wait tells them apart.
constexpr int kStandLimitMs = kOmniRigReplyBoundMs / 2;
constexpr int kHundredKhzDigit = 4;  // a step beyond the span: each click retunes the radio

class RigWindow : public StatusWindow {
public:
    using MainWindow::vfo_a;

    // One wheel click over VFO A's 100 kHz digit, upwards.
    void click_up()
    {
        auto *lcd = findChild<QLCDNumber *>(QStringLiteral("VfoAFrequency"));
        const QRect content = lcd->contentsRect();
        const LcdCell cell =
            lcd_cell(content.width(), content.height(), lcd->digitCount(), vfo_digit_cell(kHundredKhzDigit));
        const QPoint at = lcd->mapTo(this, content.topLeft() + QPoint(cell.left + cell.width / 2, content.height() / 4));
        QMouseEvent move(QEvent::MouseMove, at, mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(this, &move);
        QWheelEvent wheel(at, mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(this, &wheel);
    }
};

// The longest the GUI thread went without turning its event loop while
// the watch ran.
class ClockWatch {
public:
    ClockWatch()
    {
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, since_.restart());
        });
        since_.start();
        tick_.start(10);
    }
    qint64 longest_ms() const { return std::max(longest_, since_.elapsed()); }

private:
    QTimer tick_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

// The frequencies in the rig's set commands "F<9 digits>;" (10 Hz units).
QList<long long> set_frequencies(const QByteArray &received, const char *pattern)
{
    QList<long long> units;
    QRegularExpressionMatchIterator it = QRegularExpression(QLatin1String(pattern)).globalMatch(QString::fromLatin1(received));
    while (it.hasNext())
        units << it.next().captured(1).toLongLong();
    return units;
}

// What the rig got besides its frequency sets "F<9 digits>;".
QByteArray without_sets(const QByteArray &received)
{
    return QString::fromLatin1(received).remove(QRegularExpression(QStringLiteral("F\\d{9};"))).toLatin1();
}

QList<RigExchange> repeated(const RigExchange &exchange, int times)
{
    return QList<RigExchange>(times, exchange);
}

class RigControlWindow : public ::testing::Test {
protected:
    void make_window(const char *rig_file)
    {
        status_window_prepare(home, "mchf");
        window = std::make_unique<RigWindow>();
        window->show();
        use_rig(rig_file);
    }

    // After the window loaded its settings: the rig file and COM5, 57600 8N1.
    static void use_rig(const char *rig_file)
    {
        settings_copy_text(cat_options.OmniRigFilename, int(sizeof cat_options.OmniRigFilename), rig_file);
        cat_options.Serial = {false, 4, 7, 1, 0, 0, 0};
    }

    void TearDown() override
    {
        if (window && window->running())
            power();
        window.reset();
        status_window_wait_released(kBoundMs);
    }

    // Presses the power button and waits for the radio to be on or off.
    void power() { ASSERT_TRUE(window->press_power(kBoundMs)) << status(); }

    bool shows(const QString &text) const { return window->status_text().contains(text); }
    bool shows_soon(const QString &text) const { return wait_until([&] { return shows(text); }, kBoundMs); }
    bool gone_soon(const QString &text) const { return wait_until([&] { return !shows(text); }, kBoundMs); }
    std::string status() const { return window->status_text().toStdString(); }
    long long tuned_units() const { return mchf_frequency_units(window->vfo_a.centre_hz); }

    ScopedHome home;
    LogCapture log;
    std::unique_ptr<RigWindow> window;
};

// A rig file whose set command waits for the rig's answer, and a rig that
// never answers: twenty wheel clicks never stand the window's clock, only
// a few commands go out (one per reply wait, never one per click), and the
// last the rig got is where the VFO ended. The status line says once that
// the rig does not answer, until it answers again.
TEST_F(RigControlWindow, TuningNeverWaitsForASilentRigAndTheNewestFrequencyGoesOut)
{
    make_window("AnsweredSet.ini");
    RigSim rig(repeated({"F?????????;", "OK;"}, 100));
    rig.set_silent(true);
    ASSERT_TRUE(rig.start(home.settingsFolder() + "COM5"));
    power();
    ASSERT_EQ(rig.wait_received(11, kBoundMs).size(), 11) << "the power-on tunes the rig";

    QElapsedTimer clicks;
    clicks.start();
    ClockWatch watch;
    qint64 longest_click = 0;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer one;
        one.start();
        window->click_up();
        longest_click = std::max(longest_click, one.elapsed());
        QTest::qWait(50);
    }
    const qint64 clicking_ms = clicks.elapsed();
    const QString silent = QStringLiteral("The rig on COM5 does not answer");
    EXPECT_TRUE(shows_soon(silent)) << status();
    // Every wait the clicks started has ended by then: the newest went out.
    ASSERT_TRUE(wait_until([&] {
        const QList<long long> sent = set_frequencies(rig.received(), "F(\\d{9});");
        return !sent.isEmpty() && sent.last() == tuned_units();
    }, kBoundMs)) << rig.received().constData();
    // Longer than a reply wait: a turn that waits for the rig would show.
    QTest::qWait(kOmniRigReplyBoundMs + 500);
    EXPECT_LT(watch.longest_ms(), kStandLimitMs);
    EXPECT_LT(longest_click, kStandLimitMs);
    const QList<long long> sent = set_frequencies(rig.received(), "F(\\d{9});");
    // The power-on's, then one per 2 s reply wait over the clicks, and the newest.
    EXPECT_LE(sent.size(), 3 + int(clicking_ms / 2000)) << rig.received().constData();
    EXPECT_EQ(sent.last(), tuned_units());
    EXPECT_EQ(log.count("does not answer"), 1);

    // The rig answers again: the next click is answered and the note goes.
    rig.set_silent(false);
    window->click_up();
    ASSERT_TRUE(gone_soon(silent)) << status();
    EXPECT_EQ(set_frequencies(rig.received(), "F(\\d{9});").last(), tuned_units());
    EXPECT_EQ(log.count("answers again"), 1);
    EXPECT_EQ(rig.mismatches(), 0);
}

// Thirty STATUS queries to a silent rig keep the engine a minute: the
// power-on does not wait for them, and tuning meanwhile is kept for after.
TEST_F(RigControlWindow, PowerOnDoesNotWaitForASilentRig)
{
    make_window("ThirtyQueries.ini");
    QList<RigExchange> script;
    for (int i = 0; i < 30; ++i)
        script.append({QStringLiteral("Q%1;").arg(i, 2, 10, QLatin1Char('0')).toLatin1(), {}});
    RigSim rig(script + repeated({"F?????????;", {}}, 10));
    rig.set_silent(true);
    ASSERT_TRUE(rig.start(home.settingsFolder() + "COM5"));
    QElapsedTimer power_on;
    power_on.start();
    power();
    EXPECT_LT(power_on.elapsed(), 30000) << "the queries alone take 60 s";
    EXPECT_TRUE(shows_soon(QStringLiteral("The rig on COM5 does not answer"))) << status();
    window->click_up();
    EXPECT_FALSE(rig.received().contains("F")) << "the set waits for the rig file's queries";
    EXPECT_EQ(rig.mismatches(), 0);
}

// The rig's answers to the shipped TS-2000 file's INIT and STATUS commands,
// then any number of frequency sets.
QList<RigExchange> ts2000_rig()
{
    return QList<RigExchange>{{"AI0;", {}},
                              {"ID;", "ID019;"},
                              {"IF;", "IF0000707400000000+000000000020000000;"},
                              {"FA;", "FA00007074000;"},
                              {"FB;", "FB00007074000;"},
                              {"PT;", "PT08;"}}
           + repeated({"FA??????????0;", {}}, 100);
}

// The rig's port goes away while the radio runs (the adaptor pulled): the
// status line says so instead of failing in silence, and when the port is
// back the rig gets the frequency the VFO moved to meanwhile, without a
// power-off and on.
TEST_F(RigControlWindow, PortThatGoesAwayIsToldAndTheRigIsTunedAgainWhenItIsBack)
{
    make_window("TS-2000.ini");
    auto rig = std::make_unique<RigSim>(ts2000_rig());
    ASSERT_TRUE(rig->start(home.settingsFolder() + "COM5"));
    power();
    ASSERT_EQ(rig->wait_received(19, kBoundMs).left(19), "AI0;ID;IF;FA;FB;PT;");
    rig.reset();  // the port is gone: the rig's side closed, its link removed

    // Told without a command to find it out.
    const QString gone = QStringLiteral("Rig control port COM5 went away; it is opened again once it is back");
    ASSERT_TRUE(shows_soon(gone)) << status();
    EXPECT_FALSE(shows(QStringLiteral("cannot be opened"))) << status();
    window->click_up();
    window->click_up();

    rig = std::make_unique<RigSim>(repeated({"FA??????????0;", {}}, 100));
    ASSERT_TRUE(rig->start(home.settingsFolder() + "COM5"));
    ASSERT_TRUE(gone_soon(gone)) << status();
    ASSERT_TRUE(wait_until([&] { return !set_frequencies(rig->received(), "FA(\\d{10})0;").isEmpty(); }, kBoundMs));
    EXPECT_EQ(set_frequencies(rig->received(), "FA(\\d{10})0;").last(), tuned_units());
    EXPECT_EQ(log.count("went away"), 1);
    EXPECT_EQ(rig->mismatches(), 0);
}

// A rig file that cannot be used is named while the radio runs, with the
// sections left out of it, at every power-on; the rest of a file that can
// tune the rig still works, and one that cannot drives no rig at all.
TEST_F(RigControlWindow, RigFileTroubleIsNamedWhileTheRadioRuns)
{
    struct Case {
        const char *file;
        const char *note;
        const char *sent;  // what the rig gets of INIT and STATUS
        bool tunes;        // the power-on sets the rig's frequency too
    };
    const Case cases[] = {
        {"NoSuchRig.ini", "Rig file \"NoSuchRig.ini\": not found in OmniRigFiles", "", false},
        {"SkippedStatus.ini", "Rig file \"SkippedStatus.ini\": section [STATUS1] skipped (see the log)", "A;C;",
         true},
        {"Malformed.ini",
         "Rig file \"Malformed.ini\": could not be read whole   "
         "Rig file \"Malformed.ini\": sections [INIT1], [INIT2], [INIT3], [INIT4], [INIT5] and 5 more skipped "
         "(see the log)",
         "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        if (!window)
            make_window(c.file);
        use_rig(c.file);
        QList<RigExchange> script;
        for (const QByteArray &command : QByteArray(c.sent).split(';'))
            if (!command.isEmpty())
                script.append({command + ';', {}});
        if (c.tunes)
            script.append(RigExchange{"F?????????;", {}});
        RigSim rig(script + script);
        ASSERT_TRUE(rig.start(home.settingsFolder() + "COM5"));
        const QByteArray sent(c.sent);
        // Log lines that name the file.
        const auto told = [&] {
            const QStringList lines = log.lines();
            return int(std::count_if(lines.begin(), lines.end(), [&](const QString &line) {
                return line.startsWith(QLatin1String("OmniRig file ")) && line.contains(QLatin1String(c.file));
            }));
        };
        const int told_before = told();
        int told_first = 0;
        for (int power_on = 1; power_on <= 2; ++power_on) {
            SCOPED_TRACE(power_on);
            power();
            EXPECT_TRUE(shows_soon(QString::fromLatin1(c.note))) << status();
            if (!sent.isEmpty()) {
                EXPECT_TRUE(wait_until([&] { return without_sets(rig.received()) == sent.repeated(power_on); }, kBoundMs))
                    << rig.received().constData();
            }
            power();
            EXPECT_TRUE(gone_soon(QStringLiteral("Rig file"))) << status();
            const int told_now = told() - told_before;
            if (power_on == 1)
                told_first = told_now;
            EXPECT_GT(told_first, 0) << "the log names the file";
            EXPECT_EQ(told_now, power_on * told_first) << "told at every power-on";
        }
        EXPECT_EQ(without_sets(rig.received()), sent.repeated(2));
        EXPECT_EQ(set_frequencies(rig.received(), "F(\\d{9});").size(), c.tunes ? 2 : 0);
        EXPECT_EQ(rig.mismatches(), 0);
    }
}

}  // namespace
