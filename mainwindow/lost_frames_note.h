// The status line's word on a damaged radio stream: the frames lost since
// the last look, shown while the count grows and gone once the stream is
// whole again.
#pragma once

#include <QString>

#include <cstdint>

class LostFramesNote {
public:
    // Takes the stream's running count (since its start) once per status
    // period; the text to show, empty when no frame was lost since the last
    // call. A count lower than the last means a new stream.
    QString update(uint64_t lost_since_start);
    void reset() { last_ = 0; }

private:
    uint64_t last_ = 0;
};
