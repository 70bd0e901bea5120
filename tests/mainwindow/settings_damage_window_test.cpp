// What a damaged settings file does to the window: a value of a megabyte is
// named in a few dozen characters and leaves the console as a clean start
// lays it out; a damaged CwKeyer.ini is told on the status line when the
// keyboard opens, and its close keeps the macros that were read intact.
#include "core/settings.h"
#include "cw/cw_keyboard.h"
#include "cw/keyer_file.h"
#include "tests/mainwindow/status_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>

#include <map>
#include <memory>

namespace {

QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool put_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Each button of the console as the operator sees it: its size and column,
// or nothing when it is hidden or beyond the window's edges. A note of
// two lines rather than one may move the rows up by a line, no more.
std::map<QString, QRect> button_places(QWidget &window)
{
    std::map<QString, QRect> places;
    for (QPushButton *b : window.findChildren<QPushButton *>()) {
        const QRect place(b->mapTo(&window, QPoint(0, 0)), b->size());
        if (!b->objectName().isEmpty())
            places[b->objectName()] =
                b->isVisible() && window.rect().contains(place) ? QRect(place.x(), 0, place.width(), place.height())
                                                                : QRect();
    }
    return places;
}

// "[DISPLAY] FPS=" and 100 000 nines: the status line repeated the whole
// value, the layout ran away (VFOs and most buttons gone) and the memory
// grew by gigabytes.
TEST(SettingsDamageWindow, AMegabyteValueIsNamedShortAndTheConsoleLooksAsAfterACleanStart)
{
    ScopedHome home;
    status_window_prepare(home, "demo");
    const QString ini = home.settingsFolder() + "orvex.ini";
    std::map<QString, QRect> clean;
    {
        auto window = std::make_unique<StatusWindow>();
        window->show();
        QApplication::processEvents();
        clean = button_places(*window);
    }
    ASSERT_GT(clean.size(), 20u);
    const QByteArray damaged = file_bytes(ini).replace("\nFPS=20\n", "\nFPS=" + QByteArray(1 << 20, '9') + "\n");
    ASSERT_TRUE(put_bytes(ini, damaged));

    auto window = std::make_unique<StatusWindow>();
    window->show();
    QApplication::processEvents();
    const QString status = window->status_text();
    EXPECT_TRUE(status.contains("FPS=" + QString(40, '9') + QChar(0x2026) + " (1048576 characters) is longer than "
                                "a line may be (4096 bytes)"))
        << status.left(500).toStdString();
    EXPECT_LT(status.size(), 1000);
    EXPECT_EQ(button_places(*window), clean);
    EXPECT_EQ(sdr_settings.FPS, 20);
    EXPECT_FALSE(window->grab().isNull());  // it paints
}

QPushButton *keyboard_button(QWidget &window) { return window.findChild<QPushButton *>("CwKeyboardButton"); }

// A damaged CwKeyer.ini was replaced by the defaults when the keyboard
// closed, with only a log line and no copy: the operator's macros were gone.
TEST(SettingsDamageWindow, ADamagedKeyboardFileIsToldWhenTheKeyboardOpensAndItsIntactMacrosSurvive)
{
    ScopedHome home;
    status_window_prepare(home, "demo");
    const QString path = home.settingsFolder() + "CwKeyer.ini";
    KeyerFileData own = keyer_file_defaults();
    own.macros[0] = "CQ TEST DE %CALL";
    own.macros[8] = "QRL?";
    own.station[kStationCall] = "K1ABC";
    ASSERT_TRUE(keyer_file_write(path, own));
    // A run of binary bytes in the middle, where F2 to F4 were.
    QByteArray damaged = file_bytes(path);
    const qsizetype from = damaged.indexOf("F2="), to = damaged.indexOf("F5=");
    ASSERT_TRUE(from > 0 && to > from);
    damaged.replace(from, to - from, QByteArray("\x01\xff\xfe\x00junk\n", 9));
    ASSERT_TRUE(put_bytes(path, damaged));

    auto window = std::make_unique<StatusWindow>();
    window->show();
    EXPECT_FALSE(window->status_text().contains("CW keyboard")) << window->status_text().toStdString();
    keyboard_button(*window)->click();
    ASSERT_NE(keyboard_form, nullptr);
    const QString status = window->status_text();
    EXPECT_TRUE(status.contains("The CW keyboard's file " + path + " is damaged (line ")) << status.toStdString();
    EXPECT_TRUE(status.contains("KEYER/F2, KEYER/F3, KEYER/F4 fell back to the defaults. A copy of it is kept as "
                                "CwKeyer.ini.damaged; the file is rewritten when the keyboard closes."))
        << status.toStdString();
    EXPECT_EQ(file_bytes(path + ".damaged"), damaged);

    keyboard_button(*window)->click();  // closes it: the file is rewritten
    ASSERT_EQ(keyboard_form, nullptr);
    QString again;
    const KeyerFileData read = keyer_file_read(path, &again);
    EXPECT_EQ(again.toStdString(), "");
    EXPECT_EQ(read.macros[0], own.macros[0]);
    EXPECT_EQ(read.macros[8], own.macros[8]);
    EXPECT_EQ(read.macros[2], keyer_file_defaults().macros[2]);
    EXPECT_EQ(read.station[kStationCall], "K1ABC");
    EXPECT_EQ(file_bytes(path + ".damaged"), damaged);
}

}  // namespace
