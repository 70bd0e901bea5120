// The serial options as the settings file writes them, and the indexes the
// records hold. Unknown file values map to the defaults the loader relies on.
#pragma once

#include "core/settings_keys.h"

#include <QString>
#include <QStringList>
#include <QVariant>

int serial_baud_index(const QVariant &value);      // 9600 and unknown: 3
QString serial_baud_text(int index);               // unknown: "9600"
int serial_data_bits_index(const QVariant &value); // 7: 0, anything else: 1
QString serial_data_bits_text(int index);
int serial_stop_bits_index(const QVariant &value); // 1: 0, 1.5: 1, else 2
QString serial_stop_bits_text(int index);          // unknown: "1"
int serial_parity_index(const QVariant &value);    // case-sensitive, else 0
QString serial_parity_text(int index);             // unknown: "None"
int serial_flow_index(const QVariant &value);
QString serial_flow_text(int index);

// The texts the settings file holds for a serial option's indexes, in index
// order (KeyKind::Baud to KeyKind::Flow; nothing for any other kind).
QStringList serial_file_texts(KeyKind kind);
