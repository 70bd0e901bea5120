// The status line's word on a radio stream that stops: the radio stopped
// sending and the device started it again, as when another program takes
// the radio's stream. Shown from the first stop while stops keep coming and
// for a few seconds after the last, so a stream taken back and forth every
// other second is told steadily, not blinking.
#pragma once

#include "radio/sdrio_types.h"

#include <QString>

class StreamStopsNote {
public:
    // Status periods the text stays after the last stop or restart.
    static constexpr int kHoldPeriods = 5;

    // Takes the device's counts since the stream started once per status
    // period; the text to show, empty while the stream has not stopped of
    // late. Counts lower than the last mean a new stream.
    QString update(sdrio_stops since_start);
    void reset();

private:
    sdrio_stops last_{0, 0};
    int hold_ = 0;
};
