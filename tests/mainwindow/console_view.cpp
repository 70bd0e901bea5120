/*
 * Measures the main window as laid out on screen and drives it against a simulated radio. The two
 * list-returning checks share one walk over the named child widgets and describe each offender as
 * text, so an empty list is a pass. The power helpers form a pair: both click the same RunButton,
 * so each depends on the state the window is already in.
 */
#include "tests/mainwindow/console_view.h"

#include "core/settings.h"
#include "core/settings_file.h"
#include "mainwindow/main_window.h"
#include "mainwindow/spectrum_plot.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <string>

namespace {

bool is_control(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSlider *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QLineEdit *>(w) || qobject_cast<const SpectrumPlot *>(w);
}

QString text_of(const QWidget *w)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    return {};
}

// The form's own widgets shown in the window (Qt's parts are unnamed or
// named qt_...).
QList<QWidget *> shown_widgets(const QMainWindow &window)
{
    QList<QWidget *> shown;
    // isVisibleTo asks whether a widget would show if the window did, so the list is valid even
    // before the window itself is shown.
    for (QWidget *w : window.findChildren<QWidget *>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")
            && w->isVisibleTo(&window))
            shown.append(w);
    return shown;
}

}  // namespace

QList<QWidget *> shown_controls(const QMainWindow &window)
{
    QList<QWidget *> controls;
    for (QWidget *w : shown_widgets(window))
        if (is_control(w))
            controls.append(w);
    return controls;
}

bool form_scrolls(const QMainWindow &window)
{
    const auto *scroll = qobject_cast<const QScrollArea *>(window.centralWidget());
    // isVisible, unlike isVisibleTo, stays false until the window is really shown, so call this
    // only after that.
    return scroll
        && (scroll->horizontalScrollBar()->isVisible() || scroll->verticalScrollBar()->isVisible());
}

QStringList controls_out_of_view(const QMainWindow &window, const QRect &screen)
{
    const QWidget *central = window.centralWidget();
    const auto *scroll = qobject_cast<const QScrollArea *>(central);
    const QWidget *view = scroll ? scroll->viewport() : central;
    // A control must lie inside both the viewport and the screen. With a viewport spanning x 100
    // to 1100 on a screen 1024 wide, a control at x 1000 and 50 wide is listed, because it ends
    // past 1024.
    const QRect seen = QRect(view->mapToGlobal(QPoint(0, 0)), view->size()).intersected(screen);
    QStringList out;
    for (const QWidget *w : shown_controls(window)) {
        const QRect at(w->mapToGlobal(QPoint(0, 0)), w->size());
        if (!seen.contains(at))
            out << QStringLiteral("%1 at %2,%3 %4x%5")
                       .arg(w->objectName())
                       .arg(at.x())
                       .arg(at.y())
                       .arg(at.width())
                       .arg(at.height());
    }
    return out;
}

QStringList captions_below(const QMainWindow &window, int pixels)
{
    QStringList small;
    for (const QWidget *w : shown_widgets(window)) {
        // QFontInfo gives the size of the font really in use; QFont::pixelSize() would be -1 for a
        // font set in points.
        const int size = QFontInfo(w->font()).pixelSize();
        if (!text_of(w).isEmpty() && size < pixels)
            small << QStringLiteral("%1 \"%2\": %3 px").arg(w->objectName(), text_of(w)).arg(size);
    }
    return small;
}

bool shows_whole_text(const QLabel &label)
{
    const QRect room = label.contentsRect();
    const int flags = label.wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine;
    // The huge height leaves only the width as a limit, so wrapped text grows downwards. In a room
    // of 100x20, text wrapping to 32 pixels high fails on height, while one unbreakable long word
    // fails on width.
    const QRect needed = label.fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 20), flags,
                                                          label.text());
    return needed.width() <= room.width() && needed.height() <= room.height();
}

void write_console_settings()
{
    settings_folder_create();
    settings_load("orvex.ini", sdr_settings);  // no file yet: the defaults
    // Only these three settings are overridden; the rest are saved as loaded.
    sdr_settings.Tx[0].TxEnabled = false;
    sdr_settings.BpfPresent = false;
    sdr_settings.MidiEnabled = false;
    settings_save("orvex.ini", sdr_settings);
}

hermes_sim::Options tone_options()
{
    hermes_sim::Options options;
    // 20*log10(0.01) puts the tone 40 dB below an amplitude of 1.
    options.amplitude = 0.01;
    options.tone_offset_hz[0] = 1000.0;
    return options;
}

void power_on_to_tone(MainWindow &window, LoopbackRadio &radio)
{
    std::string error;
    // A fatal assertion leaves only this function, so the caller carries on unless it checks for
    // failure itself.
    ASSERT_TRUE(radio.start(&error)) << error;
    window.findChild<QPushButton *>("RunButton")->click();
    ASSERT_TRUE(wait_until([&] { return radio->streaming(); }, 10000));
    auto *spectrum = window.findChild<SpectrumPlot *>("Spectrum");
    PeakInfo peak{};
    EXPECT_TRUE(wait_until([&] {
        spectrum->GetPeakInfo(&peak);
        return peak.peak_level > -100.0;
    }, 10000));
    // Enough frames for the waterfall to show the tone's line.
    QTest::qWait(2000);
}

void power_off(MainWindow &window, LoopbackRadio &radio)
{
    window.findChild<QPushButton *>("RunButton")->click();
    // Failure here is non-fatal, so the caller's remaining cleanup still runs.
    EXPECT_TRUE(wait_until([&] { return !radio->streaming(); }, 60000));
}
