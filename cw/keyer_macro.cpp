/*
 * Turns a typed line into the bytes to be keyed, in separate steps that keep no state between
 * calls: conversion to Latin-1, upper case, keyword expansion and a cut to the room in the queue.
 * Keywords are compared byte for byte with capitals, so "%call" is recognised only if the text was
 * raised to upper case before expansion. Both cuts treat a run of "." and "-" as one piece,
 * because part of a prosign would be keyed as another sign.
 */
#include "cw/keyer_macro.h"

#include "core/settings.h"
#include "cw/keyer.h"

#include <QDebug>

// No keyword here is the beginning of another, so at most one row matches. One that extends an
// existing keyword has to stand before it, or the shorter one wins.
const KeyerKeyword keyer_keywords[kKeyerFieldCount] = {
    {"%CALL", kFieldCall}, {"%GRID", kFieldGrid}, {"%NAME", kFieldName},
    {"%QTH", kFieldQth},   {"%RIG", kFieldRig},   {"%WX", kFieldWeather},
    {"%DX", kFieldDx},     {"%RST", kFieldRst},   {"%INFO", kFieldInfo},
    {"%ANT", kFieldAntenna},
};

namespace {

bool is_element(char c)
{
    return c == '.' || c == '-';
}

// The expansion without the length limit, reading at most the first
// kKeyerTextLimit input characters.
QByteArray expand_unlimited(const QByteArray &input, const QByteArray (&fields)[kKeyerFieldCount])
{
    QByteArray out;
    const qsizetype end = qMin<qsizetype>(input.size(), kKeyerTextLimit);
    qsizetype pos = 0;
    while (pos < end) {
        if (input[pos] != '%') {
            out += input[pos++];
            continue;
        }
        // Only input inside the limit is searched: a "%CALL" starting at index 77 is seen as
        // "%CA", matches nothing and leaves "CA".
        const QByteArray rest = input.mid(pos, end - pos);
        const QByteArray *value = nullptr;
        qsizetype keyword_length = 0;
        for (const KeyerKeyword &row : keyer_keywords) {
            if (!rest.startsWith(row.keyword))
                continue;
            if (debug_trace)
                qDebug("Keywords: %s", row.keyword);
            if (fields[row.field].isEmpty())
                continue;
            value = &fields[row.field];
            keyword_length = qsizetype(qstrlen(row.keyword));
            break;
        }
        if (!value) {
            ++pos;  // the "%" goes, its letters stay ordinary text
            continue;
        }
        // The value is not scanned again, so a "%" inside it stays. The keyword is skipped even if
        // its value is too long to add.
        if (value->size() < kKeyerTextLimit)
            out += *value;
        pos += keyword_length;
    }
    return out;
}

}  // namespace

QByteArray keyer_latin1(const QString &text)
{
    QByteArray out;
    // Whole code points, so a character stored as a surrogate pair gives one "?" and not two.
    for (char32_t c : text.toUcs4())
        out += c <= 0xFF ? char(c) : '?';
    return out;
}

QByteArray keyer_upper(QByteArray text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

QByteArray keyer_expand(const QByteArray &input, const QByteArray (&fields)[kKeyerFieldCount])
{
    const QByteArray full = expand_unlimited(input, fields);
    // What would have followed the cut: more expanded text, or more input.
    char next = '\0';
    if (full.size() > kKeyerTextLimit)
        next = full[kKeyerTextLimit];
    else if (input.size() > kKeyerTextLimit)
        next = input[kKeyerTextLimit];
    qsizetype n = qMin<qsizetype>(full.size(), kKeyerTextLimit);
    // With 78 letters and then "...", the text is cut after two dots and the next character is the
    // third, so n goes back from 80 to 78.
    if (is_element(next))
        while (n > 0 && is_element(full[n - 1]))
            --n;
    return full.left(n);
}

QByteArray keyer_fit_queue(const QByteArray &text, int room)
{
    qsizetype kept = 0;
    qsizetype pos = 0;
    int used = 0;
    while (pos < text.size()) {
        // One unit: a single character, or a whole run of "." and "-".
        qsizetype unit_end = pos + 1;
        if (is_element(text[pos]))
            while (unit_end < text.size() && is_element(text[unit_end]))
                ++unit_end;
        int codes = 0;
        for (qsizetype i = pos; i < unit_end; ++i)
            codes += KeyerClass::CharCodeCount(text[i]);
        // Stops at the first unit that does not fit, even if a later one would, so the result
        // stays a head of the text; it is empty if the first unit is too big.
        if (used + codes > room)
            break;
        used += codes;
        pos = kept = unit_end;
    }
    return text.left(kept);
}
