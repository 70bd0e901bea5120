#include "core/decoder_speed_check.h"

#include <QDebug>

namespace {

// Gives the key of `field` its default and marks it.
void take_default(const std::vector<SettingsKey> &keys, std::vector<bool> &fell_back, int &field)
{
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].field == &field) {
            field = keys[i].fallback.toInt();
            fell_back[i] = true;
            return;
        }
}

}  // namespace

QString decoder_speeds_check(SdrSettings &s, const std::vector<SettingsKey> &keys, std::vector<bool> &fell_back)
{
    if (s.DecoderMinSpeed <= s.DecoderMaxSpeed)
        return {};
    const int low = s.DecoderMinSpeed, high = s.DecoderMaxSpeed;
    take_default(keys, fell_back, s.DecoderMinSpeed);
    take_default(keys, fell_back, s.DecoderMaxSpeed);
    const QString what = QStringLiteral("[DEFAULT] DecoderMinSpeed=%1 is above DecoderMaxSpeed=%2; using %3 and %4")
                             .arg(low)
                             .arg(high)
                             .arg(s.DecoderMinSpeed)
                             .arg(s.DecoderMaxSpeed);
    qDebug("settings_load: %s", qUtf8Printable(what));
    return what;
}
