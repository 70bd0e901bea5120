// The whole receive path from the front panel: the simulated Hermes radio on
// loopback streams a tone, the power button starts the radio, and the tone
// plays on the speaker (an ALSA file device); a retune moves it; power off
// stops the radio's stream and the threads.
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/worker.h"
#include "dsp/dsprx.h"
#include "dsp/dsptx.h"
#include "mainwindow/device_closer.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/mode_table.h"
#include "mainwindow/sdr_thread.h"
#include "mainwindow/spectrum_plot.h"
#include "mainwindow/stream_watch.h"
#include "platform/adapters/adapter_list.h"
#include "radio/drivers/hermes.h"
#include "radio/drivers/hermes_frames.h"
#include "radio/drivers/hermes_ring.h"
#include "radio/sdrio_families.h"
#include "tests/dsp/alsa_test_home.h"
#include "tests/mainwindow/loopback_radio.h"
#include "tests/support/hermes_discovery.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_home.h"
#include "tests/support/wait_until.h"
#include "tests/dsp/signal_measure.h"
#include "tests/peers/hermes_sim/hermes_sim.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSlider>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <netinet/in.h>

#include <algorithm>
#include <complex>
#include <numbers>
#include <memory>

namespace {

constexpr char kRadioAddress[] = "127.0.0.2";
constexpr double kAudioRate = 48000.0;
constexpr double kToneOffsetHz = 1000.0;
constexpr double kCarrierHz = 7.1e6;
// The radio is closed on the closer's thread after a power-off (its DSP
// channels may wait there for the FFT library), and a power-on pressed
// meanwhile starts once that close has ended: what follows a power-off is
// waited for this long.
constexpr int kAfterCloseMs = 60000;
// A power-on opens the DSP channels (the FFT library plans them, slowly the
// first time) and the radio off the GUI thread: the bound only catches a
// stall.
constexpr int kPowerOnMs = 30000;

// Follows the recording of the speaker stream as it grows: the WAV file
// holds exactly the frames the speaker is given, 16-bit stereo after a
// 44-byte header.
class SpeakerTap {
public:
    explicit SpeakerTap(const QString &path) : file(path) {}

    void poll()
    {
        if (!file.isOpen() && (!file.open(QIODevice::ReadOnly) || !file.seek(kWavHeaderBytes)))
            return;
        pending.append(file.readAll());
        const qsizetype whole = pending.size() / 4 * 4;
        const std::vector<short> samples = shorts_of(pending.left(whole));
        pending.remove(0, whole);
        for (size_t f = 0; 2 * f + 1 < samples.size(); ++f)
            left.push_back(samples[2 * f] / 32768.0);
    }
    // Waits until `frames` more frames have come and returns them. What the
    // file holds already is taken first: it was played before the caller's
    // last change (a retune), and counting it would let audio from before the
    // change into the frames that are meant to follow it.
    std::vector<double> next(size_t frames, int ms)
    {
        poll();
        const size_t from = left.size();
        wait_until([&] {
            poll();
            return left.size() >= from + frames;
        }, ms);
        return std::vector<double>(left.begin() + static_cast<long>(from), left.end());
    }

private:
    static constexpr int kWavHeaderBytes = 44;
    QFile file;
    QByteArray pending;
    std::vector<double> left;
};

// What the widget itself draws, without the sliders laid over it.
QImage picture_without_children(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);  // what the widget does not paint stands out
    widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The window with its recording switch reachable, as the record button sets it.
class RecordingWindow : public MainWindow {
public:
    void arm_recording() { record_on = 1; }
    double demod_hz() const { return vfo_a.demod_hz; }
    double tx_hz() const { return vfo_b.centre_hz; }
    bool radio_running() const { return run_state.running; }
    QString status_text() const { return status_line->text(); }
    void press(const char *button)
    {
        auto *b = findChild<QAbstractButton *>(button);
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The displays show a stopped radio, not its last frame: the trace pane
    // holds the grid alone (as drawn anew), the waterfall is black, the
    // needle rests where a closed device puts it and the bar has no hold.
    void expect_stopped_display()
    {
        auto *spectrum = findChild<SpectrumPlot *>("Spectrum");
        ASSERT_NE(spectrum, nullptr);
        EXPECT_FALSE(spectrum->isRunning());
        const int split = spectrum->height() * kSpectrumSplitPercent / 100;
        const QImage shown = picture_without_children(spectrum);
        spectrum->DrawBackground();
        const QImage grid = picture_without_children(spectrum);
        const QRect trace_pane(0, 0, spectrum->width(), split);
        EXPECT_TRUE(shown.copy(trace_pane) == grid.copy(trace_pane)) << "the trace pane holds more than its grid";
        int lit = 0;
        for (int y = split; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                lit += shown.pixelColor(x, y) != QColor(Qt::black) ? 1 : 0;
        EXPECT_EQ(lit, 0) << "waterfall pixels not black";

        EXPECT_FALSE(smeters->hold().valid);
        const QImage needle = smeters->needleCanvas().toImage();
        smeters->UpdateSMeter(smeter_level(false, 0, PeakInfo{}));
        EXPECT_TRUE(needle == smeters->needleCanvas().toImage()) << "the needle is not at rest";
    }
};

// A speaker that takes every buffer at once, with no file behind it.
void write_null_speaker(const QString &home)
{
    QFile rc(home + "/.asoundrc");
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rc.write("pcm.!default { type plug; slave.pcm \"nullpaced\" }\n"
             "pcm.nullpaced { type null }\n");
}

// A picture of the running window for people to look at.
void save_picture(QWidget *widget, const char *name)
{
    widget->grab().save(QStringLiteral(ORVEX_SCREENSHOT_DIR "/") + name + ".png");
}

double db(double amplitude)
{
    return 20.0 * std::log10(amplitude + 1e-12);
}

class RadioEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        hermes_sim::Options options;
        options.tone_offset_hz[0] = kToneOffsetHz;
        options.amplitude = 0.01;
        start_radio(options);
        if (HasFatalFailure())
            return;

        write_usb_station_settings(kCarrierHz);
    }

