// A recording survives a crash. The window, in a process of its own, records
// the simulated Hermes radio's tone as an operator does it (REC, then the
// power button); after some seconds of recording the process is killed
// (SIGKILL, no chance to finish the file). The WAV file it leaves must play:
// its header describes a whole number of frames, all of them in the file,
// and no more than one second and one speaker buffer short of the file's end,
// and the frames it describes hold the tone.
//
// The process is this test program again, told by ORVEX_RECORDING_CHILD to
// take the window's part of the test.
#include "core/settings.h"
#include "core/settings_file.h"
#include "mainwindow/main_window.h"
#include "tests/dsp/alsa_test_home.h"
#include "tests/dsp/signal_measure.h"
#include "tests/mainwindow/loopback_radio.h"
#include "tests/mainwindow/receive_station.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr char kChildVariable[] = "ORVEX_RECORDING_CHILD";
constexpr double kCarrierHz = 7.1e6;
constexpr double kToneOffsetHz = 1000.0;
constexpr int kHeaderBytes = 44;
constexpr int kFrameBytes = 4;  // 16-bit stereo
constexpr double kRecordedSeconds = 3.5;
// A first power-on plans the FFTs, slowly on a loaded machine: the bound only
// catches a stall.
constexpr int kRecordingGrowsMs = 120000;

uint32_t le32(const QByteArray &b, int at)
{
    return qFromLittleEndian<uint32_t>(b.constData() + at);
}

void press(QWidget &window, const char *name)
{
    auto *button = window.findChild<QAbstractButton *>(name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// The window's part: the radio, REC and power, then the event loop until
// the process is killed.
[[noreturn]] void record_until_killed()
{
    static int argc = 1;
    static char name[] = "recording_crash";
    static char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    hermes_sim::Options options;
    options.tone_offset_hz[0] = kToneOffsetHz;
    options.amplitude = 0.01;
    options.speed *= LoopbackRadio::result_test_speed();
    LoopbackRadio radio(options);
    std::string error;
    if (!radio.start(&error)) {
        std::fprintf(stderr, "the simulated radio did not start: %s\n", error.c_str());
        std::_Exit(2);
    }
    MainWindow window;
    window.show();
    press(window, "RecordButton");
    press(window, "RunButton");
    app.exec();
    std::_Exit(3);  // the test kills the process before the loop can end
}

// This program again, in the child's part of this test; killed with the
// test should the test itself die. Everything the child needs is made
// before the fork.
pid_t start_child()
{
    const ::testing::UnitTest &tests = *::testing::UnitTest::GetInstance();
    const std::string self = QFileInfo("/proc/self/exe").symLinkTarget().toStdString();
    const std::string filter = std::string("--gtest_filter=") + tests.current_test_suite()->name() + "." +
                               tests.current_test_info()->name();
    setenv(kChildVariable, "1", 1);
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execl(self.c_str(), self.c_str(), filter.c_str(), static_cast<char *>(nullptr));
        std::_Exit(127);
    }
    unsetenv(kChildVariable);
    return pid;
}

qint64 file_size(const QString &path)
{
    return QFileInfo(path).exists() ? QFileInfo(path).size() : 0;
}

TEST(RecordingCrash, KilledWhileRecordingLeavesAFileThatPlaysUpToItsLastSecond)
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        record_until_killed();

    ScopedHome home;
    ASSERT_TRUE(write_null_speaker(home.path()));
    // USB at the carrier: the radio's tone 1 kHz above it plays at 1 kHz.
    write_receive_station(kCarrierHz);
    settings_derive_block_sizes(sdr_settings);
    const int rate = int(sdr_settings.Rx[0].RxAudioRate);
    const int speaker_buffer = sdr_settings.Rx[0].RxAudioSamples;
    ASSERT_GT(rate, 0);
    const QString path = home.settingsFolder() + "audio.wav";

    const pid_t child = start_child();
    ASSERT_GT(child, 0);
    const qint64 wanted = kHeaderBytes + qint64(kRecordedSeconds * rate) * kFrameBytes;
    const QDeadlineTimer deadline(kRecordingGrowsMs);
    int status = 0;
    bool ended = false;
    while (file_size(path) < wanted && !deadline.hasExpired()) {
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        QTest::qSleep(20);
    }
    if (!ended) {
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the window's process ended by itself, status " << status;
    ASSERT_GE(file_size(path), wanted) << "the recording did not grow in time";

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
