// The composed trace frame against the painter drawing the same trace over
// the background at the line's opacity: they agree pixel for pixel, except
// that the painter blends the line twice where two of its segments meet on
// one pixel, and the composed line is blended once everywhere.
#include "window_fixture.h"

#include "mainwindow/spectrum_trace.h"
#include "mainwindow/spectrum_trace_line.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRectF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 60;
constexpr int kBase = kHeight - 22;
constexpr double kOpacity = 0.7;
const QColor kFill(128, 128, 128);

// A background with every kind of pixel the trace meets: a gradient, grid
// lines and a half-transparent band.
QImage make_background()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, kHeight);
    gradient.setColorAt(0, QColor(0, 0, 0));
    gradient.setColorAt(1, QColor(0, 0, 140));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    for (int x = 10; x < kWidth; x += 25)
        painter.drawLine(x, 1, x, kBase);
    painter.setOpacity(0.4);
    painter.fillRect(40, 1, 17, kHeight - 22, Qt::gray);
    return image;
}

// What the painter makes of the trace drawn directly.
QImage painted(const QImage &background, const std::vector<QPointF> &points)
{
    const int n = int(points.size()) - 2;
    QImage image = background.copy();
    QPainter painter(&image);
    painter.setOpacity(kOpacity);
    std::vector<QRectF> columns;
    for (int i = 0; i < n; i++) {
        const QPointF &p = points[size_t(i + 1)];
        const double right = points[size_t(i + 2)].x();
        columns.push_back(QRectF(p.x(), p.y(), std::max(1.0, right - p.x()), kBase - p.y()).normalized());
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFill);
    painter.drawRects(columns.data(), n);
    painter.setPen(Qt::white);
    painter.drawPolyline(points.data(), n + 2);
    painter.drawLine(points.back(), points.front());
    return image;
}

// n levels across the width, as the panadapter places them.
std::vector<QPointF> trace(int n, const std::function<int(int)> &y_of)
{
    std::vector<QPointF> points{QPointF(0, kBase)};
    for (int i = 0; i < n; i++)
        points.push_back(QPointF(int(i * kWidth / n), y_of(i)));
    points.push_back(QPointF(kWidth, kBase));
    return points;
}

// The line blended once more over a pixel.
QRgb line_over(QRgb pixel)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, pixel);
    QPainter painter(&image);
    painter.setOpacity(kOpacity);
    painter.setPen(Qt::white);
    painter.drawPoint(0, 0);
    painter.end();
    return image.pixel(0, 0);
}

struct Case {
    const char *name;
    std::vector<QPointF> points;
};

}  // namespace

TEST(SpectrumTrace, ComposedFrameEqualsTheTracePaintedOverTheBackground)
{
    ensure_application();
    const QImage background = make_background();
    const SpectrumTraceLayers layers = spectrum_trace_layers(background, kFill, kOpacity);
    const std::vector<Case> cases = {
        {"jagged noise", trace(kWidth, [](int i) { return 30 + int(8 * std::sin(i * 1.7)); })},
        {"a carrier", trace(kWidth, [](int i) { return i == 60 ? 3 : 32; })},
        {"flat on the base", trace(kWidth, [](int) { return kBase; })},
        {"below the base and off the bottom", trace(kWidth, [](int i) { return kBase + i % 30; })},
        {"above the top", trace(kWidth, [](int i) { return -5 + i % 9; })},
        {"fewer levels than columns", trace(37, [](int i) { return 10 + 3 * i % 25; })},
        {"a single level", trace(1, [](int) { return 20; })},
    };
    for (const Case &c : cases) {
        const int n = int(c.points.size()) - 2;
        SpectrumTraceFrame frame;
        spectrum_compose_trace(layers, c.points.data(), n, kBase, frame);
        const QImage &out = frame.image;
        const QImage expected = painted(background, c.points);
        int differing = 0;
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                if (out.pixel(x, y) != expected.pixel(x, y) && expected.pixel(x, y) != line_over(out.pixel(x, y)))
                    differing++;
        EXPECT_EQ(differing, 0) << c.name;
    }
}

