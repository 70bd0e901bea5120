// The status line's word on a damaged stream: shown only for a period in
// which the lost or the left-out count grew, and a new stream (a count lower
// than the last) counts anew.
#include "mainwindow/lost_frames_note.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Step {
    sdrio_damage total;  // the stream's counts since its start
    const char *text;    // what the note says; "" for nothing
};

TEST(LostFramesNote, TellsOnlyWhatEachPeriodLostOrLeftOutAndCountsANewStreamAnew)
{
    const std::vector<Step> steps = {
        {{0, 0}, ""},
        {{7, 0}, "Radio stream damaged: 7 frames lost in the last second (7 since power-on)"},
        {{7, 0}, ""},  // whole again
        {{19, 0}, "Radio stream damaged: 12 frames lost in the last second (19 since power-on)"},
        {{3, 0}, "Radio stream damaged: 3 frames lost in the last second (3 since power-on)"},  // restarted
        {{3, 0}, ""},
        {{3, 40}, "Radio stream damaged: 40 frames from the radio's address left out in the last second as not in "
                  "its sequence (40 since power-on): another sender may use the radio's address"},
        {{5, 90}, "Radio stream damaged: 2 frames lost in the last second (5 since power-on); 50 frames from the "
                  "radio's address left out in the last second as not in its sequence (90 since power-on): another "
                  "sender may use the radio's address"},
        {{5, 90}, ""},
        {{6, 2}, "Radio stream damaged: 6 frames lost in the last second (6 since power-on); 2 frames from the "
                 "radio's address left out in the last second as not in its sequence (2 since power-on): another "
                 "sender may use the radio's address"},  // restarted
    };
    LostFramesNote note;
    for (const Step &s : steps)
        EXPECT_EQ(note.update(s.total).toStdString(), s.text) << s.total.lost << " " << s.total.out_of_sequence;
}

}  // namespace