    // The application, the loopback adapter, and the simulated radio with
    // these options at its address, streaming.
    void start_radio(hermes_sim::Options options)
    {
        static int argc = 1;
        static char name[] = "radio_end_to_end";
        static char *argv[] = {name, nullptr};
        write_null_speaker(home.path());  // before the window opens the speaker
        if (!qApp)
            new QApplication(argc, argv);
        adapter_set_provider([](std::vector<AdapterInfo> &out) {
            out = {{"Ethernet", {{AF_INET, "127.0.0.1"}}}};
            return true;
        });
        hermes_discovery::ask_at<hermes_discovery::kRadio>();
        options.address = kRadioAddress;
        options.speed *= LoopbackRadio::result_test_speed();
        radio = std::make_unique<hermes_sim::Radio>(options);
        std::string error;
        ASSERT_TRUE(radio->start(&error)) << error;
    }

    void TearDown() override
    {
        // The window's last power-off closes the radio on the closer's thread.
        EXPECT_TRUE(DeviceCloser::instance().wait(60000));
        if (radio)
            radio->stop();
        adapter_set_provider({});
        hermes_discovery::ask_by_broadcast();
    }

    // A window shown with its speaker recorded, powered on until the radio
    // streams.
    void power_on(std::unique_ptr<RecordingWindow> &window)
    {
        window = std::make_unique<RecordingWindow>();
        window->show();
        window->arm_recording();
        window->press("RunButton");
        ASSERT_TRUE(wait_until([&] { return radio->streaming() && window->radio_running(); }, kPowerOnMs));
    }

    // The power button once more, until the radio has stopped streaming; then
    // the window goes.
    void power_off_and_close(std::unique_ptr<RecordingWindow> &window)
    {
        window->press("RunButton");
        EXPECT_TRUE(wait_until([&] { return !radio->streaming(); }, kAfterCloseMs));
        window.reset();
    }

