// A MIDI map the window cannot use, from its start: the status line says
// which file and why, once, beside the clock, until the next power-on; a
// good map or none at all says nothing.
#include "core/settings.h"
#include "core/settings_file.h"
#include "mainwindow/device_closer.h"
#include "tests/mainwindow/status_window.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

struct MapCase {
    const char *name;
    QByteArray content;  // none: no file
    qint64 size;         // made this long with zeros when not 0
    const char *told;    // "" for no note
};

void PrintTo(const MapCase &c, std::ostream *os) { *os << c.name; }

class MidiMapNote : public ::testing::TestWithParam<MapCase> {
protected:
    void SetUp() override
    {
        status_window_prepare(home, "demo");
        const MapCase &c = GetParam();
        if (!c.content.isNull()) {
            QFile map(home.settingsFolder() + "deck.midi.xml");
            ASSERT_TRUE(map.open(QIODevice::WriteOnly));
            map.write(c.content);
            map.close();
            if (c.size > 0) {
                ASSERT_TRUE(map.resize(c.size));
            }
        }
        sdr_settings.MidiEnabled = true;
        sdr_settings.MidiConsole = false;
        std::snprintf(sdr_settings.MidiMapFile, sizeof sdr_settings.MidiMapFile, "deck.midi.xml");
        settings_save("orvex.ini", sdr_settings);
        window = std::make_unique<StatusWindow>();
        window->show();
    }
    void TearDown() override
    {
        if (window && (window->running() || window->starting()))
            window->RunButtonPressed();
        window.reset();
        // The power-off's close runs on the closer's thread: done before the test ends.
        EXPECT_TRUE(DeviceCloser::instance().wait(60000));
    }

    ScopedHome home;
    std::unique_ptr<StatusWindow> window;
};

const QByteArray kMap = "<m><name>Deck</name><key>a</key><label>Up</label><function>BandUp</function>"
                        "<status>0x90</status><midino>0x01</midino></m>";

TEST_P(MidiMapNote, IsToldOnceFromTheStartUntilThePowerOn)
{
    const MapCase &c = GetParam();
    const QString line = window->status_text();
    if (c.told[0] == '\0') {
        EXPECT_FALSE(line.contains(QStringLiteral("MIDI map"))) << line.toStdString();
        return;
    }
    const QString note = QStringLiteral("MIDI map ") + home.settingsFolder() + QStringLiteral("deck.midi.xml ") +
                         QLatin1String(c.told);
    EXPECT_EQ(line.count(QStringLiteral("MIDI map ")), 1) << line.toStdString();
    EXPECT_TRUE(line.contains(note)) << line.toStdString() << "\nnot: " << note.toStdString();
    // The next status periods tell it still, and no second time.
    QTest::qWait(1200);
    EXPECT_EQ(window->status_text().count(QStringLiteral("MIDI map ")), 1) << window->status_text().toStdString();
    window->RunButtonPressed();
    ASSERT_TRUE(wait_until([&] { return window->running(); }, 20000)) << window->status_text().toStdString();
    EXPECT_FALSE(window->status_text().contains(QStringLiteral("MIDI map"))) << window->status_text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, MidiMapNote,
    ::testing::Values(MapCase{"good", kMap, 0, ""}, MapCase{"none", QByteArray(), 0, ""},
                      MapCase{"parseError", kMap.left(kMap.size() - 4), 0,
                              "is damaged at line 1 (Premature end of document.): only the 1 bindings before it act"},
                      MapCase{"binary", QByteArray("\x01\x9f\xfe\x00\x13", 5), 0, "is damaged at line 1 ("},
                      MapCase{"tooLarge", kMap, qint64(300) << 20,
                              "refused: larger than 1024 kB, more than a controller's map takes; the controller "
                              "does nothing"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
