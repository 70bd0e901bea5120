// The panadapter with generated pixel rows: peak search, tuning by click,
// ruler drag and wheel, the pacing of frames, and the guards against empty
// views and short rows.
#include "window_fixture.h"

#include "core/settings.h"
#include "mainwindow/mode_table.h"
#include "mainwindow/spectrum_plot.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 300;
constexpr int kSpectrumHeight = kHeight * 60 / 100;
constexpr double kRate = 100000.0;  // 100 Hz per pixel over 1000 columns
constexpr double kCentre = 7100000.0;
constexpr double kDemod = 7101000.0;

// A noise floor at -120 dB with one carrier at a chosen column.
struct GeneratedRow {
    int count = kWidth;
    int peak_column = 515;
    float peak_level = -40.0f;
    int calls = 0;

    int fill(float *pixels, int capacity)
    {
        calls++;
        const int n = std::min(count, capacity);
        for (int i = 0; i < n; i++)
            pixels[i] = float(-120.0 + 3.0 * std::sin(i * 0.7));
        if (peak_column >= 0 && peak_column < n)
            pixels[peak_column] = peak_level;
        return n;
    }
};

class SpectrumPlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings_clear(sdr_settings);
        sdr_settings.Rx[0].RxMode = MODE_USB;
        plot.setPixelSource([this](bool rx, float *pixels, int capacity) {
            last_show_rx = rx;
            return row.fill(pixels, capacity);
        });
        plot.resize(kWidth, kHeight);
        plot.show();
        tune(kCentre, kDemod, 2400.0);
    }

    void tune(double centre, double demod, double filter)
    {
        plot.setSampleRate(kRate);
        plot.setNumPixels(kWidth);
        plot.setPanZoom(0.5, 0.0);
        plot.setFilterWidth(filter);
        plot.setFrequencies(centre, demod);
        plot.DrawBackground();
    }

    void send_mouse(QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, plot.mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&plot, &event);
    }

    void wheel(int delta)
    {
        const QPointF pos(500, 50);
        QWheelEvent event(pos, plot.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&plot, &event);
    }

    PeakInfo frame()
    {
        plot.UpdateSpectrum();
        PeakInfo peak;
        plot.GetPeakInfo(&peak);
        return peak;
    }

    QImage waterfall_image() { return plot.grab(QRect(0, kSpectrumHeight, kWidth, 10)).toImage(); }

    struct Application {
        Application() { ensure_application(); }
    } application;  // before any widget
    GeneratedRow row;
    bool last_show_rx = false;
    SpectrumPlot plot;
};

TEST_F(SpectrumPlotTest, PeakOfTheGeneratedRowIsFoundInThePassBand)
{
    plot.Start();
    const PeakInfo peak = frame();
    EXPECT_EQ(peak.peak_pixel, 515);
    EXPECT_DOUBLE_EQ(peak.peak_frequency, 7050000.0 + 515 * 100.0);
    EXPECT_DOUBLE_EQ(peak.peak_level, -40.0);
    // The pass band of 2.4 kHz around column 510 spans columns 498..522.
    EXPECT_EQ(plot.range().passband_start, 498);
    EXPECT_EQ(plot.range().passband_end, 523);
    // The average is the power in the pass band: the tone's, with the noise
    // 80 dB below it adding next to nothing (not a mean of dB values).
    double power = 0;
    for (int i = 498; i < 523; i++)
        power += std::pow(10.0, (i == 515 ? -40.0 : double(float(-120.0 + 3.0 * std::sin(i * 0.7)))) / 10.0);
    EXPECT_NEAR(peak.passband_average, 10.0 * std::log10(power), 1e-4);
    EXPECT_NEAR(peak.passband_average, -40.0, 0.01);
    EXPECT_TRUE(last_show_rx);
}

TEST_F(SpectrumPlotTest, PeakLevelIsHeldWithinTheScale)
{
    row.peak_level = 12.0f;
    plot.setSpectrumRange(2);  // top of the scale at -20 dB
    plot.Start();
    EXPECT_DOUBLE_EQ(frame().peak_level, -20.0);
}

