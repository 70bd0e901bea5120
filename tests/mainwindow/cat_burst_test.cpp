// CAT commands in one burst against the same commands one at a time, on a
// running window (the recording stand-in of the radio) with the CAT server's
// handler on a thread of its own, as the server runs it. A burst's sets reach
// the window while it is busy, so they wait and merge; one at a time, each is
// applied before the next is sent. Both must end in the same radio state and
// give the same replies.
#include "running_panel.h"

#include "control/digio.h"
#include "control/digio_commands.h"
#include "core/settings.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/mode_table.h"

#include <atomic>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kBand40 = 3;

// What a client and the operator can tell apart after a burst.
struct RadioState {
    double vfo_a_hz, vfo_b_hz, vfo_a_centre_hz;
    int mode, band;
    bool split, transmitting;
    std::vector<double> band_rx_hz, band_tx_hz;
    std::vector<int> band_modes, band_tx_modes;
    bool operator==(const RadioState &) const = default;
};

std::ostream &operator<<(std::ostream &out, const RadioState &s)
{
    out << "VFO A " << s.vfo_a_hz << " (centre " << s.vfo_a_centre_hz << "), VFO B " << s.vfo_b_hz << ", mode "
        << s.mode << ", band " << s.band << ", split " << s.split << ", transmitting " << s.transmitting
        << "; memories:";
    for (size_t b = 0; b < s.band_modes.size(); ++b)
        out << " [" << b << "] " << s.band_rx_hz[b] << "/" << s.band_tx_hz[b] << " m" << s.band_modes[b] << "/"
            << s.band_tx_modes[b];
    return out;
}

bool is_read(const std::string &command)
{
    return command.size() == 3;
}

class CatBurst : public RunningPanel {
protected:
    void SetUp() override
    {
        start();
        digio_set_serial_settings({false, -1, 7, 1, 0, 0, 0});  // the handler is driven directly
        ASSERT_NO_FATAL_FAILURE(power_on());
        // Every case starts on 40 m at 7.074 MHz, in LSB, split off, receiving.
        window->SetBand(0, kBand40);
        window->DigioSetVfoAMode(MODE_LSB);
        window->DigioSetVfoAFrequency(7074000.0);
        window->DigioSetVfoBFrequency(7080000.0);
        window->DigioSetSplit(false);
        start_settings = sdr_settings;
    }

    // Back to the start: the memories as they were, loaded without saving
    // the panel over them.
    void restart()
    {
        window->DigioSetTxRx(0);
        sdr_settings = start_settings;
        sdr_settings.BandSelect = -1;
        window->SetBand(0, start_settings.BandSelect);
        window->DigioSetSplit(false);
        digio_instance->SetRxVfo(0);
        ASSERT_EQ(state().vfo_a_hz, 7074000.0);
    }

    RadioState state() const
    {
        RadioState s{window->vfo_a.demod_hz, window->vfo_b.demod_hz, window->vfo_a.centre_hz,
                     sdr_settings.ModeSelect, sdr_settings.BandSelect, digio_instance->Split(), !receiving,
                     {}, {}, {}, {}};
        for (const BandSettings &b : sdr_settings.Band) {
            s.band_rx_hz.push_back(b.RxFrequency);
            s.band_tx_hz.push_back(b.TxFrequency);
            s.band_modes.push_back(b.RxMode);
            s.band_tx_modes.push_back(b.TxMode);
        }
        return s;
    }

    // One command through the server's handler on a thread of its own; the
    // window takes its turns meanwhile only when asked to.
    static std::string serve(const std::string &command, bool window_turns)
    {
        std::string reply;
        std::atomic<bool> done{false};
        std::thread server([&] {
            char r[kDigioReplySize];
            digio_handle_command(*digio_instance, command.c_str(), int(command.size()), r);
            reply = r;
            done = true;
        });
        while (window_turns && !done)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        server.join();
        return reply;
    }

    static void settle()
    {
        ASSERT_TRUE(panel_wait_for([] { return digio_instance->SetsApplied(); }));
        QApplication::processEvents();
    }

