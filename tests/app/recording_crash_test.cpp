// A recording survives a crash of the program. The program itself (the built
// orvex) runs on a virtual X display (Xvfb) of its own, on the simulated
// Hermes radio at 127.0.0.2 named by its settings; the operator's clicks on
// REC and the power button come through xdotool. After some seconds of
// recording the program is killed (SIGKILL: no chance to finish the file).
// The WAV file it leaves must play: its header describes a whole number of
// frames, all of them in the file, no more than one second and one speaker
// buffer short of the file's end, and the frames it describes hold the tone.
// Skipped only where Xvfb or xdotool are not installed.
#include "core/settings.h"
#include "core/settings_file.h"
#include "mainwindow/main_window.h"
#include "tests/app/program_clicks.h"
#include "tests/dsp/alsa_test_home.h"
#include "tests/dsp/signal_measure.h"
#include "tests/mainwindow/receive_station.h"
#include "tests/peers/cat_client/child_process.h"
#include "tests/peers/cat_client/xvfb_display.h"
#include "tests/peers/hermes_sim/hermes_sim.h"
#include "tests/support/test_home.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <csignal>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kRadioAddress[] = "127.0.0.2";
constexpr double kCarrierHz = 7.1e6;
constexpr double kToneOffsetHz = 1000.0;
constexpr int kHeaderBytes = 44;
constexpr int kFrameBytes = 4;  // 16-bit stereo
constexpr double kRecordedSeconds = 3.5;
// A first start plans the FFTs, slowly on a loaded machine: the bounds only
// catch a stall.
constexpr int kGenerousMs = 120000;
// Large enough for the whole console, so every button is on the screen.
constexpr char kScreen[] = "1920x1200x24";

uint32_t le32(const QByteArray &b, int at)
{
    return qFromLittleEndian<uint32_t>(b.constData() + at);
}

qint64 file_size(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

TEST(RecordingCrash, KilledWhileRecordingLeavesAFileThatPlaysUpToItsLastSecond)
{
    for (const char *name : {"Xvfb", "xdotool"})
        if (tool(name).isEmpty())
            GTEST_SKIP() << "not installed: " << name;
    XvfbDisplay display;
    std::string error;
    ASSERT_TRUE(display.start(kGenerousMs, &error, QString::fromLatin1(kScreen))) << error;
    qputenv("DISPLAY", display.name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");

    // The station, the speaker that needs no card, and the radio named by
    // its address, as the README tells an operator to set it.
    ScopedHome home;
    ASSERT_TRUE(write_null_speaker(home.path()));
    write_receive_station(kCarrierHz);
    qstrncpy(sdr_settings.DeviceArgs, "type=hermes,addr=127.0.0.2", sizeof sdr_settings.DeviceArgs);
    ASSERT_EQ(settings_save("orvex.ini", sdr_settings), 0);
    settings_derive_block_sizes(sdr_settings);
    const int rate = int(sdr_settings.Rx[0].RxAudioRate);
    const int speaker_buffer = sdr_settings.Rx[0].RxAudioSamples;
    ASSERT_GT(rate, 0);
    const std::map<std::string, QPoint> centres = button_centres({"RecordButton", "RunButton"});
    ASSERT_EQ(centres.size(), 2u) << "the console did not show";

    hermes_sim::Options options;
    options.tone_offset_hz[0] = kToneOffsetHz;
    options.amplitude = 0.01;
    options.address = kRadioAddress;
    hermes_sim::Radio radio(options);
    ASSERT_TRUE(radio.start(&error)) << error;

    QProcess program;
    child_process_ends_with_test(program);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(ORVEX_BINARY, {});
    ASSERT_TRUE(program.waitForStarted(kGenerousMs));
    ASSERT_TRUE(wait_for_window_of(program.processId()));
    // REC first, as an operator may: the recording starts with the radio.
    ASSERT_TRUE(click(centres.at("RecordButton")));
    ASSERT_TRUE(click(centres.at("RunButton")));

    const QString path = home.settingsFolder() + "audio.wav";
    const qint64 wanted = kHeaderBytes + qint64(kRecordedSeconds * rate) * kFrameBytes;
    const bool grew = wait_until([&] { return file_size(path) >= wanted || program.state() != QProcess::Running; },
                                 kGenerousMs);
    ASSERT_EQ(program.state(), QProcess::Running) << "the program ended by itself";
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished(kGenerousMs));
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    radio.stop();
    ASSERT_TRUE(grew) << "the recording did not grow in time: " << file_size(path) << " bytes";

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), kHeaderBytes);
    EXPECT_EQ(bytes.mid(0, 4), "RIFF");
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes.mid(36, 4), "data");
    EXPECT_EQ(le32(bytes, 24), uint32_t(rate));
    const qint64 data = le32(bytes, 40);
    const qint64 in_file = bytes.size() - kHeaderBytes;
    EXPECT_EQ(le32(bytes, 4), uint32_t(data + kHeaderBytes - 8));
    EXPECT_EQ(data % kFrameBytes, 0) << "not a whole number of frames";
    EXPECT_LE(data, in_file) << "the header claims frames the file lacks";
    EXPECT_LT((in_file - data) / kFrameBytes, rate + speaker_buffer)
        << "the header is more than a second behind: " << data << " of " << in_file << " bytes";

    // The last half second the header describes holds the radio's tone.
    const qint64 frames = data / kFrameBytes;
    const qint64 half_second = rate / 2;
    ASSERT_GE(frames, half_second);
    const std::vector<short> samples =
        shorts_of(bytes.mid(kHeaderBytes + int((frames - half_second) * kFrameBytes), int(half_second * kFrameBytes)));
    std::vector<double> left;
    for (size_t f = 0; 2 * f + 1 < samples.size(); ++f)
        left.push_back(samples[2 * f] / 32768.0);
    const double tone = tone_amplitude(left, kToneOffsetHz, rate);
    EXPECT_GT(20.0 * std::log10(tone + 1e-12), -60.0);
    EXPECT_GT(tone, 10.0 * tone_amplitude(left, 2 * kToneOffsetHz, rate));
}

}  // namespace