// A frame restores only the rows the one before it drew on; each must still
// look as if composed afresh, also after a new background or a drawing
// of the owner's own, and it names every row that changed.
TEST(SpectrumTrace, EachFrameStartsFromTheBackground)
{
    ensure_application();
    const QImage background = make_background();
    const SpectrumTraceLayers layers = spectrum_trace_layers(background, kFill, kOpacity);
    QImage other_background = background.copy();
    other_background.fill(Qt::darkGreen);
    const SpectrumTraceLayers other_layers = spectrum_trace_layers(other_background, kFill, kOpacity);
    const std::vector<QPointF> high = trace(kWidth, [](int i) { return 5 + i % 3; });
    const std::vector<QPointF> low = trace(kWidth, [](int i) { return 35 - i % 2; });
    auto fresh = [](const SpectrumTraceLayers &l, const std::vector<QPointF> &points) {
        SpectrumTraceFrame frame;
        spectrum_compose_trace(l, points.data(), kWidth, kBase, frame);
        return frame.image;
    };

    SpectrumTraceFrame frame;
    spectrum_compose_trace(layers, high.data(), kWidth, kBase, frame);
    QImage before = frame.image.copy();
    SpectrumTraceRows rows = spectrum_compose_trace(layers, low.data(), kWidth, kBase, frame);
    EXPECT_EQ(frame.image, fresh(layers, low));  // nothing of the higher trace is left
    for (int y = 0; y < kHeight; y++) {
        if (y < rows.first || y > rows.last) {
            EXPECT_EQ(frame.image.copy(0, y, kWidth, 1), before.copy(0, y, kWidth, 1)) << "row " << y;
        }
    }
    EXPECT_EQ(rows.first, 5);  // where the higher trace was

    spectrum_compose_trace(other_layers, low.data(), kWidth, kBase, frame);
    EXPECT_EQ(frame.image, fresh(other_layers, low));

    frame.image.fill(Qt::red);  // the owner's label, say
    frame.touch_all();
    rows = spectrum_compose_trace(other_layers, low.data(), kWidth, kBase, frame);
    EXPECT_EQ(frame.image, fresh(other_layers, low));
    EXPECT_EQ(rows.first, 0);
    EXPECT_EQ(rows.last, kHeight - 1);
}

// Frame after frame, each set only where its line or its fill moved from the
// frame before, the picture equals the same trace composed afresh, whatever
// the trace did in between: noise, a carrier coming and going, a trace
// under the base or above the top, fewer levels than columns, a flat line.
TEST(SpectrumTrace, AFrameBuiltOnTheLastEqualsOneComposedAfresh)
{
    ensure_application();
    const QImage background = make_background();
    const SpectrumTraceLayers layers = spectrum_trace_layers(background, kFill, kOpacity);
    std::vector<std::vector<QPointF>> frames;
    for (int k = 0; k < 6; k++)
        frames.push_back(trace(kWidth, [k](int i) { return 28 + int(9 * std::sin(i * 1.3 + k)); }));
    frames.push_back(trace(kWidth, [](int i) { return i == 60 ? 2 : 33; }));
    frames.push_back(trace(kWidth, [](int i) { return i == 61 ? 4 : 31 + i % 2; }));
    frames.push_back(trace(kWidth, [](int i) { return kBase + 3 + i % 20; }));
    frames.push_back(trace(kWidth, [](int i) { return -4 + i % 7; }));
    frames.push_back(trace(37, [](int i) { return 12 + 5 * i % 23; }));
    frames.push_back(trace(kWidth, [](int) { return kBase; }));
    frames.push_back(trace(kWidth, [](int i) { return 20 + i % 5; }));
    frames.push_back(trace(1, [](int) { return 15; }));
    frames.push_back(trace(kWidth, [](int i) { return 30 - i % 4; }));
    // A peak on the last column of a run of columns falling to half its
    // height: its line's fall into the next column goes, where that
    // column's fill stays as it was.
    frames.push_back(trace(kWidth, [](int i) { return i == 31 ? 3 : 30; }));
    frames.push_back(trace(kWidth, [](int i) { return i == 31 ? 17 : 30; }));
    frames.push_back(trace(kWidth, [](int i) { return i == 63 ? 2 : i == 64 ? 9 : 30; }));
    frames.push_back(trace(kWidth, [](int i) { return i == 64 ? 9 : 30; }));

    SpectrumTraceFrame frame;
    for (size_t k = 0; k < frames.size(); k++) {
        const std::vector<QPointF> &points = frames[k];
        const int n = int(points.size()) - 2;
        const QImage before = frame.image.copy();
        const SpectrumTraceRows rows = spectrum_compose_trace(layers, points.data(), n, kBase, frame);
        SpectrumTraceFrame fresh;
        spectrum_compose_trace(layers, points.data(), n, kBase, fresh);
        EXPECT_EQ(frame.image, fresh.image) << "frame " << k;
        if (k == 0)
            continue;
        for (int y = 0; y < kHeight; y++) {
            if (y < rows.first || y > rows.last) {
                EXPECT_EQ(frame.image.copy(0, y, kWidth, 1), before.copy(0, y, kWidth, 1))
                    << "frame " << k << " row " << y;
            }
        }
    }
}