TEST_F(SpectrumPlotTest, TransmitDisplayReadsTheTransmitAnalyzer)
{
    plot.Start();
    plot.setTxDisplay(1);
    frame();
    EXPECT_FALSE(last_show_rx);
    plot.setTxDisplay(0);
    frame();
    EXPECT_TRUE(last_show_rx);
}

TEST_F(SpectrumPlotTest, DemodOutsideTheViewGivesTheEmptyPeakRecord)
{
    tune(kCentre, 7300000.0, 2400.0);
    plot.Start();
    const PeakInfo peak = frame();
    EXPECT_EQ(peak.peak_pixel, 0);
    EXPECT_DOUBLE_EQ(peak.peak_frequency, 7050000.0);
    EXPECT_DOUBLE_EQ(peak.peak_level, -150.0);
    EXPECT_DOUBLE_EQ(peak.passband_average, -150.0);
}

struct ClickCase {
    int mode;
    int x;
    double expected;
    bool resync;
};

TEST_F(SpectrumPlotTest, ClickTunesToTheColumnSnappedToTheModesStep)
{
    // A centre 50 Hz off the 100 Hz raster: the view starts at 7,050,050 Hz.
    tune(kCentre + 50.0, kDemod, 2400.0);
    const ClickCase cases[] = {
        {MODE_USB, 0, 7050000.0, true},     // cut below the view's left edge
        {MODE_USB, 517, 7101700.0, false},  // 7,101,750 cut to 100 Hz
        {MODE_CWL, 517, 7101750.0, false},
        {MODE_AM, 517, 7101000.0, false},
        {MODE_WFM, 999, 7140000.0, false},  // 7,149,950 cut to 10 kHz
        {MODE_FM, 999, 7145000.0, false},
    };
    for (const ClickCase &c : cases) {
        sdr_settings.Rx[0].RxMode = c.mode;
        QSignalSpy demod(&plot, &SpectrumPlot::DemodFrequencyChanged);
        send_mouse(QEvent::MouseButtonPress, QPoint(c.x, 40), Qt::LeftButton);
        ASSERT_EQ(demod.count(), 1) << "mode " << c.mode << " x " << c.x;
        EXPECT_DOUBLE_EQ(demod[0][0].toDouble(), c.expected) << "mode " << c.mode;
        EXPECT_EQ(demod[0][1].toBool(), c.resync) << "mode " << c.mode;
    }
}

TEST_F(SpectrumPlotTest, DemodDragFollowsTheMouseAndWaterfallPressDoesNothing)
{
    QSignalSpy demod(&plot, &SpectrumPlot::DemodFrequencyChanged);
    send_mouse(QEvent::MouseButtonPress, QPoint(100, 40), Qt::LeftButton);
    send_mouse(QEvent::MouseMove, QPoint(110, 40), Qt::LeftButton);
    ASSERT_EQ(demod.count(), 2);
    EXPECT_DOUBLE_EQ(demod[1][0].toDouble(), 7050000.0 + 110 * 100.0);
    // A move without the button ends the drag.
    send_mouse(QEvent::MouseMove, QPoint(120, 40), Qt::NoButton);
    send_mouse(QEvent::MouseMove, QPoint(130, 40), Qt::LeftButton);
    EXPECT_EQ(demod.count(), 2);
    send_mouse(QEvent::MouseButtonPress, QPoint(100, kSpectrumHeight + 30), Qt::LeftButton);
    EXPECT_EQ(demod.count(), 2);
}

TEST_F(SpectrumPlotTest, RulerDragMovesTheCentreOneStepPerPixelAgainstTheMouse)
{
    QSignalSpy centre(&plot, &SpectrumPlot::CenterFrequencyChanged);
    QSignalSpy demod(&plot, &SpectrumPlot::DemodFrequencyChanged);
    const int ruler_y = kSpectrumHeight - 10;
    send_mouse(QEvent::MouseButtonPress, QPoint(400, ruler_y), Qt::LeftButton);
    send_mouse(QEvent::MouseMove, QPoint(401, ruler_y), Qt::LeftButton);
    ASSERT_EQ(centre.count(), 1);
    EXPECT_DOUBLE_EQ(centre[0][0].toDouble(), kCentre - 100.0);
    sdr_settings.Rx[0].RxMode = MODE_CWH;
    send_mouse(QEvent::MouseMove, QPoint(396, ruler_y), Qt::LeftButton);
    ASSERT_EQ(centre.count(), 2);
    EXPECT_DOUBLE_EQ(centre[1][0].toDouble(), kCentre + 50.0);
    EXPECT_EQ(demod.count(), 0);
}

