// Commands posted from the CAT server's thread for the GUI thread, merged
// while they wait only where applying the merged post ends where applying
// each post one by one would: a post merges into the one right before it,
// never across a post of another kind, so the order of what differs is kept.
// The memory they take is fixed at construction: a poster finding it full
// waits for the taker, and only a taker that takes nothing for as long costs
// the oldest post, counted.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

class MergedPosts {
public:
    enum class Merge {
        Latest,   // a value: a post replaces the waiting one of its kind right before it
        Changes,  // a state whose every change counts (transmit, then receive): a repeat of the
                  // last waiting value adds nothing
        Each,     // a step: every post counts
    };
    struct Post {
        int kind;
        double value;
    };
    // Kind k merges by `merges[k]`; at most `capacity` posts wait at once.
    // `wake` is called on the posting thread, without the lock, for the
    // first post after a take that left nothing waiting: one wake-up waits
    // at a time, and a taker that leaves posts comes back for them itself.
    MergedPosts(std::vector<Merge> merges, int capacity, std::function<void()> wake);

    // Any thread but the taker's. With `capacity` posts waiting it waits up
    // to `wait_ms` for a take; then the oldest waiting post goes, counted. A
    // kind outside the table is ignored.
    void post(int kind, double value, int wait_ms = 0);

    // The GUI thread: takes up to `most` of what waits, oldest first, and
    // tells in `left` whether some still wait. Their values still count as
    // not applied (unapplied()) until finished().
    std::vector<Post> take(size_t most = std::numeric_limits<size_t>::max(), bool *left = nullptr);
    void finished();
    // The taker's look at the post it would take next.
    std::optional<Post> peek() const;

    // The last value posted of `kind` that the GUI thread has not applied
    // yet, waiting or taken; none once applied.
    std::optional<double> unapplied(int kind) const;

    // A mark for everything posted so far, and a wait of up to `ms` for all
    // of it to be applied: true once it is.
    uint64_t mark() const;
    bool wait_applied(uint64_t mark, int ms) const;

    // Posts that went because the taker took nothing while the room was full.
    uint64_t dropped() const;

private:
    struct Waiting {
        Post post;
        uint64_t serial;  // of the newest post merged into it
    };
    struct Kind {
        Merge merge;
        double last = 0;
        uint64_t last_serial = 0;
    };

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;  // a take or a finish
    std::vector<Kind> kinds_;
    std::vector<Waiting> waiting_;  // oldest first; its capacity is reserved at construction
    size_t capacity_;
    std::function<void()> wake_;
    bool wake_sent_ = false;
    uint64_t posted_ = 0;   // serial of the newest post
    uint64_t taken_ = 0;    // serial of the newest post taken
    uint64_t applied_ = 0;  // serial of the newest post applied
    uint64_t dropped_ = 0;
};
