/*
 * Compares each pair of running counts with the one before and turns any growth into a countdown.
 * A rise refills hold_, a period without one takes off a step, and the text is returned while
 * steps remain.
 */
#include "mainwindow/stream_stops_note.h"

namespace {

QString times(uint64_t n)
{
    return n == 1 ? QStringLiteral("once") : QStringLiteral("%1 times").arg(n);
}

}  // namespace

QString StreamStopsNote::update(sdrio_stops since_start)
{
    // When either count falls, the old pair is no baseline, so only a restart already counted in
    // the new pair refills the hold.
    const bool restarted = since_start.stops < last_.stops || since_start.restarts < last_.restarts;
    const bool fresh = restarted ? since_start.restarts > 0
                                 : since_start.stops > last_.stops || since_start.restarts > last_.restarts;
    last_ = since_start;
    if (fresh)
        hold_ = kHoldPeriods;
    else if (hold_ > 0)
        --hold_;
    if (hold_ == 0 || since_start.stops == 0)
        return {};
    return QStringLiteral("Radio stream stopped %1 since power-on, START sent again %2: another program may "
                          "have taken the radio's stream")
        .arg(times(since_start.stops), times(since_start.restarts));
}

void StreamStopsNote::reset()
{
    last_ = {0, 0};
    hold_ = 0;
}
