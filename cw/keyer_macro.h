// The CW keyboard's text path, free of widgets: a typed line to keyer text,
// %-keyword expansion from the station data, and the part of a text that the
// keyer queue can take whole.
#pragma once

#include <QByteArray>
#include <QString>

constexpr int kKeyerTextLimit = 80;  // characters of one expanded text

// The fields a keyword stands for.
enum KeyerField {
    kFieldCall,
    kFieldGrid,
    kFieldName,
    kFieldQth,
    kFieldRig,
    kFieldWeather,
    kFieldDx,
    kFieldRst,
    kFieldInfo,
    kFieldAntenna,
    kKeyerFieldCount
};

struct KeyerKeyword {
    const char *keyword;
    KeyerField field;
};

// Tried in this order; a prefix match, so "%RSTX" is "%RST" then "X".
extern const KeyerKeyword keyer_keywords[kKeyerFieldCount];

// Latin-1 bytes of a text, one "?" for each character Latin-1 cannot hold.
QByteArray keyer_latin1(const QString &text);

// Letters a to z become A to Z; every other byte stays.
QByteArray keyer_upper(QByteArray text);

// Expands the keywords of `input` with the fields' current texts (Latin-1),
// at most kKeyerTextLimit characters. A field that is empty leaves the
// keyword's letters without the "%"; a value of kKeyerTextLimit characters or
// more is left out. Where the limit cuts a run of "." and "-" (the elements
// of one prosign) the whole run is left out, so no partial prosign is keyed.
QByteArray keyer_expand(const QByteArray &input, const QByteArray (&fields)[kKeyerFieldCount]);

// The longest head of `text` whose codes fit into `room` queue codes, cut
// between characters and never inside a run of "." and "-".
QByteArray keyer_fit_queue(const QByteArray &text, int room);
