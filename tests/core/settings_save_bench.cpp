// The time of one save of the whole settings file (every key, as the close
// writes it), in a home of its own: run by hand, not by CTest. The close
// makes one such save, on the window's thread.
#include "core/settings.h"
#include "core/settings_file.h"
#include "tests/support/test_home.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ScopedHome home;
    settings_folder_create();
    settings_load("orvex.ini", sdr_settings);
    constexpr int kRuns = 200;
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        sdr_settings.Volume = i % 100;  // each save writes a changed file
        QElapsedTimer timer;
        timer.start();
        if (settings_save("orvex.ini", sdr_settings) != 0) {
            std::fprintf(stderr, "the save failed\n");
            return 1;
        }
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    const qint64 size = QFileInfo(settings_folder() + "orvex.ini").size();
    std::printf("settings save: %d saves of orvex.ini (%lld bytes): median %.2f ms, 90th percentile %.2f ms, "
                "largest %.2f ms\n",
                kRuns, static_cast<long long>(size), ms[kRuns / 2], ms[kRuns * 9 / 10], ms.back());
    return 0;
}
