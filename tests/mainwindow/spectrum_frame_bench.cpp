// spectrum_frame_bench: the panadapter's frames without a radio: a plot of
// the main window's size fed rows of generated receiver noise (each level
// the decibels of an exponentially distributed power, as an analyzer shows
// noise, so every column's level moves every frame) with two carriers, each
// frame made and painted as the display timer makes it. Prints the GUI
// thread's processor time per frame. Deterministic, so it also serves an
// instruction counter: valgrind --tool=callgrind spectrum_frame_bench 400
// (the instructions of a frame: the difference of two frame counts over the
// difference of the counts).
// Run by hand: spectrum_frame_bench [frames] [width] [height].
#include "core/settings.h"
#include "mainwindow/mode_table.h"
#include "mainwindow/spectrum_plot.h"
#include "tests/support/thread_seconds.h"

#include <QApplication>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char **argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 400;
    const int width = argc > 2 ? std::atoi(argv[2]) : 1370;
    const int height = argc > 3 ? std::atoi(argv[3]) : 560;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    settings_clear(sdr_settings);
    sdr_settings.Rx[0].RxMode = MODE_USB;

    // The rows made before the frames, so a frame's figures are the plot's alone.
    constexpr int kRows = 64;
    std::mt19937 random(11);
    std::exponential_distribution<float> power(1.0f);
    std::vector<std::vector<float>> rows(kRows, std::vector<float>(size_t(width)));
    for (std::vector<float> &row : rows) {
        for (float &level : row)
            level = -118.0f + 10.0f * std::log10(power(random) + 1e-6f);
        row[size_t(width / 3)] = -73.0f;
        row[size_t(width / 3 + 1)] = -80.0f;
        row[size_t(2 * width / 3)] = -95.0f;
    }
    SpectrumPlot plot;
    size_t next = 0;
    plot.setPixelSource([&](bool, float *pixels, int capacity) {
        const std::vector<float> &row = rows[next++ % rows.size()];
        const int n = std::min(width, capacity);
        std::copy(row.begin(), row.begin() + n, pixels);
        return n;
    });
    plot.resize(width, height);
    plot.show();
    plot.setSampleRate(192000.0);
    plot.setNumPixels(width);
    plot.setPanZoom(0.5, 0.0);
    plot.setFilterWidth(2400.0);
    plot.setFrequencies(7100000.0, 7101000.0);
    plot.DrawBackground();
    plot.Start();
    plot.UpdateSpectrum();
    plot.repaint();

    const double cpu0 = thread_seconds();
    for (int i = 0; i < frames; i++) {
        plot.UpdateSpectrum();
        plot.repaint();
    }
    const double cpu = thread_seconds() - cpu0;
    std::printf("%d frames of %d x %d: %.3f ms of processor time a frame\n", frames, width, height,
                1e3 * cpu / frames);
    return 0;
}
