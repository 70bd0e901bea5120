// The status line's word on a stream that stops: it comes with the first
// stop, counts the stops and the STARTs sent again, stays steady while a
// stream taken back and forth stops every other second, goes a few periods
// after the last stop, and a new stream counts anew.
#include "mainwindow/stream_stops_note.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string said(const char *stops, const char *restarts)
{
    return std::string("Radio stream stopped ") + stops + " since power-on, START sent again " + restarts +
           ": another program may have taken the radio's stream";
}

TEST(StreamStopsNote, TellsEveryStopAndItsRetriesAndGoesAfterAQuietSpell)
{
    const std::string two_three = said("2 times", "3 times");
    // The device's counts since the stream started, once a period, and what
    // the line says.
    const std::vector<std::pair<sdrio_stops, std::string>> periods = {
        {{0, 0}, ""},
        {{1, 1}, said("once", "once")},
        {{1, 1}, said("once", "once")},  // streaming again: the word stays a while
        {{2, 2}, said("2 times", "2 times")},
        {{2, 3}, two_three},  // a second START for the same stop
        {{2, 3}, two_three},
        {{2, 3}, two_three},
        {{2, 3}, two_three},
        {{2, 3}, two_three},  // five periods in all since the last START
        {{2, 3}, ""},
        {{1, 1}, said("once", "once")},  // a new stream that stopped at once
        {{0, 0}, ""},                    // a new stream, whole
    };
    StreamStopsNote note;
    int period = 0;
    for (const auto &[counts, text] : periods) {
        EXPECT_EQ(note.update(counts).toStdString(), text) << "period " << period;
        ++period;
    }
}

TEST(StreamStopsNote, ResetForgetsTheLastStream)
{
    StreamStopsNote note;
    EXPECT_FALSE(note.update({3, 4}).isEmpty());
    note.reset();
    EXPECT_TRUE(note.update({0, 0}).isEmpty());
    EXPECT_EQ(note.update({1, 2}).toStdString(), said("once", "2 times"));
}

}  // namespace
