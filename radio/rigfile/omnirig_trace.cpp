/*
 * Formatted text, raw characters and hex digits all end in append_trace(), which does the writing.
 * No file handle is kept between calls, and a file that cannot be opened just loses that piece of
 * trace.
 */
#include "radio/rigfile/omnirig_trace.h"

#include "radio/rigfile/omnirig.h"

#include <QFile>
#include <cstdarg>
#include <cstdio>

namespace {

QString trace_name()
{
    return QStringLiteral("OmniRigDebug.log");
}

void append_trace(const char *bytes, qint64 length)
{
    QFile file(trace_name());
    // The flag is tested here as well, since omnirig_trace_text() passes its bytes on without
    // looking at it.
    if (omnirig_debug && length > 0 && file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(bytes, length);
}

} // namespace

void omnirig_trace_begin()
{
    QFile file(trace_name());
    if (omnirig_debug)
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void omnirig_trace(const char *format, ...)
{
    if (!omnirig_debug)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had: for 600 characters only the 511
    // that fit are written, without the terminating zero.
    if (length > 0)
        append_trace(line, qMin<int>(length, sizeof line - 1));
}

void omnirig_trace_text(const uint8_t *bytes, int length)
{
    append_trace(reinterpret_cast<const char *>(bytes), length);
}

void omnirig_trace_hex(const uint8_t *bytes, int length)
{
    if (!omnirig_debug || length <= 0)
        return;
    const QByteArray hex = QByteArray(reinterpret_cast<const char *>(bytes), length).toHex().toUpper();
    append_trace(hex.constData(), hex.size());
}

void omnirig_trace_bytes(bool binary, const uint8_t *bytes, int length)
{
    if (binary)
        omnirig_trace_hex(bytes, length);
    else
        omnirig_trace_text(bytes, length);
}
