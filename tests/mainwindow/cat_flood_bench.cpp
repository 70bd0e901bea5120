// cat_flood_bench: the front panel on the simulated Hermes radio with a CAT
// client on a pseudo-terminal that switches band with "FA" sets at a given
// rate. For each rate it prints the sets sent and applied by the window per
// second, whether the window ended on the last frequency sent and how long
// it took to get there, the longest the window's event loop stood still (a
// 10 ms timer's longest gap) and the longest the status line's clock showed
// one time, and the resident memory's peak against the window's before the
// rate's run (and, once, what the idle window grows in as long). Run by hand:
// cat_flood_bench [seconds per rate] [rate ...] (default 10 s at 200, 500,
// 1000, 2000 and 5000 sets a second).
#include "control/digio.h"
#include "core/settings.h"
#include "mainwindow/device_closer.h"
#include "mainwindow/main_window.h"
#include "tests/mainwindow/loopback_radio.h"
#include "tests/mainwindow/receive_station.h"
#include "tests/mainwindow/window_run_figures.h"
#include "tests/peers/cat_client/cat_client.h"
#include "tests/support/private_loopback.h"
#include "tests/support/test_home.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <pty.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Alternately 40 m and 20 m, a different frequency each time.
int band_switching_hz(int i)
{
    return i % 2 ? 14074000 + i % 100000 : 7074000 + i % 100000;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string network_why;
    const bool private_network = enter_private_loopback(&network_why);  // before any thread
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    std::vector<int> rates;
    for (int i = 2; i < argc; ++i)
        rates.push_back(std::atoi(argv[i]));
    if (rates.empty())
        rates = {200, 500, 1000, 2000, 5000};

    ScopedHome home;
    write_null_speaker(home.path());
    QApplication app(argc, argv);
    LoopbackRadio radio{hermes_sim::Options{}};
    std::string error;
    if (!radio.start(&error)) {
        std::fprintf(stderr, "simulated radio: %s\n", error.c_str());
        return 2;
    }
    write_receive_station(7074000.0);

    int master = -1, slave = -1;
    char slave_name[128] = {};
    if (openpty(&master, &slave, slave_name, nullptr, nullptr) != 0 ||
        !QFile::link(slave_name, home.settingsFolder() + "COM3")) {
        std::fprintf(stderr, "no pseudo-terminal for the CAT port\n");
        return 2;
    }
    ::close(slave);
    CatClient client(master);

    MainWindow window;  // loads the settings: the CAT port's come after
    digio_set_serial_settings({true, 2, 7, 1, 0, 0, 0});  // COM3, 57600 8N1
    window.show();
    window.findChild<QPushButton *>("RunButton")->click();
    QElapsedTimer wait;
    wait.start();
    while (!(radio->streaming() && digio_instance->PortOpen()) && wait.elapsed() < 60000)
        run_event_loop(10);
    if (!radio->streaming() || !digio_instance->PortOpen()) {
        std::fprintf(stderr, "the radio or the CAT port did not start\n");
        return 2;
    }
    run_event_loop(3000);  // past the start
    const double idle_mb = resident_mb();
    QLabel *clock = window.findChild<QLabel *>("StatusLine");

    std::atomic<int> applied{0};
    double shown_hz = 0;
    QObject::connect(digio_instance, &DigioClass::VfoAFrequencyChanged, &window, [&](double hz) {
        ++applied;
        shown_hz = hz;
    });
    std::printf("%s\n", private_loopback_line(private_network, network_why).c_str());
    // What the window grows by itself in as long, with no client.
    run_event_loop(int(seconds * 1000));
    std::printf("idle window: %.0f MB resident, %.1f MB more after %.0f s without a client; %.0f s per rate\n",
                idle_mb, resident_mb() - idle_mb, seconds, seconds);
    std::printf("%8s %10s %10s %9s %10s %10s %10s %9s\n", "asked/s", "sent/s", "applied/s", "followed",
                "catch-up", "loop-stall", "clock-held", "RSS+MB");
    int sent_total = 0;
    for (const int rate : rates) {
        const int sets = int(rate * seconds);
        std::atomic<bool> done{false};
        std::atomic<int> sent{0};
        applied = 0;
        QElapsedTimer sending;
        sending.start();
        std::thread sender([&, first = sent_total] {
            for (int i = 0; i < sets; ++i) {
                const qint64 due_us = qint64(i) * 1000000 / rate;
                while (sending.nsecsElapsed() / 1000 < due_us)
                    QThread::usleep(100);
                client.send(QString::asprintf("FA%011d;", band_switching_hz(first + i)).toStdString());
                ++sent;
            }
            done = true;
        });
        // The loop's longest gap, and the longest one clock text stood.
        QElapsedTimer tick, clock_since;
        tick.start();
        clock_since.start();
        qint64 loop_stall = 0, clock_held = 0;
        QString clock_text = clock->text();
        const double before_mb = resident_mb();
        double peak_mb = before_mb;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            loop_stall = std::max(loop_stall, tick.restart() - 10);
            if (clock->text() != clock_text) {
                clock_text = clock->text();
                clock_held = std::max(clock_held, clock_since.restart());
            }
            peak_mb = std::max(peak_mb, resident_mb());
        });
        ticker.start();
        while (!done)
            run_event_loop(50);
        const double wall = sending.elapsed() / 1000.0;
        const double last_hz = band_switching_hz(sent_total + sets - 1);
        QElapsedTimer catching_up;
        catching_up.start();
        while (shown_hz != last_hz && catching_up.elapsed() < 60000)
            run_event_loop(5);
        const qint64 catch_up_ms = catching_up.elapsed();
        run_event_loop(1500);  // the clock moves on at least once more
        ticker.stop();
        sender.join();
        sent_total += sets;
        std::printf("%8d %10.0f %10.0f %9s %8lldms %8lldms %8lldms %9.1f\n", rate, sent / wall, applied / wall,
                    shown_hz == last_hz ? "yes" : "NO", (long long)catch_up_ms, (long long)loop_stall,
                    (long long)clock_held, peak_mb - before_mb);
        std::fflush(stdout);
    }
    window.findChild<QPushButton *>("RunButton")->click();
    // The power-off closes the radio on the closer's thread.
    DeviceCloser::instance().wait(60000);
    return 0;
}
