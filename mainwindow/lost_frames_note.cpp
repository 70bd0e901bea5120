/*
 * Turns running damage counts into the growth since the previous call: update compares the new
 * counts with last_, stores them, and words whichever of the two grew.
 */
#include "mainwindow/lost_frames_note.h"

#include <QStringList>

QString LostFramesNote::update(sdrio_damage since_start)
{
    // Either count falling resets both bases to zero: lost going from 10 to 3 reports 3, where the
    // unsigned difference would wrap to a huge number.
    const bool restarted = since_start.lost < last_.lost || since_start.out_of_sequence < last_.out_of_sequence;
    const sdrio_damage from = restarted ? sdrio_damage{0, 0} : last_;
    const uint64_t lost = since_start.lost - from.lost;
    const uint64_t left_out = since_start.out_of_sequence - from.out_of_sequence;
    // Stored ahead of the empty return, so growth is told once.
    last_ = since_start;
    QStringList parts;
    if (lost > 0)
        parts << QStringLiteral("%1 frames lost in the last second (%2 since power-on)")
                     .arg(lost)
                     .arg(since_start.lost);
    if (left_out > 0)
        parts << QStringLiteral("%1 frames from the radio's address left out in the last second as not in its "
                                "sequence (%2 since power-on): another sender may use the radio's address")
                     .arg(left_out)
                     .arg(since_start.out_of_sequence);
    if (parts.isEmpty())
        return {};
    return QStringLiteral("Radio stream damaged: ") + parts.join(QStringLiteral("; "));
}
