// Two consoles of the built program, each with a settings folder of its own
// and on an X display of its own, each naming its simulated radio by
// address (127.0.0.2 and 127.0.0.3), powered on together while another
// program holds UDP port 1024 on the loopback address: both power on, and
// both radios stream to their own console. Skipped only where Xvfb or
// xdotool are not installed.
#include "core/settings.h"
#include "core/settings_file.h"
#include "tests/app/program_clicks.h"
#include "tests/mainwindow/loopback_radio.h"
#include "tests/mainwindow/receive_station.h"
#include "tests/peers/cat_client/child_process.h"
#include "tests/peers/cat_client/xvfb_display.h"
#include "tests/peers/hermes_sim/hermes_sim.h"
#include "tests/support/test_home.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr double kCarrierHz = 7.1e6;
constexpr int kGenerousMs = 120000;
constexpr char kScreen[] = "1920x1200x24";
// Longer than the radios' watchdog: a console whose host stream stopped
// would have lost its radio by then.
constexpr double kStreamedSeconds = 3.0;
constexpr int kSamplesPerFrame = 72;  // per receiver in one radio datagram

// A console's settings folder, its display and its radio.
struct Station {
    explicit Station(const char *address) : radio_address(address) {}
    const char *radio_address;
    std::unique_ptr<ScopedHome> home;
    XvfbDisplay display;
    std::unique_ptr<hermes_sim::Radio> radio;
    QProcess program;
};

// What another program does that holds the radio port on this computer.
class PortHolder {
public:
    explicit PortHolder(const char *address)
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(1024);
        inet_pton(AF_INET, address, &at.sin_addr);
        held_ = bind(fd_, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0;
    }
    ~PortHolder() { close(fd_); }
    PortHolder(const PortHolder &) = delete;
    PortHolder &operator=(const PortHolder &) = delete;
    bool held() const { return held_; }

private:
    int fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    bool held_ = false;
};

TEST(TwoConsoles, OnTwoRadiosStartTogetherWhileAnotherProgramHoldsTheRadioPort)
{
    for (const char *name : {"Xvfb", "xdotool"})
        if (tool(name).isEmpty())
            GTEST_SKIP() << "not installed: " << name;
    const PortHolder other_program("127.0.0.1");
    ASSERT_TRUE(other_program.held());

    Station first("127.0.0.2"), second("127.0.0.3");
    Station *const stations[] = {&first, &second};
    std::string error;
    for (Station *s : stations) {
        ASSERT_TRUE(s->display.start(kGenerousMs, &error, QString::fromLatin1(kScreen))) << error;
        s->home = std::make_unique<ScopedHome>();  // HOME for the station written next
        ASSERT_TRUE(write_null_speaker(s->home->path()));
        write_receive_station(kCarrierHz);
        qstrncpy(sdr_settings.DeviceArgs, (std::string("type=hermes,addr=") + s->radio_address).c_str(),
                 sizeof sdr_settings.DeviceArgs);
        ASSERT_EQ(settings_save("orvex.ini", sdr_settings), 0);
        hermes_sim::Options options;
        options.address = s->radio_address;
        options.speed = LoopbackRadio::result_test_speed();  // a sanitizer's build keeps up with it
        s->radio = std::make_unique<hermes_sim::Radio>(options);
        ASSERT_TRUE(s->radio->start(&error)) << error;
    }
    // The consoles lay out alike: the button is where this process's console has it.
    qputenv("DISPLAY", stations[0]->display.name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    const std::map<std::string, QPoint> centres = button_centres({"RunButton"});
    ASSERT_EQ(centres.size(), 1u) << "the console did not show";

    for (Station *s : stations) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", s->home->path());
        environment.insert("DISPLAY", s->display.name());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        s->program.setProcessEnvironment(environment);
        child_process_ends_with_test(s->program);
        s->program.setProcessChannelMode(QProcess::ForwardedChannels);
        s->program.start(ORVEX_BINARY, {});
        ASSERT_TRUE(s->program.waitForStarted(kGenerousMs));
    }
    for (Station *s : stations)
        ASSERT_TRUE(wait_for_window_of(s->program.processId(), s->display.name()));
    for (Station *s : stations)
        ASSERT_TRUE(click(centres.at("RunButton"), s->display.name()));

    for (Station *s : stations) {
        SCOPED_TRACE(s->radio_address);
        EXPECT_TRUE(wait_until([&] { return s->radio->streaming(); }, kGenerousMs)) << "the console powered on";
    }
    // Both keep their radios streaming: each console's host stream goes on.
    uint64_t from[std::size(stations)] = {};
    for (size_t k = 0; k < std::size(stations); ++k)
        from[k] = stations[k]->radio->frames_sent();
    for (size_t k = 0; k < std::size(stations); ++k) {
        Station *s = stations[k];
        SCOPED_TRACE(s->radio_address);
        const auto frames = static_cast<uint64_t>(kStreamedSeconds * s->radio->rate() / kSamplesPerFrame);
        EXPECT_TRUE(wait_until([&] { return s->radio->frames_sent() - from[k] >= frames; }, kGenerousMs));
        EXPECT_TRUE(s->radio->streaming());
        EXPECT_EQ(s->program.state(), QProcess::Running);
    }
    for (Station *s : stations)
        child_process_stop(s->program);
    second.home.reset();  // the homes' HOME values come back in the order they went
    first.home.reset();
}

}  // namespace
