// Posts merged while they wait for the GUI thread: what is taken is a
// subsequence of what was posted, the last value of each kind in it, the
// changes of a state in their order, bounded however many are posted.
#include "core/merged_posts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

enum Kind { kFrequency, kMode, kPtt, kStep };

using Merge = MergedPosts::Merge;

std::string text(const std::vector<MergedPosts::Post> &posts)
{
    static const char *names[] = {"F", "M", "P", "S"};
    std::string out;
    for (const MergedPosts::Post &p : posts)
        out += std::string(names[p.kind]) + std::to_string(int(p.value)) + " ";
    return out;
}

struct Case {
    const char *name;
    std::vector<MergedPosts::Post> posted;
    std::string taken;
};

TEST(MergedPosts, TakesTheLastValueOfEachKindAndEveryChangeInOrder)
{
    const Case cases[] = {
        {"one of each", {{kFrequency, 7}, {kMode, 1}, {kPtt, 1}}, "F7 M1 P1 "},
        {"the last frequency, after what came between", {{kFrequency, 7}, {kPtt, 1}, {kFrequency, 14}}, "P1 F14 "},
        {"frequencies of a burst", {{kFrequency, 1}, {kFrequency, 2}, {kFrequency, 3}, {kMode, 2}, {kFrequency, 4}},
         "M2 F4 "},
        {"transmit then receive keeps both, in order", {{kPtt, 1}, {kPtt, 0}}, "P1 P0 "},
        {"a repeated state adds nothing", {{kPtt, 1}, {kFrequency, 7}, {kPtt, 1}, {kPtt, 0}, {kPtt, 0}}, "P1 F7 P0 "},
        {"every step counts", {{kStep, 1}, {kStep, 1}, {kStep, -1}}, "S1 S1 S-1 "},
        {"a kind outside the table is ignored", {{-1, 5}, {9, 5}, {kMode, 3}}, "M3 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int wakes = 0;
        MergedPosts posts({Merge::Latest, Merge::Latest, Merge::Changes, Merge::Each}, 8, [&] { ++wakes; });
        for (const MergedPosts::Post &p : c.posted)
            posts.post(p.kind, p.value);
        EXPECT_EQ(text(posts.take()), c.taken);
        EXPECT_EQ(wakes, 1);  // one wake-up for the whole burst
        EXPECT_EQ(text(posts.take()), "");
        EXPECT_EQ(posts.dropped(), 0u);
    }
}

TEST(MergedPosts, ABurstTakesBoundedRoomAndCountsWhatGoes)
{
    MergedPosts posts({Merge::Latest, Merge::Latest, Merge::Changes, Merge::Each}, 4, nullptr);
    for (int i = 0; i < 100000; ++i) {
        posts.post(kFrequency, i);
        posts.post(kPtt, i % 2);
        posts.post(kStep, 1);
    }
    // The last frequency, and the newest four changes and steps, in the
    // order of the last four rounds.
    EXPECT_EQ(text(posts.take()), "P0 S1 P1 S1 P0 S1 F99999 P1 S1 ");
    EXPECT_EQ(posts.dropped(), 2u * (100000 - 4));
}

TEST(MergedPosts, WhatIsNotAppliedYetIsTheLastPostedUntilFinished)
{
    MergedPosts posts({Merge::Latest, Merge::Latest, Merge::Changes, Merge::Each}, 8, nullptr);
    EXPECT_FALSE(posts.unapplied(kFrequency));
    posts.post(kFrequency, 7);
    posts.post(kFrequency, 14);
    EXPECT_EQ(posts.unapplied(kFrequency), 14.0);
    EXPECT_FALSE(posts.unapplied(kMode));
    const auto batch = posts.take();
    EXPECT_EQ(posts.unapplied(kFrequency), 14.0);  // taken, being applied
    posts.post(kFrequency, 21);
    posts.finished();
    EXPECT_EQ(posts.unapplied(kFrequency), 21.0);  // posted after the take
    posts.take();
    posts.finished();
    EXPECT_FALSE(posts.unapplied(kFrequency));
    EXPECT_FALSE(posts.unapplied(42));
}

// One sender, one taker: every wake-up finds a post, the last value posted
// is the last taken, and nothing waits once the sender is done.
TEST(MergedPosts, ASenderThreadAndATakerAgree)
{
    std::atomic<int> wakes{0};
    MergedPosts posts({Merge::Latest, Merge::Latest, Merge::Changes, Merge::Each}, 8, [&] { ++wakes; });
    std::atomic<bool> sending{true};
    std::thread sender([&] {
        for (int i = 1; i <= 200000; ++i)
            posts.post(kFrequency, i);
        sending = false;
    });
    double last = 0;
    int takes = 0;
    while (sending || wakes > takes) {
        if (wakes > takes) {
            const auto batch = posts.take();
            ++takes;
            for (const MergedPosts::Post &p : batch) {
                EXPECT_GT(p.value, last);
                last = p.value;
            }
            posts.finished();
        }
    }
    sender.join();
    EXPECT_EQ(last, 200000.0);
    EXPECT_FALSE(posts.unapplied(kFrequency));
}

}  // namespace
