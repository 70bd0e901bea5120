// The panadapter's frame. For now it keeps the settings the main window
// hands it and reserves the area; the drawing comes with the display.
#pragma once

#include <QFrame>

class SpectrumPlot : public QFrame {
    Q_OBJECT
public:
    explicit SpectrumPlot(QWidget *parent = nullptr);

    void Start() { running = true; }
    void Stop() { running = false; }
    bool IsRunning() const { return running; }
    void setSampleRate(double hz) { sample_rate = hz; }
    void setNumPixels(int pixels) { num_pixels = pixels; }
    void setPanZoom(double p, double z) { pan = p; zoom = z; }
    void setFilterWidth(double hz) { filter_width = hz; }
    void setFrequencies(double centre, double demod)
    {
        center_frequency = centre;
        demod_frequency = demod;
    }
    void setInvertSpectrum(bool invert) { invert_spectrum = invert; }
    void setSpectrumRange(int value) { top_db = -10.0 * value; }
    void setWaterfallLevel(int db) { waterfall_level = db; }
    void setTxDisplay(int tx) { show_rx = tx == 0; }
    void DrawBackground() {}
    void UpdateSpectrum() {}
    void GetSpectrumGeometry(int *top, int *bottom, int *width, int *height) const;
    void GetWaterfallGeometry(int *top, int *bottom, int *width, int *height) const;

    double FilterWidth() const { return filter_width; }
    double CenterFrequency() const { return center_frequency; }
    double DemodFrequency() const { return demod_frequency; }
    bool ShowsRx() const { return show_rx; }

signals:
    void CenterFrequencyChanged(double freq);
    void DemodFrequencyChanged(double freq, bool resync);

private:
    bool running = false;
    bool show_rx = true;
    bool invert_spectrum = false;
    int num_pixels = 0;
    double sample_rate = 0.0;
    double pan = 0.5;
    double zoom = 0.0;
    double filter_width = 0.0;
    double center_frequency = 0.0;
    double demod_frequency = 0.0;
    double top_db = 0.0;
    double waterfall_level = -150.0;
};
