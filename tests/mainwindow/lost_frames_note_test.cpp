// The status line's count of lost frames: shown only for a period in which
// the count grew, and a new stream (a count lower than the last) counts anew.
#include "mainwindow/lost_frames_note.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Step {
    uint64_t total;    // the stream's count since its start
    const char *text;  // what the note says; "" for nothing
};

TEST(LostFramesNote, TellsOnlyWhatEachPeriodLostAndCountsANewStreamAnew)
{
    const std::vector<Step> steps = {
        {0, ""},
        {7, "Radio stream damaged: 7 frames lost in the last second (7 since power-on)"},
        {7, ""},  // whole again
        {19, "Radio stream damaged: 12 frames lost in the last second (19 since power-on)"},
        {3, "Radio stream damaged: 3 frames lost in the last second (3 since power-on)"},  // restarted
        {3, ""},
    };
    LostFramesNote note;
    for (const Step &s : steps)
        EXPECT_EQ(note.update(s.total).toStdString(), s.text) << s.total;
}

}  // namespace