    ScopedHome home;
    std::unique_ptr<hermes_sim::Radio> radio;
};

TEST_F(RadioEndToEnd, PowerPlaysTheRadiosToneAndPowerOffStopsEverything)
{
    auto window = std::make_unique<RecordingWindow>();
    window->show();
    window->arm_recording();
    auto *run = window->findChild<QPushButton *>("RunButton");
    ASSERT_NE(run, nullptr);

    run->click();
    ASSERT_TRUE(wait_until([&] { return radio->streaming() && window->radio_running(); }, kPowerOnMs));
    ASSERT_NE(sdr_worker, nullptr);

    // USB at the carrier: the tone 1 kHz above it plays at 1 kHz.
    SpeakerTap speaker(home.settingsFolder() + "/audio.wav");
    const size_t half_second = static_cast<size_t>(kAudioRate / 2);
    speaker.next(half_second / 2, 8000);  // the filters settle
    std::vector<double> audio = speaker.next(half_second, 8000);
    ASSERT_GE(audio.size(), half_second);
    const double tone = db(tone_amplitude(audio, kToneOffsetHz, kAudioRate));
    EXPECT_GT(tone, -60.0);
    EXPECT_GT(tone, db(tone_amplitude(audio, 2 * kToneOffsetHz, kAudioRate)) + 20.0);
    EXPECT_GT(tone, db(tone_amplitude(audio, 600.0, kAudioRate)) + 20.0);

    // The panadapter's pass band has its peak at the tone.
    SpectrumPlot *spectrum = window->findChild<SpectrumPlot *>("Spectrum");
    ASSERT_NE(spectrum, nullptr);
    int top = 0, bottom = 0, width = 0, height = 0;
    spectrum->GetSpectrumGeometry(&top, &bottom, &width, &height);
    ASSERT_GT(width, 0);
    const double hz_per_pixel = sdr_settings.Rx[0].RxSampleRate / width;
    PeakInfo peak{};
    EXPECT_TRUE(wait_until([&] {
        spectrum->GetPeakInfo(&peak);
        return std::abs(peak.peak_frequency - (kCarrierHz + kToneOffsetHz)) <= 2 * hz_per_pixel;
    }, 3000)) << peak.peak_frequency;
    save_picture(window.get(), "radio_running");

    // Tuned 5 kHz up the tone lies below the USB pass band and goes quiet.
    // The recording follows the speaker, so the half seconds that follow the
    // retune may still hold what was queued before it: the quiet must come
    // within a few of them.
    window->DemodFrequency(kCarrierHz + 5000.0, false);
    std::vector<double> levels;
    for (int window_count = 0; window_count < 8; ++window_count) {
        audio = speaker.next(half_second, 8000);
        ASSERT_GE(audio.size(), half_second);
        levels.push_back(db(rms(audio)));
        if (levels.back() < tone - 30.0)
            break;
    }
    EXPECT_LT(levels.back(), tone - 30.0) << ::testing::PrintToString(levels);

    // A click a little above the carrier brings the tone back into the pass
    // band, at the distance the click tuned to.
    const int x = static_cast<int>((kCarrierHz + 500.0 - (kCarrierHz - width * hz_per_pixel / 2)) /
                                   hz_per_pixel);
    QTest::mouseClick(spectrum, Qt::LeftButton, {}, QPoint(x, top + 20));
    const double heard = kCarrierHz + kToneOffsetHz - window->demod_hz();
    ASSERT_GT(heard, 150.0);
    ASSERT_LT(heard, kToneOffsetHz - 100.0);
    speaker.next(half_second / 2, 8000);
    audio = speaker.next(half_second, 8000);
    ASSERT_GE(audio.size(), half_second);
    const double moved = db(tone_amplitude(audio, heard, kAudioRate));
    EXPECT_GT(moved, tone - 6.0);
    EXPECT_GT(moved, db(tone_amplitude(audio, kToneOffsetHz, kAudioRate)) + 20.0) << heard;

    // Mode buttons pressed while the SDR thread runs: CWL and back to USB
    // brings the tone back where it was.
    for (const char *mode : {"CWL_Button", "USB_Button"}) {
        auto *button = window->findChild<QPushButton *>(mode);
        ASSERT_NE(button, nullptr) << mode;
        QTest::mouseClick(button, Qt::LeftButton);
        speaker.next(half_second / 4, 8000);
    }
    speaker.next(half_second / 2, 8000);
    audio = speaker.next(half_second, 8000);
    ASSERT_GE(audio.size(), half_second);
    EXPECT_GT(db(tone_amplitude(audio, heard, kAudioRate)), tone - 6.0);

    run->click();
    EXPECT_TRUE(wait_until([&] { return !radio->streaming(); }, kAfterCloseMs));
    window->expect_stopped_display();
    EXPECT_GE(radio->stops(), 1);
    EXPECT_EQ(sdr_worker, nullptr);
    EXPECT_EQ(digio_worker, nullptr);
    EXPECT_TRUE(receiving);
    // The power button shows the radio stopped, and a second start runs again.
    run->click();
    EXPECT_TRUE(wait_until([&] { return radio->streaming() && window->radio_running(); }, kAfterCloseMs));
    run->click();
    EXPECT_TRUE(wait_until([&] { return !radio->streaming(); }, kAfterCloseMs));
    window.reset();
}

}  // namespace

namespace {

constexpr double kTxIqRate = 48000.0;

bool ptt(const hermes_sim::TxFrame &f)
{
    return (f.c0[0] & 1) != 0;
}

// The frequency of the tone in the transmit frames with the PTT bit, as the
// radio hears it: the complex sample I + jQ, so a tone above the dial comes
// out positive. Each frame's phase step between neighbouring samples gives
// one estimate, and the median of them stands, so a frame that holds a gap
// in the stream does not move it; 0 with no tone in them.
double tx_tone_hz(const std::vector<hermes_sim::TxFrame> &frames)
{
    std::vector<double> estimates;
    for (const hermes_sim::TxFrame &f : frames) {
        if (!ptt(f))
            continue;
        std::complex<double> sum = 0.0;
        for (int n = 1; n < 2 * kHermesTxSamplesPerArea; ++n) {
            const std::complex<double> a(f.i[n - 1], f.q[n - 1]);
            const std::complex<double> b(f.i[n], f.q[n]);
            sum += b * std::conj(a);
        }
        if (std::abs(sum) > 1e3)
            estimates.push_back(std::arg(sum) * kTxIqRate / (2 * std::numbers::pi));
    }
    if (estimates.empty())
        return 0.0;
    std::nth_element(estimates.begin(), estimates.begin() + estimates.size() / 2, estimates.end());
    return estimates[estimates.size() / 2];
}

int keyed_frames(const std::vector<hermes_sim::TxFrame> &frames)
{
    int n = 0;
    for (const hermes_sim::TxFrame &f : frames)
        n += ptt(f);
    return n;
}

// The value of the last command with this code (MOX bit ignored) in a keyed frame.
bool keyed_command(const std::vector<hermes_sim::TxFrame> &frames, uint8_t code, uint32_t *value)
{
    bool found = false;
    for (const hermes_sim::TxFrame &f : frames)
        if (ptt(f) && (f.c0[1] & 0xFE) == code) {
            *value = f.value[1];
            found = true;
        }
    return found;
}

class PanelTransmitEndToEnd : public RadioEndToEnd {
protected:
    static constexpr double kDriveDb = 40.0;

    void SetUp() override
    {
        RadioEndToEnd::SetUp();
        BandSettings &band = sdr_settings.Band[sdr_settings.BandSelect];
        band.TxGain = kDriveDb;
        sdr_settings.Tx[0].TxEnabled = true;
        settings_save("orvex.ini", sdr_settings);
    }

