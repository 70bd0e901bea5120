#include "tests/support/damaged_settings.h"

#include <random>

namespace {

// Fixed seeds: the same bytes on every run.
QByteArray random_bytes(int count, unsigned seed)
{
    std::mt19937 next(seed);
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(static_cast<char>(next() & 0xFF));
    return bytes;
}

// Everything between the [RX1] header and the next group is overwritten.
QByteArray random_bytes_in_a_group(const QByteArray &intact)
{
    QByteArray file = intact;
    const qsizetype body = file.indexOf("[RX1]\n") + 6;
    const qsizetype next = file.indexOf("\n[", body);
    file.replace(body, next - body, random_bytes(int(next - body), 36));
    return file;
}

// The header lost its opening bracket: its keys join the group before it.
QByteArray broken_group_header(const QByteArray &intact)
{
    return QByteArray(intact).replace("\n[RX2]\n", "\nRX2]\n");
}

// The value runs on over the lines after it.
QByteArray unclosed_quote(const QByteArray &intact)
{
    return QByteArray(intact).replace("TxAntennaNames=\"TX-1,TX-2\"", "TxAntennaNames=\"TX-1,TX-2");
}

QByteArray binary(const QByteArray &)
{
    return random_bytes(4000, 4);
}

QByteArray empty(const QByteArray &)
{
    return {};
}

}  // namespace

const std::vector<SettingsDamage> &settings_damages()
{
    static const std::vector<SettingsDamage> damages = {
        {"RandomBytes", random_bytes_in_a_group, "[RX1]"},
        {"BrokenGroupHeader", broken_group_header, "[RX2]"},
        {"UnclosedQuote", unclosed_quote, "SDR/TxAntennaNames"},
        {"Binary", binary, "every setting"},
        {"Empty", empty, "every setting"},
    };
    return damages;
}
