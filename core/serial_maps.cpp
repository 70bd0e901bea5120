/*
 * Converts serial line options between settings values, small indexes and texts. The order of each
 * table defines its indexes, so both directions and the lists from serial_file_texts() agree; a
 * value or index outside a table falls to a fixed entry instead of failing.
 */
#include "core/serial_maps.h"

#include <array>

namespace {

// A rate's position is its index, so inserting or reordering entries changes what indexes already
// held in records mean.
const std::array<int, 8> kBaudRates = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600};
const std::array<const char *, 5> kParityNames = {"None", "Odd", "Even", "Mark", "Space"};
const std::array<const char *, 4> kFlowNames = {"None", "Hardware", "Software", "Custom"};
const std::array<const char *, 2> kDataBitsTexts = {"7", "8"};
const std::array<const char *, 3> kStopBitsTexts = {"1", "1.5", "2"};
// Must keep pointing at 9600 when the table changes, as both baud conversions fall back to it.
constexpr int kDefaultBaudIndex = 3;  // 9600
constexpr int kNameBytes = 15;        // the texts are compared as 15-byte fields

// The search starts at 1 because 0 is both the first name's index and the answer for no match:
// "Even" gives 2, "even" gives 0.
template <size_t N>
int name_index(const QVariant &value, const std::array<const char *, N> &names)
{
    const QByteArray text = value.toString().toUtf8().left(kNameBytes);
    for (size_t i = 1; i < N; ++i)
        if (text == names[i])
            return static_cast<int>(i);
    return 0;
}

template <size_t N>
QStringList all_texts(const std::array<const char *, N> &names)
{
    QStringList texts;
    for (const char *name : names)
        texts << QString::fromLatin1(name);
    return texts;
}

template <size_t N>
QString name_text(int index, const std::array<const char *, N> &names)
{
    return QString::fromLatin1(index > 0 && index < static_cast<int>(N) ? names[index] : names[0]);
}

}  // namespace

int serial_baud_index(const QVariant &value)
{
    // Text that is no number converts to 0, which is not in the table, so it gives 3 as well;
    // "19200" gives 5.
    const int rate = value.toInt();
    for (size_t i = 0; i < kBaudRates.size(); ++i)
        if (kBaudRates[i] == rate)
            return static_cast<int>(i);
    return kDefaultBaudIndex;
}

QString serial_baud_text(int index)
{
    const bool known = index >= 0 && index < static_cast<int>(kBaudRates.size());
    return QString::number(kBaudRates[known ? index : kDefaultBaudIndex]);
}

int serial_data_bits_index(const QVariant &value) { return value.toInt() == 7 ? 0 : 1; }

// Any index but 0 gives "8", whereas name_text() would fall back to the first entry, "7".
QString serial_data_bits_text(int index) { return kDataBitsTexts[index == 0 ? 0 : 1]; }

int serial_stop_bits_index(const QVariant &value)
{
    // 1 and 1.5 are exact in binary floating point, so == is reliable here; "2" and text that is
    // no number both give 2.
    const float bits = value.toFloat();
    if (bits == 1.0f)
        return 0;
    if (bits == 1.5f)
        return 1;
    return 2;
}

QString serial_stop_bits_text(int index) { return name_text(index, kStopBitsTexts); }

int serial_parity_index(const QVariant &value) { return name_index(value, kParityNames); }

QString serial_parity_text(int index) { return name_text(index, kParityNames); }

int serial_flow_index(const QVariant &value) { return name_index(value, kFlowNames); }

QString serial_flow_text(int index) { return name_text(index, kFlowNames); }

QStringList serial_file_texts(KeyKind kind)
{
    switch (kind) {
    case KeyKind::Baud: {
        QStringList texts;
        for (int rate : kBaudRates)
            texts << QString::number(rate);
        return texts;
    }
    case KeyKind::DataBits: return all_texts(kDataBitsTexts);
    case KeyKind::StopBits: return all_texts(kStopBitsTexts);
    case KeyKind::Parity: return all_texts(kParityNames);
    case KeyKind::Flow: return all_texts(kFlowNames);
    default: return {};
    }
}