TEST_F(SpectrumPlotTest, WheelStepsTheDemodByTheModesStep)
{
    const struct {
        int mode;
        int delta;
        double expected;
    } cases[] = {
        {MODE_CWL, 120, kDemod + 10.0},
        {MODE_AM, 120, kDemod + 1000.0},
        {MODE_WFM, -120, kDemod - 11000.0},  // 7,091,000 cut to 10 kHz
        {MODE_LSB, 0, kDemod - 100.0},  // no delta steps down
    };
    for (const auto &c : cases) {
        tune(kCentre, kDemod, 2400.0);
        sdr_settings.Rx[0].RxMode = c.mode;
        QSignalSpy centre(&plot, &SpectrumPlot::CenterFrequencyChanged);
        QSignalSpy demod(&plot, &SpectrumPlot::DemodFrequencyChanged);
        wheel(c.delta);
        ASSERT_EQ(demod.count(), 1) << "mode " << c.mode;
        EXPECT_DOUBLE_EQ(demod[0][0].toDouble(), c.expected) << "mode " << c.mode;
        EXPECT_FALSE(demod[0][1].toBool());
        EXPECT_EQ(centre.count(), 0);
    }
}

TEST_F(SpectrumPlotTest, WheelOutOfTheViewMovesTheCentreByAGridStepFirst)
{
    tune(kCentre, 7150000.0, 2400.0);  // the view's right edge
    const double gridstep = plot.grid().gridstep;
    ASSERT_GT(gridstep, 0.0);
    QList<QString> order;
    double new_centre = 0.0;
    QObject::connect(&plot, &SpectrumPlot::CenterFrequencyChanged, [&](double f) {
        order << "centre";
        new_centre = f;
    });
    QObject::connect(&plot, &SpectrumPlot::DemodFrequencyChanged, [&](double f, bool resync) {
        order << QString("demod %1 %2").arg(f, 0, 'f', 0).arg(resync);
    });
    wheel(120);
    EXPECT_EQ(order, (QList<QString>{"centre", "demod 7150100 0"}));
    EXPECT_DOUBLE_EQ(new_centre, kCentre + gridstep);
}

TEST_F(SpectrumPlotTest, FramesAreDrawnOnlyWhenAskedAndOnlyWithNewData)
{
    QApplication::processEvents();
    EXPECT_EQ(row.calls, 0);  // the widget reads nothing by itself
    plot.UpdateSpectrum();
    EXPECT_EQ(row.calls, 0);  // nor while stopped
    plot.Start();
    for (int i = 0; i < 3; i++)
        plot.UpdateSpectrum();
    EXPECT_EQ(row.calls, 3);
    QApplication::processEvents();
    EXPECT_EQ(row.calls, 3);

    const QImage before = waterfall_image();
    EXPECT_NE(before.pixel(515, 0), qRgb(0, 0, 0));  // the carrier's colour
    row.count = 0;                                    // the analyzer has nothing new
    plot.UpdateSpectrum();
    EXPECT_EQ(waterfall_image(), before);
}

// Each frame's line enters at the top and moves down one line a frame, also
// once the waterfall has filled and its oldest lines drop out at the bottom.
TEST_F(SpectrumPlotTest, WaterfallShowsTheNewestLineOnTopAndOlderOnesBelowInOrder)
{
    constexpr int kLines = kHeight - kSpectrumHeight;
    constexpr int kFrames = kLines + 37;
    plot.setWaterfallLevel(-150);
    int frame_no = 0;
    plot.setPixelSource([&frame_no](bool, float *pixels, int capacity) {
        const int n = std::min(kWidth, capacity);
        for (int i = 0; i < n; i++)
            pixels[i] = float(-149.0 + (frame_no * 7 + i / 100) % 140);
        return n;
    });
    plot.Start();
    std::vector<QImage> newest;
    for (frame_no = 0; frame_no < kFrames; frame_no++) {
        plot.UpdateSpectrum();
        newest.push_back(plot.grab(QRect(0, kSpectrumHeight, kWidth, 1)).toImage());
    }
    const QImage waterfall = plot.grab(QRect(0, kSpectrumHeight, kWidth, kLines)).toImage();
    for (int line = 0; line < kLines; line++)
        ASSERT_EQ(waterfall.copy(0, line, kWidth, 1), newest[size_t(kFrames - 1 - line)]) << "line " << line;
}

