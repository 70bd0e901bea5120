#include "core/settings.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

SdrSettings sdr_settings{};
CatOptions cat_options{};
DigioOptions digio_options{};
CwMessage cw_messages[kNumCwMessages]{};

int debug_enabled = 1;
int debug_trace = 0;

QString settings_folder()
{
    return QDir::homePath() + "/AppData/Roaming/Orvex/";
}

bool settings_folder_create()
{
    const QString folder = settings_folder();
    if (QDir().mkpath(folder))
        return true;
    qDebug("Cannot create the settings folder %s", qUtf8Printable(folder));
    return false;
}

QString settings_folder_problem()
{
    settings_folder_create();
    const QString folder = settings_folder();
    const QString shown = QDir::toNativeSeparators(folder);
    if (QFileInfo(folder).isDir()) {
        if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
            return {};
        return QStringLiteral("settings cannot be kept: the settings folder %1 cannot be written (%2)")
            .arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
    }
    // The deepest part of the path that is there says why the rest is not.
    QString there = QDir::cleanPath(folder);
    while (!QFileInfo::exists(there) && QFileInfo(there).path() != there)
        there = QFileInfo(there).path();
    const QString why = QFileInfo(there).isDir() ? QStringLiteral("%1 cannot be written").arg(QDir::toNativeSeparators(there))
                                                 : QStringLiteral("%1 is a file").arg(QDir::toNativeSeparators(there));
    return QStringLiteral("settings cannot be kept: the settings folder %1 cannot be made (%2)").arg(shown, why);
}

void settings_clear(SdrSettings &settings)
{
    settings = SdrSettings{};
}

namespace {

struct BlockSizes {
    double dsp = 0;
    double audio = 0;
};

// Receiver and transmitter blocks share the rule: dsp = n / (rate / dsp_rate),
// audio = dsp / (dsp_rate / audio_rate), each truncated toward zero; worked
// in double, as rates from a file may give any size.
BlockSizes block_sizes(double num_samples, double rate, double dsp_rate, double audio_rate)
{
    if (!(rate > 0) || !(dsp_rate > 0) || !(audio_rate > 0))
        return {};
    const double dsp = std::trunc(num_samples / (rate / dsp_rate));
    return {dsp, std::trunc(dsp / (dsp_rate / audio_rate))};
}

bool usable_size(double samples) { return samples >= 1 && samples <= kMaxBlockSamples; }

// A size outside the usable range would overflow the int or the buffers: such
// a block gets no derived size.
void derive(double num_samples, double rate, double dsp_rate, double audio_rate,
            int &dsp_samples, int &audio_samples)
{
    const BlockSizes sizes = block_sizes(num_samples, rate, dsp_rate, audio_rate);
    const bool usable = usable_size(sizes.dsp) && usable_size(sizes.audio);
    dsp_samples = usable ? static_cast<int>(sizes.dsp) : 0;
    audio_samples = usable ? static_cast<int>(sizes.audio) : 0;
}

}  // namespace

bool settings_block_rates_usable(double num_samples, double rate, double dsp_rate, double audio_rate)
{
    const BlockSizes sizes = block_sizes(num_samples, rate, dsp_rate, audio_rate);
    return usable_size(sizes.dsp) && usable_size(sizes.audio);
}

void settings_derive_block_sizes(SdrSettings &settings)
{
    for (RxSettings &rx : settings.Rx)
        derive(rx.RxNumSamples, rx.RxSampleRate, rx.RxDspRate, rx.RxAudioRate,
               rx.RxDspSamples, rx.RxAudioSamples);
    TxSettings &tx = settings.Tx[0];
    if (tx.TxEnabled)
        derive(tx.TxNumSamples, tx.TxSampleRate, tx.TxDspRate, tx.TxAudioRate,
               tx.TxDspSamples, tx.TxAudioSamples);
    else
        tx.TxDspSamples = tx.TxAudioSamples = 0;
    settings.Tx[1].TxDspSamples = settings.Tx[1].TxAudioSamples = 0;
}

void settings_copy_text(char *field, int size, const QByteArray &utf8)
{
    if (size <= 0)
        return;
    qsizetype n = qMin<qsizetype>(utf8.size(), size - 1);
    // Step back over continuation bytes so a cut never splits a character.
    if (n < utf8.size())
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(field, utf8.constData(), static_cast<size_t>(n));
    std::memset(field + n, 0, static_cast<size_t>(size - n));
}
