// Time to draw one panadapter frame (trace, waterfall line and the widget's
// paint) at the front panel's size, with a fresh generated row each frame:
// the time it takes and the processor time it costs (the painter may hand
// large fills to helper threads).
// Run by hand: QT_QPA_PLATFORM=offscreen ./spectrum_plot_bench
#include "core/settings.h"
#include "mainwindow/spectrum_plot.h"

#include <QApplication>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <sys/resource.h>

namespace {

double process_cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    settings_clear(sdr_settings);
    SpectrumPlot plot;
    plot.resize(1370, 600);
    plot.show();
    plot.setSampleRate(192000.0);
    plot.setFilterWidth(2700.0);
    plot.setFrequencies(7100000.0, 7074000.0);
    plot.DrawBackground();

    std::mt19937 random(5);
    std::normal_distribution<float> noise(-120.0f, 3.0f);
    plot.setPixelSource([&](bool, float *pixels, int capacity) {
        const int n = std::min(1370, capacity);
        for (int i = 0; i < n; i++)
            pixels[i] = noise(random);
        pixels[500] = -50.0f;
        return n;
    });
    plot.Start();

    const int frames = 2000;
    for (int i = 0; i < 50; i++)  // warm-up
        plot.UpdateSpectrum();
    const auto start = std::chrono::steady_clock::now();
    const double cpu0 = process_cpu_seconds();
    for (int i = 0; i < frames; i++) {
        plot.UpdateSpectrum();
        plot.repaint();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double ms = seconds * 1e3 / frames;
    const double cpu_ms = (process_cpu_seconds() - cpu0) * 1e3 / frames;
    std::printf("panadapter frame 1370x600: %.3f ms, %.3f ms of processor time (%.1f %% of one core "
                "at a 55 ms display interval)\n",
                ms, cpu_ms, 100.0 * cpu_ms / 55.0);
    return 0;
}