    // The calls that tune or key the radio, from `from` on.
    std::vector<RecordedCall> radio_calls(size_t from) const
    {
        std::vector<RecordedCall> out;
        for (size_t i = from; i < calls.calls.size(); ++i) {
            const std::string &name = calls.calls[i].name;
            if (name.find("frequency") != std::string::npos || name.rfind("dsptx_st", 0) == 0 ||
                name.find("channel_mode") != std::string::npos)
                out.push_back(calls.calls[i]);
        }
        return out;
    }

    struct Outcome {
        std::string replies;
        RadioState state;
        std::vector<RecordedCall> calls;
    };

    Outcome one_by_one(const std::vector<std::string> &commands)
    {
        restart();
        const size_t first = calls.calls.size();
        Outcome o;
        for (const std::string &c : commands) {
            o.replies += serve(c, true);
            settle();
        }
        o.state = state();
        o.calls = radio_calls(first);
        return o;
    }

    // The sets between two reads reach the window together; a read lets it
    // take its turns while it is answered.
    Outcome burst(const std::vector<std::string> &commands)
    {
        restart();
        const size_t first = calls.calls.size();
        Outcome o;
        for (const std::string &c : commands)
            o.replies += serve(c, is_read(c));
        settle();
        o.state = state();
        o.calls = radio_calls(first);
        return o;
    }

    // True when no set of the burst merges into another or passes through
    // a band: the radio is then told the very same things in the same order.
    static bool merge_free(const std::vector<std::string> &commands)
    {
        std::string previous_set, previous_txrx;
        for (const std::string &c : commands) {
            if (is_read(c) && c != "TX;" && c != "RX;" && c != "BU;" && c != "BD;")
                continue;
            const std::string kind = c.substr(0, 2);
            // Two VFO A sets in a row may pass through a band without the switch's calls.
            if ((kind == "MD" || kind == "FT" || kind == "FA") && previous_set == kind)
                return false;
            if (kind == "TX" || kind == "RX") {
                if (previous_txrx == kind)
                    return false;
                previous_txrx = kind;
            }
            if (kind != "FR")  // FR posts nothing
                previous_set = kind;
        }
        return true;
    }

    void expect_alike(const std::vector<std::string> &commands)
    {
        std::string text;
        for (const std::string &c : commands)
            text += c;
        SCOPED_TRACE(text);
        const Outcome single = one_by_one(commands);
        const Outcome together = burst(commands);
        EXPECT_EQ(together.replies, single.replies);
        EXPECT_EQ(together.state, single.state);
        if (merge_free(commands)) {
            ASSERT_EQ(together.calls.size(), single.calls.size());
            for (size_t i = 0; i < single.calls.size(); ++i) {
                EXPECT_EQ(together.calls[i].name, single.calls[i].name) << i;
                EXPECT_EQ(together.calls[i].args, single.calls[i].args) << together.calls[i].name;
            }
        }
    }

    SdrSettings start_settings{};
};

std::vector<std::string> split_commands(const std::string &text)
{
    std::vector<std::string> out;
    size_t begin = 0;
    for (size_t end = text.find(';'); end != std::string::npos; end = text.find(';', begin)) {
        out.push_back(text.substr(begin, end + 1 - begin));
        begin = end + 1;
    }
    return out;
}

