// The CW decoder window's spectrum: the decoder's last frame as a filled
// trace over a grid with the pass band and the tone marker, and below it a
// waterfall that scrolls down one line per refresh. GUI thread only.
#pragma once

#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

constexpr int kCwPlotMaxWidth = 2048;

class CwSpectrumPlot : public QFrame {
    Q_OBJECT
public:
    explicit CwSpectrumPlot(QWidget *parent = nullptr);
    ~CwSpectrumPlot() override;

    void Start() { running = true; }
    void Stop() { running = false; }
    bool IsRunning() const { return running; }
    void SetNumBins(int bins);
    void SetTone(double hz) { tone_hz = hz; }
    void SetBandwidth(double hz) { width_hz = hz; }
    void SetScale(double f_min, double f_max, double l_min, double l_max);
    void DrawBackground();
    void UpdateSpectrum();

    QSize sizeHint() const override { return {180, 180}; }
    QSize minimumSizeHint() const override { return {50, 50}; }

    // What the drawing derived, for tests.
    int ToneColumn() const { return tone_x; }
    int BandLeft() const { return band_left; }
    int BandRight() const { return band_right; }
    const QColor &PaletteEntry(int i) const { return colours[size_t(i & 255)]; }
    const QPixmap &TracePixmap() const { return trace_pixmap; }
    const QPixmap &WaterfallPixmap() const { return waterfall; }
    static int WaterfallIndex(float value, double level_max);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSize widget_size{0, 0};
    int num_bins = 16;
    double tone_hz = 0.0;
    double width_hz = 1000.0;
    double level_min = 0.0;
    double level_max = 10.0;
    double freq_min = 0.0;
    double freq_max = 3000.0;
    double freq_label_step = 300.0;
    double freq_span = 3000.0;
    double level_span = 10.0;
    double hz_per_pixel = 1.0;
    int band_left = 0;
    int band_right = 0;
    int tone_x = 0;
    bool running = false;
    QRect plot_rect;
    QRect scale_rect;
    std::array<QColor, 256> colours;
    QPixmap background;
    QPixmap trace_pixmap;
    QPixmap waterfall;
    int split_percent = 50;
    std::array<float, kCwPlotMaxWidth + 2> trace{};
    std::array<QPoint, kCwPlotMaxWidth + 2> points{};
};
