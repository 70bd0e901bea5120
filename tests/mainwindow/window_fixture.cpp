/*
 * Prepares the process-wide state that main window tests start from, and picks failed signal
 * connections out of Qt's log. A test either fills the settings records in memory or has them
 * saved as well, the second building on the first. Qt has one message handler per process, so the
 * guard and the handler share the list and the replaced handler through variables of this file.
 */
#include "window_fixture.h"

#include "core/settings.h"
#include "core/settings_file.h"

#include <QApplication>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QPixmap>

#include <cstring>

namespace {

QMutex warnings_lock;
QStringList *collected = nullptr;
QtMessageHandler previous_handler = nullptr;

// Qt calls this on whichever thread logs, so the list is touched only under the lock. The inner
// block ends before the message is passed on, so a slow previous handler does not keep other
// threads waiting.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&warnings_lock);
        if (collected && message.contains("QObject::connect"))
            collected->append(message);
    }
    if (previous_handler)
        previous_handler(type, context, message);
}

void name(char *field, int size, const char *text)
{
    settings_copy_text(field, size, QByteArray(text));
}

}  // namespace

void ensure_application()
{
    // QApplication refers to argc and argv for as long as it lives, so they are static.
    static int argc = 1;
    static char program[] = "test_mainwindow";
    static char *argv[] = {program, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

ConnectWarningGuard::ConnectWarningGuard()
{
    QMutexLocker lock(&warnings_lock);
    // One guard at a time: a second would replace this list and store collect as its own previous
    // handler, which would then call itself without end.
    collected = new QStringList;
    previous_handler = qInstallMessageHandler(collect);
}

ConnectWarningGuard::~ConnectWarningGuard()
{
    // The old handler returns before the list goes; a collect call still running then finds null
    // under the lock and adds nothing.
    qInstallMessageHandler(previous_handler);
    QMutexLocker lock(&warnings_lock);
    delete collected;
    collected = nullptr;
}

QStringList ConnectWarningGuard::warnings() const
{
    QMutexLocker lock(&warnings_lock);
    return *collected;
}

void load_station_settings()
{
    // These records outlive a test, so they are cleared before the values below are set.
    settings_clear(sdr_settings);
    cat_options = CatOptions{};
    digio_options = DigioOptions{};
    for (CwMessage &message : cw_messages)
        message = CwMessage{};

    const char *const bands[kNumBands] = {
        "160", "80", "60", "40", "30", "20", "17", "15", "10", "6", "144", "222",
        "432", "900", "1296", "2304", "WWV1", "WWV2", "WWV3", "BFM", "ADSB", "EMG", "H2", "GEN"};
    for (int i = 0; i < kNumBands; ++i)
        name(sdr_settings.Band[i].Name, sizeof sdr_settings.Band[i].Name, bands[i]);
    for (int i = 0; i < kNumCwMessages; ++i)
        name(cw_messages[i].Name, sizeof cw_messages[i].Name, ("M" + QByteArray::number(i + 1)).constData());
    name(sdr_settings.DeviceName, sizeof sdr_settings.DeviceName, "hermes");

    sdr_settings.Rx[0].RxEnabled = true;
    sdr_settings.Rx[0].RxBandwidth = 2e6;
    sdr_settings.Rx[0].RxAgcMode = 3;
    sdr_settings.Tx[0].TxBandwidth = 8e6;
    sdr_settings.Tx[0].TxAlcMode = 1;
    sdr_settings.MicGain = 30;
    sdr_settings.MonGain = 20;
    sdr_settings.Volume = 60;
    sdr_settings.SpectrumSlider = 5;
    sdr_settings.WaterfallSlider = -90;
    sdr_settings.SquelchSetting = 40;
    sdr_settings.PanSlider = 50;
    sdr_settings.ZoomSlider = 0;
    sdr_settings.KeyerSpeed = 20;
    sdr_settings.DecoderMinSpeed = 5;
    sdr_settings.DecoderMaxSpeed = 40;
    digio_options.AudioOutGain = 50;
    digio_options.AudioInGain = 70;
}

void write_station_settings_file()
{
    QDir::setCurrent(QStringLiteral(ORVEX_SOURCE_DIR));
    load_station_settings();
    settings_folder_create();
    settings_save("orvex.ini", sdr_settings);
}

QString save_screenshot(QWidget *widget, const QString &name)
{
    const QString path = QStringLiteral(ORVEX_SCREENSHOT_DIR "/") + name + ".png";
    // grab renders the widget itself, so windows lying over it do not appear in the picture.
    widget->grab().save(path);
    return path;
}