// The trace's own line walker sets exactly the pixels the painter sets for
// the same polyline with a one-pixel pen: over generated traces of every
// kind the panadapter meets (noise of any depth, a lone carrier, flat runs
// with one-pixel steps, levels far above and below the image, more levels
// than columns and fewer), on small panes and panadapter-sized ones.
TEST(SpectrumTrace, LineHasThePaintersPixels)
{
    ensure_application();
    std::mt19937 random(7);
    auto below = [&random](int n) { return int(random() % unsigned(n)); };
    std::vector<uint8_t> seen;
    std::vector<SpectrumPixel> pixels;
    int differing_traces = 0;
    for (int t = 0; t < 2000; t++) {
        const bool large = t % 16 == 0;
        const int w = large ? 800 + below(900) : 3 + below(120);
        const int h = large ? 100 + below(300) : 3 + below(60);
        const int n = 1 + below(2 * w);
        const int depth = 1 + below(h), offset = below(h + 20) - 10;
        const int base = h - 1 - below(5);
        const int kind = t % 5;
        std::vector<QPointF> points{QPointF(0, base)};
        for (int i = 0; i < n; i++) {
            const int y = kind == 0   ? offset + below(depth)
                          : kind == 1 ? (i == n / 2 ? 1 : offset + below(3))
                          : kind == 2 ? below(h + 10) - 5
                          : kind == 3 ? below(4 * h) - 2 * h
                                      : (i % 7 < 3 ? offset : offset + below(2));
            points.push_back(QPointF(int(qint64(i) * w / n), y));
        }
        points.push_back(QPointF(w, base));

        QImage painted(w, h, QImage::Format_ARGB32_Premultiplied);
        painted.fill(0);
        QPainter painter(&painted);
        painter.setPen(Qt::white);
        painter.drawPolyline(points.data(), int(points.size()));
        painter.end();
        QImage walked(w, h, QImage::Format_ARGB32_Premultiplied);
        walked.fill(0);
        pixels.clear();
        spectrum_line_pixels(points.data(), int(points.size()), w, h, seen, pixels);
        for (const SpectrumPixel &p : pixels)
            walked.setPixel(p.x, p.y, 0xffffffffu);
        differing_traces += painted != walked;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 0) << "trace " << t;
        std::set<std::pair<int, int>> distinct;
        for (const SpectrumPixel &p : pixels)
            distinct.insert({p.x, p.y});
        EXPECT_EQ(distinct.size(), pixels.size()) << "trace " << t;
    }
    EXPECT_EQ(differing_traces, 0);
}
