#include "radio/rigfile/omnirig_trace.h"

#include "radio/rigfile/omnirig.h"

#include <QFile>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<QFile> trace_file;

} // namespace

OmniRigTraceScope::OmniRigTraceScope(bool fresh)
{
    if (!omnirig_debug || trace_file)
        return;
    owner_ = true;
    auto file = std::make_unique<QFile>(QStringLiteral("OmniRigDebug.log"));
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | (fresh ? QIODevice::Truncate : QIODevice::Append);
    if (file->open(mode))
        trace_file = std::move(file);
}

OmniRigTraceScope::~OmniRigTraceScope()
{
    if (owner_)
        trace_file.reset();
}

void omnirig_trace(const char *format, ...)
{
    if (!trace_file)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length > 0)
        trace_file->write(line, qMin<int>(length, sizeof line - 1));
}

void omnirig_trace_text(const uint8_t *bytes, int length)
{
    if (trace_file && length > 0)
        trace_file->write(reinterpret_cast<const char *>(bytes), length);
}

void omnirig_trace_hex(const uint8_t *bytes, int length)
{
    for (int i = 0; i < length; ++i)
        omnirig_trace("%02X", bytes[i]);
}

void omnirig_trace_bytes(bool binary, const uint8_t *bytes, int length)
{
    if (binary)
        omnirig_trace_hex(bytes, length);
    else
        omnirig_trace_text(bytes, length);
}
