// The status line's word on a damaged radio stream: the frames lost and the
// frames left out as not the radio's (numbered far from its sequence, as
// from another sender using its address) since the last look, shown while
// either count grows and gone once the stream is whole again.
#pragma once

#include "radio/sdrio_types.h"

#include <QString>

class LostFramesNote {
public:
    // Takes the stream's running counts (since its start) once per status
    // period; the text to show, empty when nothing was lost or left out
    // since the last call. Counts lower than the last mean a new stream.
    QString update(sdrio_damage since_start);
    void reset() { last_ = {0, 0}; }

private:
    sdrio_damage last_{0, 0};
};
