// The front panel on a 1366x768 laptop screen (the offscreen platform given
// one screen of that size): the window fits the screen, every control of
// the form can be scrolled into view, and a picture of the console
// receiving from the simulated radio is left in
// <build folder>/tests/mainwindow/console_1366x768.png.
#include "core/settings.h"
#include "cw/cw_decoder_form.h"
#include "cw/cw_keyboard.h"
#include "core/settings_file.h"
#include "mainwindow/device_closer.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_decoder.h"
#include "mainwindow/spectrum_plot.h"
#include "tests/mainwindow/loopback_radio.h"
#include "tests/support/test_home.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr QSize kScreen(1366, 768);

class LaptopScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One screen of the laptop's size for the whole process, given to
        // the offscreen platform before the application starts.
        static QTemporaryDir folder;
        const QString config = folder.path() + "/screen.json";
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"screens": [{"name": "laptop", "x": 0, "y": 0,
            "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(kScreen.width()).arg(kScreen.height()).toUtf8());
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
        static int argc = 1;
        static char name[] = "laptop_screen";
        static char *argv[] = {name, nullptr};
        if (!qApp)
            new QApplication(argc, argv);
    }

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), kScreen);
        settings_folder_create();
        settings_load("orvex.ini", sdr_settings);  // no file yet: the defaults
        sdr_settings.Tx[0].TxEnabled = false;
        sdr_settings.BpfPresent = false;
        sdr_settings.MidiEnabled = false;
        settings_save("orvex.ini", sdr_settings);
    }

    // The window as the program shows it, and as the operator maximises it.
    void open()
    {
        window = std::make_unique<MainWindow>();
        window->show();
        window->showMaximized();
        scroll = window->findChild<QScrollArea *>("FormScrollArea");
        ASSERT_NE(scroll, nullptr);
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        window.reset();
        EXPECT_TRUE(DeviceCloser::instance().wait(60000));
    }

    ScopedHome home;
    std::unique_ptr<MainWindow> window;
    QScrollArea *scroll = nullptr;
};

bool is_control(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSlider *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QLineEdit *>(w) || qobject_cast<const SpectrumPlot *>(w);
}

TEST_F(LaptopScreen, TheWindowFitsAndEveryControlCanBeScrolledIntoView)
{
    open();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    // The form is wider than the screen and keeps its layout: it scrolls.
    QWidget *form = scroll->widget();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), "centralWidget");
    EXPECT_GT(form->width(), scroll->viewport()->width());

    int controls = 0;
    QWidget *viewport = scroll->viewport();
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (!is_control(w) || w->objectName().isEmpty() || !w->isVisibleTo(window.get()))
            continue;
        ++controls;
        const std::string name = w->objectName().toStdString();
        if (viewport->rect().size().expandedTo(w->size()) == viewport->rect().size()) {
            scroll->ensureWidgetVisible(w, 0, 0);
            const QRect seen(w->mapTo(viewport, QPoint(0, 0)), w->size());
            EXPECT_TRUE(viewport->rect().contains(seen)) << name << " at " << seen.x() << ","
                                                         << seen.y();
            continue;
        }
        // A display larger than the view (the panadapter): each of its
        // corners can be brought into view, so every part of it can.
        const QRect in_form(w->mapTo(form, QPoint(0, 0)), w->size());
        for (const QPoint corner : {in_form.topLeft(), in_form.topRight(), in_form.bottomLeft(),
                                    in_form.bottomRight()}) {
            scroll->ensureVisible(corner.x(), corner.y(), 1, 1);
            EXPECT_TRUE(viewport->rect().contains(form->mapTo(viewport, corner)))
                << name << " corner " << corner.x() << "," << corner.y();
        }
    }
    EXPECT_GT(controls, 100);
}

// A console smaller than the screen leaves room to its right: the CW
// Decoder opens there, covering no control; the CW Keyboard opens on the
// screen too; each opens again where the operator moved it, which the
// settings keep.
TEST_F(LaptopScreen, CwWindowsOpenBesideTheConsoleAndWhereTheyWereLeft)
{
    open();
    window->showNormal();
    window->setGeometry(0, 0, 760, 560);
    QCoreApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    auto press = [&](const char *name) {
        window->findChild<QAbstractButton *>(name)->click();
        QCoreApplication::processEvents();
    };

    press("CwDecoderButton");
    ASSERT_NE(decoder_form, nullptr);
    const QRect decoder = decoder_form->frameGeometry();
    EXPECT_TRUE(screen.contains(decoder)) << decoder.x() << "," << decoder.y();
    EXPECT_FALSE(decoder.intersects(window->frameGeometry())) << decoder.x() << "," << decoder.y();
    // What of the form the window shows; the rest lies beyond its edges.
    const QRect view(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
    for (QWidget *w : scroll->widget()->findChildren<QWidget *>()) {
        if (!is_control(w) || !w->isVisibleTo(window.get()))
            continue;
        const QRect seen = QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).intersected(view);
        EXPECT_FALSE(decoder.intersects(seen)) << w->objectName().toStdString();
    }

    press("CwKeyboardButton");
    ASSERT_NE(keyboard_form, nullptr);
    EXPECT_TRUE(screen.contains(keyboard_form->frameGeometry()));

    decoder_form->move(40, 30);
    keyboard_form->move(300, 20);
    QCoreApplication::processEvents();
    press("CwDecoderButton");
    press("CwKeyboardButton");
    EXPECT_EQ(decoder_form, nullptr);
    EXPECT_EQ(keyboard_form, nullptr);
    EXPECT_EQ(sdr_settings.DecoderWindowX, 40);
    EXPECT_EQ(sdr_settings.DecoderWindowY, 30);
    EXPECT_EQ(sdr_settings.KeyboardWindowX, 300);
    EXPECT_EQ(sdr_settings.KeyboardWindowY, 20);
    press("CwDecoderButton");
    press("CwKeyboardButton");
    ASSERT_NE(decoder_form, nullptr);
    ASSERT_NE(keyboard_form, nullptr);
    EXPECT_EQ(decoder_form->pos(), QPoint(40, 30));
    EXPECT_EQ(keyboard_form->pos(), QPoint(300, 20));
    window->close();  // the CW windows go with the console
}

TEST_F(LaptopScreen, PictureOfTheConsoleReceiving)
{
    hermes_sim::Options options;
    options.amplitude = 0.01;
    options.tone_offset_hz[0] = 1000.0;
    LoopbackRadio radio(options);
    std::string error;
    ASSERT_TRUE(radio.start(&error)) << error;

    open();
    window->findChild<QPushButton *>("RunButton")->click();
    ASSERT_TRUE(wait_until([&] { return radio->streaming(); }, 10000));
    // Enough frames for the waterfall to show the tone's line.
    auto *spectrum = window->findChild<SpectrumPlot *>("Spectrum");
    PeakInfo peak{};
    EXPECT_TRUE(wait_until([&] {
        spectrum->GetPeakInfo(&peak);
        return peak.peak_level > -100.0;
    }, 10000));
    QTest::qWait(2000);

    const QPixmap picture = window->grab();
    EXPECT_LE(picture.width(), kScreen.width());
    EXPECT_LE(picture.height(), kScreen.height());
    EXPECT_TRUE(picture.save(QStringLiteral(ORVEX_SCREENSHOT_DIR "/console_1366x768.png")));

    window->findChild<QPushButton *>("RunButton")->click();
    EXPECT_TRUE(wait_until([&] { return !radio->streaming(); }, 60000));
}

}  // namespace
