// The "CW Decoder" window: the decoded text, the decoder's statistics and
// spectrum, and the sliders for its tone, bandwidth, speed and speed range.
// The main window opens and deletes it; the decoder it starts outlives it.
#pragma once

#include <QWidget>

#include <memory>

class CwDecoder;
class Ui_CwDecoderForm;

class CwDecoderForm : public QWidget {
    Q_OBJECT
public:
    explicit CwDecoderForm(QWidget *parent = nullptr);
    ~CwDecoderForm() override;

    // A new decoder from the settings of this moment replaces the current
    // one, and the spectrum starts drawing.
    void StartDecoder();
    void StopSpectrum();
    // SDR thread: one block of receive audio to the current decoder, if any.
    // It touches nothing of any window.
    static void ProcessSamples(const double *samples, int channels, int frames);
    void UpdateStatistics();

    // Display only: the plot and the labels.
    void SetTone(double hz);
    void SetBandwidth(double hz);
    void SetSpeed(int wpm);
    void SetRange(int wpm);

    Ui_CwDecoderForm *form() const { return ui.get(); }

signals:
    void CwDecoderClosed();

public slots:
    void ToneChanged(int val);
    void BandwidthChanged(int val);
    void SpeedChanged(int val);
    void RangeChanged(int val);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui_CwDecoderForm> ui;
};

// The decoder in use (GUI thread); null until the first StartDecoder.
CwDecoder *cw_current_decoder();
