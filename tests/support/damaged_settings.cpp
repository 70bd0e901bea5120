#include "tests/support/damaged_settings.h"

#include <QList>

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

// As a Windows editor leaves it, and the quote lost as above.
QByteArray edited_with_unclosed_quote(const QByteArray &intact)
{
    return unclosed_quote(with_byte_order_mark(with_crlf_line_ends(intact)));
}

// A value run on far beyond any setting (a paste gone wrong, a runaway write).
QByteArray long_value(const QByteArray &intact)
{
    return QByteArray(intact).replace("\nFPS=20\n", "\nFPS=" + QByteArray(100000, '9') + "\n");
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
        {"RandomBytes", random_bytes_in_a_group, "[RX1]", nullptr},
        {"BrokenGroupHeader", broken_group_header, "[RX2]", "RX2]"},
        {"UnclosedQuote", unclosed_quote, "SDR/TxAntennaNames", "TxAntennaNames="},
        {"EditedWithUnclosedQuote", edited_with_unclosed_quote, "SDR/TxAntennaNames", "TxAntennaNames="},
        {"LongValue", long_value, "DISPLAY/FPS", "FPS="},
        {"Binary", binary, "every setting", nullptr},
        {"Empty", empty, "every setting", nullptr},
    };
    return damages;
}

QByteArray with_byte_order_mark(const QByteArray &file)
{
    return "\xEF\xBB\xBF" + file;
}

QByteArray with_crlf_line_ends(const QByteArray &file)
{
    return QByteArray(file).replace("\n", "\r\n");
}

int line_starting_with(const QByteArray &file, const QByteArray &start)
{
    const QList<QByteArray> lines = file.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(start))
            return static_cast<int>(i + 1);
    return 0;
}
