#include "mainwindow/lost_frames_note.h"

QString LostFramesNote::update(uint64_t lost_since_start)
{
    const uint64_t fresh = lost_since_start >= last_ ? lost_since_start - last_ : lost_since_start;
    last_ = lost_since_start;
    if (fresh == 0)
        return {};
    return QStringLiteral("Radio stream damaged: %1 frames lost in the last second (%2 since power-on)")
        .arg(fresh)
        .arg(lost_since_start);
}
