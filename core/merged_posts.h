// Commands posted from the CAT server's thread for the GUI thread, merged
// while they wait: a burst costs the window what the last value of each kind
// costs, and the memory they take is fixed at construction whatever the
// sender sends. What waits is a subsequence of what was posted, in the order
// posted, so the window ends where applying every post one by one would have
// left it.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class MergedPosts {
public:
    enum class Merge {
        Latest,   // a value: only the last counts; it replaces the waiting one, after what came between
        Changes,  // a state whose every change counts (transmit, then receive): a repeat of the
                  // last waiting value adds nothing
        Each,     // a step: every post counts
    };
    struct Post {
        int kind;
        double value;
    };

    // Kind k merges by `merges[k]`. At most `kept_in_order` posts of one
    // Changes or Each kind wait at once: beyond, the oldest of that kind goes
    // and is counted. `wake` is called on the posting thread, without the
    // lock, for the first post after a take: one wake-up waits at a time.
    MergedPosts(std::vector<Merge> merges, int kept_in_order, std::function<void()> wake);

    // Any thread. A kind outside the table is ignored.
    void post(int kind, double value);

    // The GUI thread: takes what waits, in order. Its values still count as
    // not applied (unapplied()) until finished().
    std::vector<Post> take();
    void finished();

    // The last value posted of `kind` that the GUI thread has not applied
    // yet, waiting or taken; none once applied.
    std::optional<double> unapplied(int kind) const;

    // Posts of the kinds that keep order dropped beyond their bound.
    uint64_t dropped() const;

private:
    struct Kind {
        Merge merge;
        int waiting = 0;
        double last = 0;
        uint64_t posted = 0;   // posts counted, to tell applied from not
        uint64_t taken = 0;
        uint64_t applied = 0;
    };

    void erase_oldest(int kind);

    mutable std::mutex mutex_;
    std::vector<Kind> kinds_;
    std::vector<Post> waiting_;  // its capacity is reserved at construction
    int kept_in_order_;
    std::function<void()> wake_;
    bool wake_sent_ = false;
    uint64_t dropped_ = 0;
};
