// rig_flood_bench: the front panel with the mcHF, its rig on a pseudo-
// terminal sending garbage at the line's full rate (a wrong baud rate, a
// broken cable) while the VFO is wheeled twice a second. Prints the bytes
// the rig sent, the resident memory before and at its peak, the longest the
// window's event loop stood still (a 10 ms timer's longest gap) and the
// sets the rig got. Run by hand: rig_flood_bench [seconds] (default 60).
#include "core/settings.h"
#include "tests/mainwindow/status_window.h"
#include "tests/mainwindow/window_run_figures.h"
#include "tests/peers/rig_sim/rig_sim.h"
#include "tests/support/test_home.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScopedHome home;
    status_window_prepare(home, "mchf");
    RigSim rig(QList<RigExchange>(1000000, {"F?????????;", {}}));
    rig.set_echo(true);
    if (!rig.start(home.settingsFolder() + QStringLiteral("COM5")))
        return 1;
    int stood_ms = 0;
    double before = 0, peak = 0;
    long long flooded = 0;
    {
        StatusWindow window;
        window.show();
        settings_copy_text(cat_options.OmniRigFilename, int(sizeof cat_options.OmniRigFilename), "AnsweredSet.ini");
        cat_options.Serial = {false, 4, 7, 1, 0, 0, 0};
        if (!window.press_power(20000)) {
            std::fprintf(stderr, "rig_flood_bench: the radio did not start\n");
            return 1;
        }
        QTest::qWait(1000);
        before = peak = resident_mb();
        rig.set_flood(rig_sim_garbage(60));

        QElapsedTimer since;
        since.start();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            stood_ms = std::max(stood_ms, int(since.restart()));
            peak = std::max(peak, resident_mb());
        });
        tick.start(10);
        QTimer wheel;
        QObject::connect(&wheel, &QTimer::timeout, [&] { window.wheel_over_vfo_a_digit(4, 1); });
        wheel.start(500);
        QTest::qWait(int(seconds * 1000));
        tick.stop();
        wheel.stop();
        flooded = rig.sent_unasked();
        rig.set_flood({});
        window.press_power(20000);
    }
    status_window_wait_released(20000);
    const int sets = int(rig.received().count(';'));
    std::printf("garbage sent by the rig: %.1f MB in %.0f s (%.1f MB/s)\n", flooded / 1e6, seconds,
                flooded / 1e6 / seconds);
    std::printf("resident memory: %.1f MB before, %.1f MB peak, %+.1f MB\n", before, peak, peak - before);
    std::printf("longest the window's event loop stood: %d ms\n", stood_ms);
    std::printf("frequency sets the rig got: %d\n", sets);
    return 0;
}
