// End to end from the CW keyboard to the transmit tone: a macro expanded with
// the station data goes through the keyer queue into the SDR thread's tone
// keyer, and the keyed envelope reads back as the text.
#include "window_fixture.h"
#include "tests/cw/keyed_text.h"

#include "cw/cw_config_dialog.h"
#include "cw/cw_keyboard.h"
#include "cw/keyer.h"
#include "dsp/tone.h"
#include "mainwindow/sdr_thread.h"
#include "core/settings.h"
#include "tests/support/test_home.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr double kToneHz = 700.0;

// Keys the whole queue in blocks, as the SDR thread does while transmitting,
// and returns the on/off runs of the envelope (on: above half amplitude).
std::vector<std::pair<bool, long>> key_to_envelope(KeyerClass &keyer)
{
    CwToneKeyer tone;
    tone.reset();
    tone_init(kToneHz, kRate, 1.0);
    std::vector<std::pair<bool, long>> runs;
    std::vector<double> iq(2 * 1024);
    long quiet_after_queue = 0;
    for (int block = 0; block < 100000 && quiet_after_queue < 4 * 48000; ++block) {
        tone.fill(iq.data(), 1024, keyer, kToneHz, kRate);
        for (int k = 0; k < 1024; ++k) {
            const bool on = std::hypot(iq[2 * k], iq[2 * k + 1]) > 0.5;
            if (!runs.empty() && runs.back().first == on)
                ++runs.back().second;
            else
                runs.push_back({on, 1});
        }
        if (keyer.GetQueueLength() == 0)
            quiet_after_queue += 1024;
    }
    return runs;
}

// Reads the envelope by its lengths in dits: a tone under two dits is a dit;
// a silence under two dits lies inside a character, under seven between two,
// else between two words.
std::string read_envelope(const std::vector<std::pair<bool, long>> &runs, long dit)
{
    std::string text, symbol;
    auto end_char = [&] {
        if (!symbol.empty())
            text += morse_char(symbol);
        symbol.clear();
    };
    bool started = false;
    for (const auto &[on, samples] : runs) {
        if (on) {
            symbol += samples < 2 * dit ? '.' : '-';
            started = true;
        } else if (started && samples >= 2 * dit) {
            end_char();
            if (samples >= 7 * dit)
                text += ' ';
        }
    }
    end_char();
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

TEST(KeyboardKeying, MacroWithStationDataKeysAsItsText)
{
    ensure_application();
    ScopedHome home;
    settings_folder_create();
    KeyerClass keyer(kRate, 25);
    keyer_instance = &keyer;
    {
        CwKeyboard keyboard(nullptr);
        keyboard.show();
        cw_config_dialog->findChild<QLineEdit *>("CallsignEdit")->setText("dl1abc");
        keyboard.findChild<QLineEdit *>("DxCallEdit")->setText("k1xyz");
        QTest::mousePress(keyboard.findChild<QPushButton *>("F2Button"), Qt::LeftButton);
        EXPECT_EQ(read_envelope(key_to_envelope(keyer), keyer.GetDitSamples()),
                  "K1XYZ K1XYZ K1XYZ DE DL1ABC DL1ABC DL1ABC");
        QTest::keyClick(&keyboard, Qt::Key_F3);
        EXPECT_EQ(read_envelope(key_to_envelope(keyer), keyer.GetDitSamples()), "UR RST 559 559 559");
    }
    keyer_instance = nullptr;
}

}  // namespace
