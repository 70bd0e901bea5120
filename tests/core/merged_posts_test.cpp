// Posts merged while they wait for the GUI thread: what is taken is what was
// posted, in order, with a value merged only into the one of its kind right
// before it; bounded however many are posted, and lossless while the taker
// takes.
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
        {"a value never merges across another kind", {{kFrequency, 7}, {kPtt, 1}, {kFrequency, 14}},
         "F7 P1 F14 "},
        {"a run of values is its last", {{kFrequency, 1}, {kFrequency, 2}, {kFrequency, 3}, {kMode, 2}, {kFrequency, 4}},
         "F3 M2 F4 "},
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

// Nobody takes and the poster does not wait: the room stays bounded, the
// newest posts stay, and what went is counted.
TEST(MergedPosts, ABurstNobodyTakesTakesBoundedRoomAndCountsWhatGoes)
{
    MergedPosts posts({Merge::Latest, Merge::Latest, Merge::Changes, Merge::Each}, 4, nullptr);
    for (int i = 0; i < 100000; ++i) {
        posts.post(kFrequency, i);
        posts.post(kPtt, i % 2);
        posts.post(kStep, 1);
    }
    EXPECT_EQ(text(posts.take()), "S1 F99999 P1 S1 ");
    EXPECT_EQ(posts.dropped(), 3u * 100000 - 4);
}

// A taker that takes a few at a time on its own thread: the poster waits
// for room, and every change and step arrives, in order, none dropped.
TEST(MergedPosts, AFullRoomMakesThePosterWaitAndLosesNothing)
{
    MergedPosts posts({Merge::Latest, Merge::Latest, Merge::Changes, Merge::Each}, 4, nullptr);
    constexpr int kRounds = 20000;
    std::thread poster([&] {
        for (int i = 0; i < kRounds; ++i) {
            posts.post(kPtt, i % 2, 60000);
            posts.post(kStep, i, 60000);
        }
    });
    std::vector<MergedPosts::Post> taken;
    while (taken.size() < 2u * kRounds) {
        bool left = false;
        for (const MergedPosts::Post &p : posts.take(3, &left))
            taken.push_back(p);
        posts.finished();
    }
    poster.join();
    EXPECT_EQ(posts.dropped(), 0u);
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_EQ(taken[size_t(2 * i)].kind, kPtt) << i;
        EXPECT_EQ(taken[size_t(2 * i)].value, i % 2) << i;
        ASSERT_EQ(taken[size_t(2 * i + 1)].kind, kStep) << i;
        EXPECT_EQ(taken[size_t(2 * i + 1)].value, i) << i;
    }
}

// A take of part of what waits says so, and a wait for everything posted
// ends once the taker has applied it all.
TEST(MergedPosts, APartialTakeLeavesTheRestAndTheWaitEndsWhenAllIsApplied)
{
    int wakes = 0;
    MergedPosts posts({Merge::Latest, Merge::Latest, Merge::Changes, Merge::Each}, 8, [&] { ++wakes; });
    EXPECT_TRUE(posts.wait_applied(posts.mark(), 0));  // nothing posted
    posts.post(kStep, 1);
    posts.post(kStep, -1);
    const uint64_t mark = posts.mark();
    EXPECT_FALSE(posts.wait_applied(mark, 0));
    bool left = false;
    EXPECT_EQ(text(posts.take(1, &left)), "S1 ");
    EXPECT_TRUE(left);
    posts.post(kStep, 1);
    EXPECT_EQ(wakes, 1);  // the taker comes back for what it left: no second wake-up
    posts.finished();
    EXPECT_FALSE(posts.wait_applied(mark, 0));
    std::thread taker([&] {
        bool more = true;
        while (more) {
            posts.take(1, &more);
            posts.finished();
        }
    });
    EXPECT_TRUE(posts.wait_applied(mark, 60000));
    taker.join();
    EXPECT_TRUE(posts.wait_applied(posts.mark(), 0));
    posts.post(kStep, 1);
    EXPECT_EQ(wakes, 2);  // emptied: the next post wakes the taker again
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
