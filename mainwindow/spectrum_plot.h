// The panadapter: spectrum trace over a cached grid in the upper 60 % and a
// scrolling waterfall below. It only draws and reports what the operator
// asks for (a new demod frequency, a drag of the centre); the owner tunes
// and feeds the frequencies back through setFrequencies.
#pragma once

#include "mainwindow/spectrum_plot_view.h"
#include "mainwindow/spectrum_trace.h"

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLine>
#include <QPixmap>
#include <QRect>

#include <functional>
#include <vector>

// Where each frame's pixel row comes from: fills `pixels` (room for
// `capacity` levels in dB, left to right) from the receive analyzer when
// `show_rx`, else from the transmit analyzer, and returns the number of
// levels written, 0 when the analyzer has nothing new.
using SpectrumPixelSource = std::function<int(bool show_rx, float *pixels, int capacity)>;

class SpectrumPlot : public QFrame {
    Q_OBJECT
public:
    explicit SpectrumPlot(QWidget *parent = nullptr);
    ~SpectrumPlot() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void setPixelSource(SpectrumPixelSource source);

    void Start();
    void Stop();
    void setSampleRate(double rate);
    void setNumPixels(int pixels);
    void setPanZoom(double pan, double zoom);
    void setFilterWidth(double width);
    // The receive pass band's edges relative to the demod frequency.
    void setPassband(double low_hz, double high_hz);
    void setPixelPower(const PixelPower &power);
    void setFrequencies(double centre, double demod);
    void setInvertSpectrum(bool invert);
    void setSpectrumRange(int value);
    void setWaterfallLevel(int level);
    void setTxDisplay(int tx);

    void DrawBackground();
    void UpdateSpectrum();
    void GetPeakInfo(PeakInfo *info) const;
    void GetSpectrumGeometry(int *top, int *bottom, int *width, int *height) const;
    void GetWaterfallGeometry(int *top, int *bottom, int *width, int *height) const;
    double TuningStep(int rx_block) const;

    bool isRunning() const { return running; }
    const SpectrumRange &range() const { return view; }
    const SpectrumGrid &grid() const { return grid_lines; }

signals:
    void CenterFrequencyChanged(double freq);
    void DemodFrequencyChanged(double freq, bool resync);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ComputeFrequencyRange();
    void DrawScale(QPainter &painter, int h);
    void DrawFrequencyGrid(QPainter &painter, int w, int h);
    void DrawMarkers(QPainter &painter, int h);
    void ScrollWaterfall(int n);
    // Draws the trace pane and returns the rows of it that changed.
    SpectrumTraceRows DrawTrace(int n);
    void DrawHoverLabel(QPainter &painter);
    // Tunes the demodulator to the column under a press or a demod drag.
    void TuneToColumn(int x, bool pressed);
    float LevelAt(int i, int n) const;
    QColor TableColour(int index) const;

    SpectrumPixelSource pixel_source;
    QSize widget_size{0, 0};
    bool ruler_drag = false;
    bool demod_drag = false;
    int drag_x = 0;
    bool stats_pending = true;
    SpectrumStatistics stats;
    PeakInfo peak_info;
    PixelPower pixel_power;

    bool hover_visible = false;
    int hover_frames = 0;
    int hover_x = 0;
    QRect hover_rect{0, 0, 100, 20};
    QLine hover_line;
    double hover_frequency = 0.0;

    SpectrumTuning tuning;
    SpectrumRange view;
    SpectrumScale scale = spectrum_scale(0.0);
    SpectrumGrid grid_lines;
    double tuning_step = 100.0;
    int num_pixels = 0;
    const bool fill_trace = true;
    bool running = false;
    bool show_rx = true;
    bool invert_spectrum = false;
    double waterfall_level = kSpectrumFloorDb;

    QRect spectrum_rect;
    QRect ruler_rect;
    QRect tuning_area;
    QRgb waterfall_palette[256];
    QImage background_image;
    SpectrumTraceLayers trace_layers;  // made from the background when it changes
    SpectrumTraceFrame trace_frame;  // the trace pane as shown
    // A ring of lines: each frame writes one line above the last instead of
    // moving the whole picture down; waterfall_top is the newest line.
    QPixmap waterfall_pixmap;
    int waterfall_top = 0;
    QImage waterfall_line;  // the waterfall's new line

    // Sized at resize to the widest row a frame can have, so a frame
    // allocates nothing.
    std::vector<float> display_pixels;
    std::vector<QPointF> trace_points;
};