// Levels that are not numbers or infinite, in the pass band and beside it:
// the trace, the waterfall and the pass-band reading the meters take are
// those of the same row with the floor in their place.
TEST_F(SpectrumPlotTest, NonFiniteLevelsAreDrawnAndReadAsTheFloor)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<int, float>> broken = {{100, nan}, {200, inf}, {300, -inf},
                                                       {500, inf}, {505, nan}, {510, -inf}, {520, inf}};
    bool floored = true;
    plot.setPixelSource([&](bool, float *pixels, int capacity) {
        const int n = row.fill(pixels, capacity);
        for (const auto &[column, level] : broken)
            pixels[column] = floored ? float(kSpectrumFloorDb) : level;
        return n;
    });
    plot.Start();
    auto picture = [this] { return plot.grab(QRect(0, 0, kWidth, kSpectrumHeight + 1)).toImage(); };
    const PeakInfo expected = frame();
    const QImage expected_picture = picture();
    floored = false;
    const PeakInfo got = frame();
    EXPECT_EQ(got.peak_pixel, expected.peak_pixel);
    EXPECT_EQ(got.peak_pixel, 515);
    EXPECT_DOUBLE_EQ(got.peak_level, expected.peak_level);
    EXPECT_DOUBLE_EQ(got.peak_frequency, expected.peak_frequency);
    EXPECT_DOUBLE_EQ(got.passband_average, expected.passband_average);
    EXPECT_TRUE(picture() == expected_picture) << "the trace or the newest waterfall line differs";
}

TEST_F(SpectrumPlotTest, InvertedSpectrumMirrorsTheWaterfall)
{
    plot.setInvertSpectrum(true);
    plot.Start();
    plot.UpdateSpectrum();
    const QImage line = waterfall_image();
    // The carrier at -40 dB is red-yellow on the palette, the floor blue.
    EXPECT_EQ(qRed(line.pixel(kWidth - 1 - 515, 0)), 255);
    EXPECT_EQ(qRed(line.pixel(515, 0)), 0);
}

TEST_F(SpectrumPlotTest, HoverLabelGoesFortyFramesAfterTheLastMove)
{
    plot.Start();
    auto label_area = [this] { return plot.grab(QRect(300, 80, 100, 20)).toImage(); };
    plot.UpdateSpectrum();
    const QImage without = label_area();
    send_mouse(QEvent::MouseMove, QPoint(300, 100), Qt::NoButton);
    for (int i = 0; i < 40; i++) {
        plot.UpdateSpectrum();
        ASSERT_NE(label_area(), without) << "frame " << i + 1;
    }
    plot.UpdateSpectrum();
    EXPECT_EQ(label_area(), without);
}

TEST_F(SpectrumPlotTest, ShortRowIsNotReadPastItsEnd)
{
    plot.Start();
    ASSERT_EQ(frame().peak_pixel, 515);  // the buffer now holds a carrier at 515
    row.count = 400;
    row.peak_column = -1;
    const PeakInfo peak = frame();  // the pass band lies past the short row
    EXPECT_DOUBLE_EQ(peak.peak_level, -150.0);
    EXPECT_DOUBLE_EQ(peak.passband_average, -150.0);
    // The short row still paints the whole waterfall line.
    const QImage line = waterfall_image();
    EXPECT_NE(line.pixel(kWidth - 2, 0), qRgb(0, 0, 0));
}

