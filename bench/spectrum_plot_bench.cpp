// Time to draw one panadapter frame (trace, waterfall line and the widget's
// paint) at the front panel's size, with a fresh generated row each frame.
// Run by hand: QT_QPA_PLATFORM=offscreen ./spectrum_plot_bench
#include "core/settings.h"
#include "mainwindow/spectrum_plot.h"

#include <QApplication>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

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
    for (int i = 0; i < frames; i++) {
        plot.UpdateSpectrum();
        plot.repaint();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double ms = seconds * 1e3 / frames;
    std::printf("panadapter frame 1370x600: %.3f ms (%.1f %% of a 55 ms display interval)\n", ms,
                100.0 * ms / 55.0);
    return 0;
}