// The bursts a client's script found ending elsewhere than their commands
// one by one, each also with what it must end in.
TEST_F(CatBurst, BurstsThatMergingChangedEndAsTheirCommandsOneByOne)
{
    struct Case {
        const char *commands;
        std::function<void(const RadioState &)> check;
    };
    const Case cases[] = {
        // The band change of the first FA comes before the mode.
        {"FA00014074000;MD3;FA00014075000;", [](const RadioState &s) { EXPECT_EQ(s.mode, MODE_CWL); }},
        {"FR0;FT0;FA00014074000;FB00021226930;FA00014075000;",
         [](const RadioState &s) { EXPECT_EQ(s.vfo_b_hz, 21226930.0); }},
        // The radio keys on the frequency set before "TX;".
        {"FA00007100000;TX;FA00007150000;RX;", [](const RadioState &s) { EXPECT_FALSE(s.transmitting); }},
        // The second FA is in no band: the first one's band stays.
        {"FA00014074000;FA00035000000;", [](const RadioState &s) { EXPECT_EQ(s.band, 5); }},
        {"FA00026000000;FA00024231320;FA00027000000;MD3;BU;", nullptr},
        {"MD5;BU;MD1;BD;", [](const RadioState &s) { EXPECT_EQ(s.mode, MODE_AM); }},
        {"FB00007100000;BU;FB00007200000;BD;", [](const RadioState &s) { EXPECT_EQ(s.vfo_b_hz, 7100000.0); }},
        // CW on the side of where the step went: 30 m is above 10 MHz.
        {"BD;MD3;", [](const RadioState &s) { EXPECT_EQ(s.mode, MODE_CWL); }},
        {"BD;FA;FB;MD;IF;", [](const RadioState &s) { EXPECT_EQ(s.band, kBand40 + 1); }},
        {"TX;RX;IF;", [](const RadioState &s) { EXPECT_FALSE(s.transmitting); }},
        {"MD3;FA00014074000;MD;", nullptr},
    };
    for (const Case &c : cases) {
        const std::vector<std::string> commands = split_commands(c.commands);
        expect_alike(commands);
        if (c.check) {
            SCOPED_TRACE(c.commands);
            c.check(burst(commands).state);
        }
    }
    // The read after the band change answers the band's mode, as the window
    // shows it.
    restart();
    serve("MD3;", false);
    serve("FA00014074000;", false);
    const std::string reply = serve("MD;", true);
    settle();
    EXPECT_EQ(reply, "MD" + std::to_string(digio_mode_digit(sdr_settings.ModeSelect)) + ";");
    EXPECT_EQ(sdr_settings.ModeSelect, start_settings.Band[5].RxMode);
}

// Seeded random bursts of two to five commands, reads among them: each ends
// as its commands one by one.
TEST_F(CatBurst, RandomBurstsEndAsTheirCommandsOneByOne)
{
    const std::vector<std::string> sets = {
        "FA00007074000;", "FA00007100000;", "FA00014074000;", "FA00014075000;", "FA00021226930;",
        "FA00035000000;", "FA00010136000;", "FA00024231320;", "FA00027000000;", "FB00007080000;",
        "FB00007100000;", "FB00014200000;", "FB00021226930;", "MD1;",           "MD2;",
        "MD3;",           "MD5;",           "MD6;",           "FR0;",           "FR1;",
        "FT0;",           "FT1;",           "TX;",            "RX;",            "BU;",
        "BD;"};
    const std::vector<std::string> reads = {"FA;", "FB;", "MD;", "IF;", "FT;"};
    std::mt19937 random(53);
    constexpr int kBursts = 300;
    for (int n = 0; n < kBursts; ++n) {
        std::vector<std::string> commands;
        const int length = 2 + int(random() % 4);
        const bool with_reads = n % 3 == 0;
        for (int i = 0; i < length; ++i) {
            commands.push_back(sets[random() % sets.size()]);
            if (with_reads && random() % 2)
                commands.push_back(reads[random() % reads.size()]);
        }
        expect_alike(commands);
        if (HasFailure())
            break;  // the first burst that differs tells it all
    }
}

// "TX;RX;" and a read right after: receiving, every time, however the
// window's turns cut the three, also when the read comes while the window
// has keyed the radio for the "TX;" and not yet applied the "RX;".
TEST_F(CatBurst, AReadRightAfterTransmitThenReceiveSaysReceiving)
{
    std::vector<std::string> mid_turn;
    QObject::connect(digio_instance, &DigioClass::SetTxRx, window.get(), [&](int mode) {
        if (mode == 1)
            mid_turn.push_back(serve("IF;", false));
    });
    int transmitting = 0;
    for (int i = 0; i < 300; ++i) {
        serve("TX;", false);
        serve("RX;", false);
        const std::string reply = serve("IF;", true);
        ASSERT_EQ(reply.size(), 38u) << reply;
        transmitting += reply[28] == '1';
        settle();
    }
    EXPECT_EQ(transmitting, 0);
    EXPECT_TRUE(receiving);
    ASSERT_EQ(mid_turn.size(), 300u);
    for (const std::string &reply : mid_turn) {
        ASSERT_EQ(reply.size(), 38u) << reply;
        EXPECT_EQ(reply[28], '0') << reply;
    }
}

}  // namespace