TEST_F(SpectrumPlotTest, ZeroSpanMapsNothingAndTunesNothing)
{
    plot.setSampleRate(0.0);
    plot.DrawBackground();
    EXPECT_DOUBLE_EQ(plot.range().hz_per_pixel, 0.0);
    EXPECT_EQ(plot.range().center_x, -1);
    EXPECT_EQ(plot.range().passband_start, -1);
    EXPECT_EQ(plot.grid().gridlines, 0);
    QSignalSpy demod(&plot, &SpectrumPlot::DemodFrequencyChanged);
    send_mouse(QEvent::MouseButtonPress, QPoint(300, 40), Qt::LeftButton);
    EXPECT_EQ(demod.count(), 0);
    plot.Start();
    EXPECT_DOUBLE_EQ(frame().peak_level, -150.0);
}

TEST_F(SpectrumPlotTest, ZeroWidthDrawsNothing)
{
    plot.resize(0, kHeight);
    QApplication::processEvents();
    plot.Start();
    plot.DrawBackground();
    plot.UpdateSpectrum();
    EXPECT_EQ(row.calls, 0);
    int top, bottom, width, height;
    plot.GetSpectrumGeometry(&top, &bottom, &width, &height);
    EXPECT_EQ(width, 0);
}

// Whatever the height, the two panes and what they round off cover the
// widget: the panadapter fills no background of its own, so a row it left
// would show what lies behind it (here magenta).
TEST_F(SpectrumPlotTest, EveryRowIsPaintedAtHeightsThePanesDoNotDivide)
{
    for (const int height : {kHeight, kHeight + 1, kHeight + 2, kHeight + 3, kHeight + 4}) {
        SCOPED_TRACE(height);
        plot.resize(kWidth, height);
        plot.Stop();
        QImage image(plot.size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        plot.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        int background = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                background += image.pixelColor(x, y) == QColor(Qt::magenta) ? 1 : 0;
        EXPECT_EQ(background, 0);
    }
}

TEST_F(SpectrumPlotTest, GeometryOfBothPanes)
{
    int top, bottom, width, height;
    plot.GetSpectrumGeometry(&top, &bottom, &width, &height);
    EXPECT_EQ(std::vector<int>({top, bottom, width, height}),
              std::vector<int>({0, kSpectrumHeight - 1, kWidth, kSpectrumHeight}));
    plot.GetWaterfallGeometry(&top, &bottom, &width, &height);
    EXPECT_EQ(std::vector<int>({top, bottom, width, height}),
              std::vector<int>({0, kHeight * 40 / 100 - 1, kWidth, kHeight * 40 / 100}));
}

TEST_F(SpectrumPlotTest, WiderThanTheDefaultBuffersTakesTheWholeRow)
{
    plot.resize(9000, kHeight);
    QApplication::processEvents();
    tune(kCentre, kDemod, 2400.0);
    row.count = 9000;
    row.peak_column = 8600;
    plot.Start();
    plot.UpdateSpectrum();
    EXPECT_EQ(row.calls, 1);
    const QImage line = plot.grab(QRect(0, kSpectrumHeight, 9000, 1)).toImage();
    EXPECT_NE(line.pixel(8600, 0), line.pixel(8590, 0));
}

// A screenshot for people to look at: a few carriers over noise, one of them
// drifting, after enough frames to fill the waterfall.
TEST_F(SpectrumPlotTest, Screenshot)
{
    plot.resize(1370, 400);
    QApplication::processEvents();
    sdr_settings.Rx[0].RxMode = MODE_USB;
    plot.setSampleRate(192000.0);
    plot.setFilterWidth(2700.0);
    plot.setFrequencies(7100000.0, 7074000.0);
    plot.DrawBackground();
    int frame_no = 0;
    plot.setPixelSource([&frame_no](bool, float *pixels, int capacity) {
        const int n = std::min(1370, capacity);
        for (int i = 0; i < n; i++) {
            const double noise = 4.0 * std::sin(i * 1.3 + frame_no) * std::cos(i * 0.37);
            pixels[i] = float(-125.0 + noise);
        }
        auto carrier = [&](double column, double level, double width) {
            for (int i = 0; i < n; i++) {
                const double d = (i - column) / width;
                pixels[i] = std::max(pixels[i], float(level - 6.0 * d * d));
            }
        };
        carrier(499.0, -55.0, 3.0);
        carrier(900.0 + 40.0 * std::sin(frame_no / 15.0), -70.0, 4.0);
        carrier(1200.0, -85.0, 1.5);
        return n;
    });
    send_mouse(QEvent::MouseMove, QPoint(900, 100), Qt::NoButton);
    plot.Start();
    for (frame_no = 0; frame_no < 160; frame_no++)
        plot.UpdateSpectrum();
    PeakInfo peak;
    plot.GetPeakInfo(&peak);
    EXPECT_NEAR(peak.peak_level, -55.0, 0.5);
    const QString path = save_screenshot(&plot, "spectrum_plot");
    EXPECT_FALSE(QImage(path).isNull());
}

QStringList *traced = nullptr;
void collect_trace(QtMsgType, const QMessageLogContext &, const QString &message)
{
    traced->append(message);
}

TEST_F(SpectrumPlotTest, TraceLinesWhenTracing)
{
    QStringList lines;
    traced = &lines;
    debug_trace = 1;
    debug_enabled = 1;
    const QtMessageHandler previous = qInstallMessageHandler(collect_trace);
    plot.setSpectrumRange(3);
    plot.Start();
    plot.UpdateSpectrum();
    send_mouse(QEvent::MouseButtonPress, QPoint(300, 40), Qt::LeftButton);
    send_mouse(QEvent::MouseMove, QPoint(301, 40), Qt::LeftButton);
    wheel(120);
    qInstallMessageHandler(previous);
    debug_trace = 0;
    debug_enabled = 0;
    traced = nullptr;
    for (const char *line : {"setSpectrumRange: 3", "gridstep 10000.0 Hz results in 10 gridlines",
                             "Max frequency: 7.1500", "MousePressEvent: (300, 40)",
                             "MousePressEvent: DemodFrequencyChanged to: 7080000.00000, resync=false",
                             "MouseMoveEvent: DemodFrequencyChanged to: 7080100.00000, resync=false",
                             "WheelEvent: DemodFrequencyChanged to: 7080200.00000, resync=false"})
        EXPECT_TRUE(lines.contains(line)) << line;
}

// The arithmetic behind the widget.

TEST(SpectrumView, PassBandIsCutAtTheEdgesOfTheView)
{
    SpectrumTuning t{kRate, 0.0, 0.5, kCentre, 7050000.0 + 3 * 100.0, 2400.0};
    SpectrumRange r = spectrum_range(t, kWidth, kWidth);
    EXPECT_EQ(r.passband_start, 0);
    EXPECT_EQ(r.passband_end, 3 + 12);  // right end kept
    t.demod_frequency = 7050000.0 + 995 * 100.0;
    r = spectrum_range(t, kWidth, kWidth);
    EXPECT_EQ(r.passband_end, kWidth);  // 999 - 983 would be even
    EXPECT_EQ(r.passband_start, 983);
    t.filter_width = 1e6;  // wider than the view: both ends cut
    r = spectrum_range(t, kWidth, kWidth);
    EXPECT_EQ(r.passband_start, 0);
    EXPECT_LE(r.passband_end, kWidth);
    t.filter_width = 2400.0;  // tuned past the end of a shorter pixel row
    EXPECT_EQ(spectrum_range(t, kWidth, 400).passband_start, -1);
    t.filter_width = 0.0;  // at least 21 pixels wide
    t.demod_frequency = kDemod;
    r = spectrum_range(t, kWidth, kWidth);
    EXPECT_EQ(r.passband_end - r.passband_start, 21);
}

// The marker lies over what is heard: above the dial in USB, below it in
// LSB, about it in AM.
TEST(SpectrumView, PassBandMarkerSpansTheFilterEdgesAboutTheDemodFrequency)
{
    struct Case {
        double low, high;
        int start, end;  // columns at 100 Hz each, demod at column 510
    };
    for (const Case c : {Case{150, 2850, 512, 539}, Case{-2850, -150, 482, 509},
                         Case{-3000, 3000, 480, 541}}) {
        SCOPED_TRACE(c.low);
        SpectrumTuning t{kRate, 0.0, 0.5, kCentre, kDemod, c.high - c.low, (c.low + c.high) / 2};
        const SpectrumRange r = spectrum_range(t, kWidth, kWidth);
        EXPECT_EQ(r.passband_start, c.start);
        EXPECT_EQ(r.passband_end, c.end);
    }
}

// One tone spread by the window over a few bins, several bins to a pixel:
// the band's power is the tone's level; noise of equal power per bin reads
// its power in the band.
TEST(SpectrumView, PassBandAverageIsThePowerInTheBand)
{
    SpectrumTuning t{kRate, 0.0, 0.5, kCentre, kDemod, 2400.0, 0.0};
    const SpectrumRange r = spectrum_range(t, kWidth, kWidth);
    const PixelPower power{3.0, 2.0};  // 3 bins a pixel, a tone over 2 bins
    std::vector<float> row(kWidth, -200.0f);
    // Tone at -30 dB: bins around it hold its power times the window's
    // shape, 2 bins' worth in all; the pixels hold the mean of their bins.
    const double tone = std::pow(10.0, -3.0);
    row[510] = float(10.0 * std::log10(tone * 1.5 / 3.0));  // 1.5 bins' worth
    row[511] = float(10.0 * std::log10(tone * 0.5 / 3.0));  // the rest
    EXPECT_NEAR(spectrum_peak(row.data(), kWidth, r, 0.0, power).passband_average, -30.0, 1e-3);
    // Noise of -100 dB in every bin: the band holds (columns x 3) bins of it,
    // seen through a window 2 bins wide.
    std::fill(row.begin(), row.end(), -100.0f);
    const int columns = r.passband_end - r.passband_start;
    EXPECT_NEAR(spectrum_peak(row.data(), kWidth, r, 0.0, power).passband_average,
                -100.0 + 10.0 * std::log10(columns * 3.0 / 2.0), 1e-3);
}

TEST(SpectrumView, PanHasNoEffectWithoutZoom)
{
    SpectrumTuning t{kRate, 0.0, 0.9, kCentre, kDemod, 2400.0};
    EXPECT_DOUBLE_EQ(spectrum_range(t, kWidth, kWidth).pan_shift, 0.0);
    t.zoom = 0.5;
    const SpectrumRange r = spectrum_range(t, kWidth, kWidth);
    EXPECT_DOUBLE_EQ(r.pan_shift, 50000.0 * 0.4);
    EXPECT_DOUBLE_EQ(r.hz_per_pixel, 50.0);
}

TEST(SpectrumView, EmptyViewsMapNothing)
{
    const SpectrumTuning cases[] = {
        {0.0, 0.0, 0.5, kCentre, kDemod, 2400.0},    // no span
        {kRate, 1.0, 0.5, kCentre, kDemod, 2400.0},  // all zoomed away
        {NAN, 0.0, 0.5, kCentre, kDemod, 2400.0},
    };
    for (const SpectrumTuning &t : cases) {
        for (int width : {0, kWidth}) {
            const SpectrumRange r = spectrum_range(t, width, kWidth);
            EXPECT_DOUBLE_EQ(r.hz_per_pixel, 0.0);
            EXPECT_EQ(r.center_x, -1);
            EXPECT_EQ(r.passband_start, -1);
            EXPECT_EQ(spectrum_grid(r, kCentre, width).gridlines, 0);
            float row[4] = {-10, -10, -10, -10};
            EXPECT_DOUBLE_EQ(spectrum_peak(row, 4, r, 0.0).peak_level, -150.0);
        }
    }
    const SpectrumRange r = spectrum_range({kRate, 0.0, 0.5, kCentre, kDemod, 2400.0}, 0, 0);
    EXPECT_EQ(spectrum_grid(r, kCentre, 0).gridlines, 0);
}

TEST(SpectrumView, GridStepGivesAtLeastFiveLinesAndLabelsNameTheirLines)
{
    const SpectrumRange r = spectrum_range({kRate, 0.0, 0.5, kCentre, kDemod, 0.0}, kWidth, kWidth);
    const SpectrumGrid g = spectrum_grid(r, kCentre, kWidth);
    EXPECT_DOUBLE_EQ(g.gridstep, 10000.0);  // 25 kHz gives only four lines
    EXPECT_EQ(g.grid_pixels, 100);
    EXPECT_EQ(g.gridlines, 10);
    EXPECT_EQ(g.origin_x, 100);  // centre column 500 reduced while above 100
    EXPECT_DOUBLE_EQ(g.origin_freq, 7060000.0);
}

TEST(SpectrumView, GridStaysOnTheCentresRasterWhenTheCentreIsOutOfView)
{
    // Zoomed to a quarter and panned fully right: the centre lies left of the view.
    const SpectrumRange r = spectrum_range({kRate, 0.75, 1.0, kCentre, kDemod, 0.0}, kWidth, kWidth);
    ASSERT_EQ(r.center_x, -1);
    const SpectrumGrid g = spectrum_grid(r, kCentre, kWidth);
    EXPECT_GE(g.origin_x, 0);
    EXPECT_LT(g.origin_x, g.grid_pixels);
    EXPECT_DOUBLE_EQ(g.origin_freq, r.min_freq + g.origin_x * r.hz_per_pixel);
    const double steps = (g.origin_freq - kCentre) / g.gridstep;
    EXPECT_NEAR(steps, std::round(steps), 1e-6);
}

TEST(SpectrumView, ScaleDivisions)
{
    EXPECT_DOUBLE_EQ(spectrum_scale(0.0).divisions, 15.0);
    EXPECT_DOUBLE_EQ(spectrum_scale(-100.0).divisions, 5.0);
    const SpectrumScale flat = spectrum_scale(-150.0);  // no span left
    EXPECT_DOUBLE_EQ(flat.span, 10.0);
    EXPECT_EQ(spectrum_trace_y(-150.0, flat, 180), -180);  // above the top, clipped by the painter
    EXPECT_EQ(spectrum_trace_y(NAN, spectrum_scale(0.0), 150), 140);
}

TEST(SpectrumView, TuningSteps)
{
    const std::pair<int, double> steps[] = {{MODE_LSB, 100}, {MODE_USB, 100}, {MODE_CWL, 10},
                                            {MODE_CWH, 10},  {MODE_FM, 5000}, {MODE_AM, 1000},
                                            {MODE_SAM, 1000}, {MODE_WFM, 10000}, {MODE_DIGU, 100},
                                            {11, 100},        {-3, 100},      {99, 100}};
    for (auto [mode, step] : steps)
        EXPECT_DOUBLE_EQ(spectrum_tuning_step(mode), step) << "mode " << mode;
    EXPECT_DOUBLE_EQ(spectrum_snap(-1234.0, 100.0), -1200.0);
    EXPECT_DOUBLE_EQ(spectrum_snap(1234.0, 0.0), 1234.0);
}

TEST(SpectrumView, WaterfallColours)
{
    EXPECT_EQ(spectrum_waterfall_index(-150.0, -150.0), 0);
    EXPECT_EQ(spectrum_waterfall_index(-75.0, -150.0), 128);
    EXPECT_EQ(spectrum_waterfall_index(-151.0, -150.0), 0);
    EXPECT_EQ(spectrum_waterfall_index(5.0, -100.0), 12);  // above 0 dB wraps
    EXPECT_EQ(spectrum_waterfall_index(0.0, 0.0), 255);
    EXPECT_EQ(spectrum_waterfall_index(-3.0, 0.0), 0);
    EXPECT_EQ(spectrum_waterfall_index(NAN, -150.0), 0);
    EXPECT_EQ(spectrum_waterfall_index(INFINITY, -150.0), 0);
    const std::pair<int, QRgb> colours[] = {
        {0, qRgb(0, 0, 0)},       {42, qRgb(0, 0, 249)},    {43, qRgb(0, 0, 255)},
        {87, qRgb(0, 255, 255)},  {120, qRgb(0, 255, 0)},   {154, qRgb(255, 255, 0)},
        {217, qRgb(255, 0, 0)},   {255, qRgb(255, 0, 128)},
    };
    for (auto [index, rgb] : colours)
        EXPECT_EQ(spectrum_waterfall_colour(index), rgb) << "entry " << index;
}

TEST(SpectrumView, PeakFirstOfEqualMaximaWins)
{
    const SpectrumRange r = spectrum_range({kRate, 0.0, 0.5, kCentre, kDemod, 2400.0}, kWidth, kWidth);
    std::vector<float> row(kWidth, -100.0f);
    row[500] = row[505] = -30.0f;
    EXPECT_EQ(spectrum_peak(row.data(), kWidth, r, 0.0).peak_pixel, 500);
}

}  // namespace