    // Waits for `count` keyed frames carrying samples (the stream's first
    // keyed frames are silent while the driver queues a block) and returns
    // the frames.
    std::vector<hermes_sim::TxFrame> keyed(int count)
    {
        std::vector<hermes_sim::TxFrame> frames;
        wait_until([&] {
            frames = radio->tx_frames();
            const auto sounding = std::count_if(frames.begin(), frames.end(), [](const hermes_sim::TxFrame &f) {
                return ptt(f) && (std::any_of(f.i, f.i + 126, [](int16_t v) { return v != 0; }) ||
                                  std::any_of(f.q, f.q + 126, [](int16_t v) { return v != 0; }));
            });
            return sounding >= count && tx_tone_hz(frames) != 0.0;
        }, 8000);
        return frames;
    }

    // Where the carrier goes out now: the radio's transmit frequency plus
    // the tone in the transmitted I/Q, taken from frames sent after those
    // made before the call have gone: a full transmit ring and the blocks
    // of the transmit layer waiting for room in it or being made.
    double carrier_hz()
    {
        const int queued_samples = HermesTxRing::kCapacity + 2 * dsptx_out_size(sdr_settings.Tx[0].TxChannel);
        radio->clear_records();
        keyed(queued_samples / kHermesTxSamplesPerFrame + 1);
        radio->clear_records();
        const std::vector<hermes_sim::TxFrame> frames = keyed(100);
        uint32_t tx_hz = 0;
        if (!keyed_command(frames, HERMES_VFO_FREQ_TX1, &tx_hz)) {
            ADD_FAILURE() << "no transmit frequency in " << frames.size() << " frames";
            return 0.0;
        }
        return tx_hz + tx_tone_hz(frames);
    }
};

// MOX keys the radio at the drive level, Tune sends the carrier on the
// mode's side of the dial, and after each the receiver hears again.
TEST_F(PanelTransmitEndToEnd, MoxAndTuneKeyTheRadioAndReceiveComesBack)
{
    std::unique_ptr<RecordingWindow> window;
    ASSERT_NO_FATAL_FAILURE(power_on(window));
    SpeakerTap speaker(home.settingsFolder() + "/audio.wav");
    const size_t quarter_second = static_cast<size_t>(kAudioRate / 4);
    speaker.next(quarter_second, 8000);

    radio->clear_records();
    window->press("MoxButton");
    EXPECT_FALSE(receiving);
    std::vector<hermes_sim::TxFrame> frames;
    // Keying goes first, the drive follows it within the register round.
    ASSERT_TRUE(wait_until([&] {
        frames = radio->tx_frames();
        uint32_t drive = 0;
        return keyed_frames(frames) > 0 && keyed_command(frames, HERMES_DRIVE_PA_LEVELS, &drive) &&
               drive >> 24 == hermes_drive_level(kDriveDb);
    }, 8000)) << frames.size() << " frames";
    uint32_t drive = 0;
    ASSERT_TRUE(keyed_command(frames, HERMES_DRIVE_PA_LEVELS, &drive));
    EXPECT_EQ(drive >> 24, hermes_drive_level(kDriveDb));
    uint32_t tx_hz = 0;
    if (keyed_command(frames, HERMES_VFO_FREQ_TX1, &tx_hz)) {
        EXPECT_EQ(tx_hz, static_cast<uint32_t>(window->tx_hz()));
    }
    window->press("MoxButton");
    EXPECT_TRUE(receiving);

    // Tune: +1000 Hz in USB, -1000 Hz in LSB, at the transmitter's I/Q.
    for (const auto &[mode, offset] : {std::pair{"USB_Button", 1000.0}, std::pair{"LSB_Button", -1000.0}}) {
        SCOPED_TRACE(mode);
        window->press(mode);
        radio->clear_records();
        window->press("TuneButton");
        frames = keyed(100);
        EXPECT_NEAR(tx_tone_hz(frames), offset, 20.0);
        window->press("TuneButton");
        EXPECT_TRUE(receiving);
        EXPECT_EQ(tune_on, 0);
    }

    // Receive is back: the tone plays again, and nothing is keyed any more.
    window->press("USB_Button");
    speaker.next(quarter_second, 8000);
    radio->clear_records();
    const std::vector<double> audio = speaker.next(2 * quarter_second, 8000);
    ASSERT_GE(audio.size(), 2 * quarter_second);
    EXPECT_GT(db(tone_amplitude(audio, kToneOffsetHz, kAudioRate)), -60.0);
    EXPECT_EQ(keyed_frames(radio->tx_frames()), 0);

    power_off_and_close(window);
}

// With split on the transmitter is on VFO B: while Tune keys it, the
// panadapter shows the transmit analyzer on the transmitter's scale, so the
// carrier is drawn at VFO B plus the tune tone; back on receive, VFO A's
// scale returns.
TEST_F(PanelTransmitEndToEnd, TuneWithSplitDrawsTheCarrierAtVfoB)
{
    std::unique_ptr<RecordingWindow> window;
    ASSERT_NO_FATAL_FAILURE(power_on(window));
    constexpr double kVfoBHz = kCarrierHz + 50000.0;
    if (!sdr_settings.SplitVfo)
        window->press("SplitButton");
    ASSERT_TRUE(sdr_settings.SplitVfo);
    window->VfoBFreqValueChanged(kVfoBHz, true);
    ASSERT_EQ(window->tx_hz(), kVfoBHz);

    radio->clear_records();
    window->press("TuneButton");
    const std::vector<hermes_sim::TxFrame> frames = keyed(100);
    EXPECT_NEAR(tx_tone_hz(frames), 1000.0, 20.0);
    uint32_t tx_hz = 0;
    ASSERT_TRUE(keyed_command(frames, HERMES_VFO_FREQ_TX1, &tx_hz));
    EXPECT_EQ(tx_hz, static_cast<uint32_t>(kVfoBHz));

    SpectrumPlot *spectrum = window->findChild<SpectrumPlot *>("Spectrum");
    ASSERT_NE(spectrum, nullptr);
    PeakInfo peak{};
    EXPECT_TRUE(wait_until([&] {
        spectrum->GetPeakInfo(&peak);
        return std::abs(peak.peak_frequency - (kVfoBHz + 1000.0)) <= 2 * spectrum->range().hz_per_pixel;
    }, 5000)) << "carrier drawn at " << peak.peak_frequency << ", sent at " << kVfoBHz + 1000.0;
    EXPECT_LT(spectrum->range().min_freq, kVfoBHz);
    EXPECT_GT(spectrum->range().max_freq, kVfoBHz);

    window->press("TuneButton");
    EXPECT_TRUE(receiving);
    EXPECT_LT(spectrum->range().min_freq, kCarrierHz);
    EXPECT_GT(spectrum->range().max_freq, kCarrierHz);
    EXPECT_TRUE(wait_until([&] {
        spectrum->GetPeakInfo(&peak);
        return std::abs(peak.peak_frequency - (kCarrierHz + kToneOffsetHz)) <= 2 * spectrum->range().hz_per_pixel;
    }, 5000)) << "the received tone drawn at " << peak.peak_frequency;
    power_off_and_close(window);
}

// SPLT switched both ways while Tune is on: with VFO A and VFO B on one
// frequency in one CW mode the carrier does not move, and the transmit
// channel keeps the sideband of the mode's side (the tone takes the place
// of the chain's output, so the I/Q alone does not show a lost sideband).
// Otherwise the carrier goes to the transmit VFO's frequency plus the tune
// offset of its mode. Tune off brings the CW mode back.
TEST_F(PanelTransmitEndToEnd, SplitWhileTuningKeepsTheCarrierWhereItIs)
{
    std::unique_ptr<RecordingWindow> window;
    ASSERT_NO_FATAL_FAILURE(power_on(window));
    if (sdr_settings.SplitVfo)
        window->press("SplitButton");
    struct Case {
        int vfo_a_mode;
        int vfo_b_mode;
        double vfo_b_hz;
    };
    const auto sideband = [](int cw_mode) { return cw_mode == MODE_CWL ? MODE_LSB : MODE_USB; };
    for (const Case c : {Case{MODE_CWL, MODE_CWL, kCarrierHz}, Case{MODE_CWH, MODE_CWH, kCarrierHz},
                         Case{MODE_CWL, MODE_CWH, kCarrierHz}, Case{MODE_CWH, MODE_CWH, kCarrierHz + 50000.0}}) {
        SCOPED_TRACE(std::string("VFO A ") + mode_name(c.vfo_a_mode) + ", VFO B " + mode_name(c.vfo_b_mode) +
                     " at " + std::to_string(c.vfo_b_hz));
        window->SetMode(0, c.vfo_a_mode, c.vfo_b_mode);
        window->VfoBFreqValueChanged(c.vfo_b_hz, true);
        window->press("TuneButton");
        for (const bool split : {false, true, false}) {
            SCOPED_TRACE(split ? "split on" : "split off");
            if (sdr_settings.SplitVfo != split)
                window->press("SplitButton");
            ASSERT_EQ(sdr_settings.SplitVfo, split);
            const int mode = split ? c.vfo_b_mode : c.vfo_a_mode;
            EXPECT_NEAR(carrier_hz(), (split ? c.vfo_b_hz : kCarrierHz) + tune_offset_hz(mode), 20.0);
            EXPECT_EQ(tx_channel.mode, sideband(mode));
        }
        window->press("TuneButton");
        EXPECT_TRUE(receiving);
        EXPECT_EQ(tx_channel.mode, c.vfo_a_mode);
    }
    power_off_and_close(window);
}

// Keyed longer than the receive watch gives a silent radio, the radio stays
// on: a keyed radio sends the receiver nothing, which is no lost radio, and
// the carrier goes out all along.
TEST_F(PanelTransmitEndToEnd, KeyedLongerThanTheReceiveWatchTheRadioStaysOn)
{
    std::unique_ptr<RecordingWindow> window;
    ASSERT_NO_FATAL_FAILURE(power_on(window));
    SpeakerTap speaker(home.settingsFolder() + "/audio.wav");
    const size_t quarter_second = static_cast<size_t>(kAudioRate / 4);
    speaker.next(quarter_second, 8000);

    window->press("TuneButton");
    // Past the time the watch would take a radio as lost whose last read
    // failed as keying began: the read's own time-out, then the watch's.
    QTest::qWait(kHermesReadTimeoutMs + int(StreamWatch::kGiveUpMs) + 500);
    EXPECT_FALSE(sdr_thread_stream_lost());
    radio->clear_records();
    EXPECT_NEAR(tx_tone_hz(keyed(20)), 1000.0, 20.0);
    EXPECT_TRUE(window->radio_running());
    EXPECT_FALSE(window->status_text().contains("Radio lost"));

    window->press("TuneButton");
    EXPECT_TRUE(receiving);
    speaker.next(quarter_second, 8000);
    EXPECT_GE(speaker.next(quarter_second, 8000).size(), quarter_second);
    power_off_and_close(window);
}

// RIT moves what the receiver hears; XIT moves where the transmitter goes.
TEST_F(PanelTransmitEndToEnd, RitMovesTheHeardToneAndXitTheTransmitter)
{
    constexpr double kRitHz = 300.0;
    std::unique_ptr<RecordingWindow> window;
    ASSERT_NO_FATAL_FAILURE(power_on(window));
    SpeakerTap speaker(home.settingsFolder() + "/audio.wav");
    const size_t half_second = static_cast<size_t>(kAudioRate / 2);

    window->press("RitButton");
    window->RitFreqValueChanged(kRitHz);
    speaker.next(half_second / 2, 8000);
    std::vector<double> audio = speaker.next(half_second, 8000);
    ASSERT_GE(audio.size(), half_second);
    const double moved = db(tone_amplitude(audio, kToneOffsetHz - kRitHz, kAudioRate));
    EXPECT_GT(moved, -60.0);
    EXPECT_GT(moved, db(tone_amplitude(audio, kToneOffsetHz, kAudioRate)) + 20.0);

    window->press("XitButton");
    radio->clear_records();
    window->press("MoxButton");
    std::vector<hermes_sim::TxFrame> frames;
    uint32_t tx_hz = 0;
    EXPECT_TRUE(wait_until([&] {
        frames = radio->tx_frames();
        return keyed_command(frames, HERMES_VFO_FREQ_TX1, &tx_hz);
    }, 8000));
    EXPECT_EQ(tx_hz, static_cast<uint32_t>(window->tx_hz() + kRitHz));
    window->press("MoxButton");
    power_off_and_close(window);
}

// The sizes in a WAV header: RIFF chunk and data chunk, little-endian.
uint32_t le32(const QByteArray &b, int at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// REC off and power off both finish the file: its header holds the sizes
// of the audio in it.
TEST_F(RadioEndToEnd, RecordingHeaderMatchesItsData)
{
    auto window = std::make_unique<RecordingWindow>();
    window->show();
    window->press("RecordButton");  // armed before power-on
    window->press("RunButton");
    ASSERT_TRUE(wait_until([&] { return radio->streaming() && window->radio_running(); }, kPowerOnMs));
    const QString path = home.settingsFolder() + "/audio.wav";
    SpeakerTap speaker(path);
    ASSERT_GE(speaker.next(static_cast<size_t>(kAudioRate / 2), 8000).size(), size_t(kAudioRate / 2));

    for (const char *how : {"RecordButton", "RunButton"}) {
        SCOPED_TRACE(how);
        window->press(how);
        // A stop the SDR thread acknowledges late finishes the file then.
        ASSERT_TRUE(wait_until([&] { return std::string(how) == "RecordButton" || !window->radio_running(); },
                               20000));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray wav = file.readAll();
        ASSERT_GT(wav.size(), 44 + 4 * 1000);
        EXPECT_EQ(le32(wav, 4), uint32_t(wav.size() - 8));
        EXPECT_EQ(le32(wav, 40), uint32_t(wav.size() - 44));
        if (std::string(how) == "RecordButton") {
            window->press("RecordButton");  // a new recording of the same run
            SpeakerTap again(path);
            ASSERT_GE(again.next(static_cast<size_t>(kAudioRate / 4), 8000).size(), size_t(kAudioRate / 4));
        }
    }
    EXPECT_TRUE(wait_until([&] { return !radio->streaming(); }, kAfterCloseMs));
    window.reset();

    // A second window of the same program records anew.
    QFile::remove(path);
    window = std::make_unique<RecordingWindow>();
    window->show();
    window->press("RecordButton");
    window->press("RunButton");
    ASSERT_TRUE(wait_until([&] { return radio->streaming() && window->radio_running(); }, kAfterCloseMs));
    SpeakerTap second(path);
    EXPECT_GE(second.next(static_cast<size_t>(kAudioRate / 4), 8000).size(), size_t(kAudioRate / 4));
    power_off_and_close(window);
}

// A wider window while the radio runs: the analyzer delivers the new width,
// so the S-meter still reads the tone.
TEST_F(RadioEndToEnd, ResizeWhileRunningKeepsTheSMeterReading)
{
    auto window = std::make_unique<RecordingWindow>();
    window->resize(1400, 900);
    window->show();
    window->press("RunButton");
    ASSERT_TRUE(wait_until([&] { return radio->streaming() && window->radio_running(); }, kPowerOnMs));
    SpectrumPlot *spectrum = window->findChild<SpectrumPlot *>("Spectrum");
    PeakInfo peak{};
    // Past the start's transient (a radio sends zeros until its ADCs are
    // assigned, and the display's average takes a while to forget them): the
    // tone's steady level, two readings 400 frames apart within a dB.
    double before = -1000.0;
    ASSERT_TRUE(wait_until([&] {
        const uint64_t frames_then = radio->frames_sent();
        if (!wait_until([&] { return radio->frames_sent() > frames_then + 400; }, 8000))
            return false;
        const double last = before;
        spectrum->GetPeakInfo(&peak);
        before = peak.peak_level;
        return before > -100.0 && before < -3.0 && std::abs(before - last) < 1.0;
    }, 15000)) << peak.peak_level;

    window->resize(1900, 900);
    QApplication::processEvents();
    int top = 0, bottom = 0, width = 0, height = 0;
    spectrum->GetSpectrumGeometry(&top, &bottom, &width, &height);
    ASSERT_GT(width, 1700);
    // Frames drawn after the resize still find the tone at its level.
    const uint64_t frames_then = radio->frames_sent();
    ASSERT_TRUE(wait_until([&] { return radio->frames_sent() > frames_then + 400; }, 8000));
    EXPECT_TRUE(wait_until([&] {
        spectrum->GetPeakInfo(&peak);
        return std::abs(peak.peak_level - before) < 6.0;
    }, 3000)) << before << " then " << peak.peak_level;
    power_off_and_close(window);
}

// The S-meter's average is the power in the pass band: in USB the tone
// 1 kHz above the dial reads its own level (amplitude 0.01: -40 dB); in LSB
// it lies outside the band, which the marker shows below the dial.
TEST_F(RadioEndToEnd, SMeterAverageReadsTheToneInThePassBand)
{
    auto window = std::make_unique<RecordingWindow>();
    window->show();
    window->press("RunButton");
    ASSERT_TRUE(wait_until([&] { return radio->streaming() && window->radio_running(); }, kPowerOnMs));
    SpectrumPlot *spectrum = window->findChild<SpectrumPlot *>("Spectrum");
    const uint64_t frames_at_start = radio->frames_sent();
    ASSERT_TRUE(wait_until([&] { return radio->frames_sent() > frames_at_start + 400; }, 8000));
    PeakInfo peak{};
    EXPECT_TRUE(wait_until([&] {
        spectrum->GetPeakInfo(&peak);
        return std::abs(peak.passband_average - db(0.01)) < 1.0;
    }, 5000)) << peak.passband_average;
    const int dial = static_cast<int>((window->demod_hz() - spectrum->range().min_freq) /
                                      spectrum->range().hz_per_pixel);
    EXPECT_GT(spectrum->range().passband_start, dial);

    window->press("LSB_Button");
    EXPECT_LT(spectrum->range().passband_end, dial + 2);
    EXPECT_TRUE(wait_until([&] {
        spectrum->GetPeakInfo(&peak);
        return peak.passband_average < db(0.01) - 30.0;
    }, 5000)) << peak.passband_average;
    power_off_and_close(window);
}

// The radio stops sending in the middle of the stream: the window gives the
// stream up, the power button shows the radio off, the status line says so
// and the displays show the radio stopped.
TEST_F(RadioEndToEnd, RadioThatStopsSendingIsShownLost)
{
    auto window = std::make_unique<RecordingWindow>();
    window->show();
    window->press("RunButton");
    ASSERT_TRUE(wait_until([&] { return radio->streaming() && radio->frames_sent() > 200; }, kPowerOnMs));
    ASSERT_TRUE(window->radio_running());
    radio->set_fault(hermes_sim::Fault::Silence);
    EXPECT_TRUE(wait_until([&] { return !window->radio_running(); }, 20000));
    EXPECT_TRUE(window->status_text().contains("Radio lost"))
        << window->status_text().toStdString();
    EXPECT_EQ(sdr_worker, nullptr);
    window->expect_stopped_display();
    // Back on once the radio sends again: the note goes.
    radio->set_fault(hermes_sim::Fault::None);
    window->press("RunButton");
    EXPECT_TRUE(wait_until([&] { return window->radio_running() && radio->streaming(); }, kAfterCloseMs));
    window->press("RunButton");
    window.reset();
}

// The program as it comes, against a radio as it comes: a fresh settings
// folder (every band's receive gain at its default) and the simulated radio's
// own tone and noise floor. What the speaker plays is measured as a signal
// over the noise of the rest of the voice band, so a front end left
// attenuated shows as a tone lost in the noise, however loud the AGC makes it.
class DefaultsEndToEnd : public RadioEndToEnd {
protected:
    static constexpr double kBandLowHz = 200.0;
    static constexpr double kBandHighHz = 3000.0;

    void SetUp() override { set_up(1.0); }

    // The simulated radio at its defaults, streaming at `pace` times its
    // rate, and a fresh settings folder.
    void set_up(double pace)
    {
        hermes_sim::Options options;
        options.tone_offset_hz[0] = kToneOffsetHz;
        options.speed = pace;
        start_radio(options);
        settings_folder_create();
        settings_load("orvex.ini", sdr_settings);  // no file: the defaults
    }

    // The tone over the rest of the band in the half second of speaker audio
    // that follows a settling quarter second.
    double heard_snr_db(SpeakerTap &speaker)
    {
        const size_t half_second = static_cast<size_t>(kAudioRate / 2);
        speaker.next(half_second / 2, 8000);
        const std::vector<double> audio = speaker.next(half_second, 8000);
        EXPECT_GE(audio.size(), half_second);
        return tone_over_band_db(audio, kToneOffsetHz, kAudioRate, kBandLowHz, kBandHighHz);
    }
};

TEST_F(DefaultsEndToEnd, TheToneIsHeardWellOverTheNoiseAndDrawnAboveTheDial)
{
    const double dial = sdr_settings.Band[sdr_settings.BandSelect].RxFrequency;
    ASSERT_EQ(sdr_settings.Band[sdr_settings.BandSelect].RxMode, MODE_USB);
    std::unique_ptr<RecordingWindow> window;
    power_on(window);
    SpeakerTap speaker(home.settingsFolder() + "/audio.wav");
    const double snr = heard_snr_db(speaker);
    std::printf("the tone %.1f dB over the rest of %.0f-%.0f Hz\n", snr, kBandLowHz, kBandHighHz);
    EXPECT_GE(snr, 30.0) << "RxGain " << sdr_settings.Rx[0].RxGain;

    SpectrumPlot *spectrum = window->findChild<SpectrumPlot *>("Spectrum");
    ASSERT_NE(spectrum, nullptr);
    PeakInfo peak{};
    EXPECT_TRUE(wait_until([&] {
        spectrum->GetPeakInfo(&peak);
        return std::abs(peak.peak_frequency - (dial + kToneOffsetHz)) <= 2 * spectrum->range().hz_per_pixel;
    }, 3000)) << peak.peak_frequency << " for a dial at " << dial;
    power_off_and_close(window);
}

// Each step of the gain slider up to the preamp hears the tone at least as
// well as the step below it, and better wherever the radio was told less
// attenuation; the preamp's steps never hear it worse than the nominal front
// end.
TEST_F(DefaultsEndToEnd, MoreGainNeverHearsTheToneWorse)
{
    std::unique_ptr<RecordingWindow> window;
    power_on(window);
    auto *slider = window->findChild<QSlider *>("VfoAGainSlider");
    ASSERT_NE(slider, nullptr);
    SpeakerTap speaker(home.settingsFolder() + "/audio.wav");
    struct Step {
        int gain;
        int reduction;
        double snr;
    };
    std::vector<Step> steps;
    for (int gain : {0, 2, 4, 6, 8, 10, 50, 80, 90, 100}) {
        slider->setValue(gain);
        const int reduction = hermes_frontend_reduction_db(hermes_frontend_for_gain(gain, true));
        ASSERT_TRUE(wait_until([&] {
            const hermes_sim::FrontEnd f = radio->front_end();
            return f.alex_attenuator_db + std::max(f.step_attenuator_db, 0) + (f.preamp ? 0 : kHermesPreampDb) ==
                   reduction;
        }, 3000)) << gain;
        steps.push_back({gain, reduction, heard_snr_db(speaker)});
    }
    std::string table;
    for (const Step &s : steps)
        table += std::to_string(s.gain) + " dB: " + std::to_string(s.snr) + " dB SNR\n";
    std::printf("%s", table.c_str());
    double nominal = 0.0;
    for (size_t k = 1; k < steps.size(); ++k) {
        const Step &before = steps[k - 1], &now = steps[k];
        if (now.gain == int(kHermesNominalGainDb))
            nominal = now.snr;
        if (before.reduction >= kHermesPreampDb) {
            EXPECT_GT(now.snr, before.snr - 1.5) << table;
            if (before.reduction - now.reduction >= 10) {
                EXPECT_GT(now.snr, before.snr + 5.0) << table;
            }
        } else {
            EXPECT_GT(now.snr, nominal - 1.5) << table;
        }
    }
    EXPECT_LT(steps.front().snr, 0.0) << table;  // full attenuation: lost in the noise
    EXPECT_GE(nominal, 30.0) << table;
    power_off_and_close(window);
}

// RX2 on streams the second receiver, which nothing demodulates: nothing of
// it is lost, so no ring overflows into the log. The radio runs at twice its
// pace, so the test's 10 s hold 20 s of its stream.
class Rx2EndToEnd : public DefaultsEndToEnd {
protected:
    static constexpr double kPace = 2.0;
    void SetUp() override { set_up(kPace); }
};

TEST_F(Rx2EndToEnd, Rx2PressedForTwentySecondsOfStreamFillsNoRing)
{
    LogCapture log;
    std::unique_ptr<RecordingWindow> window;
    power_on(window);
    window->press("Rx2Button");
    ASSERT_TRUE(rx2_on);
    const uint64_t from = radio->frames_sent();
    const auto frames = uint64_t(10.0 * kPace * LoopbackRadio::result_test_speed() * radio->rate() / kHermesRxSamplesPerFrame);
    EXPECT_TRUE(wait_until([&] { return radio->frames_sent() >= from + frames; }, 30000));
    const auto device = std::dynamic_pointer_cast<HermesDevice>(sdrio_registry().device(0));
    ASSERT_NE(device, nullptr);
    const hermes_statistics stats = device->statistics();
    EXPECT_EQ(stats.rx_dropped[1], 0u);
    EXPECT_EQ(log.count("receive ring 2 full"), 0);
    EXPECT_TRUE(window->radio_running());
    window->press("Rx2Button");
    EXPECT_FALSE(rx2_on);
    power_off_and_close(window);
}

}  // namespace
