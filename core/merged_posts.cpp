/*
 * Queues numeric commands between threads under one mutex, with a bounded number waiting. A post
 * that is not skipped as a repeat gets a rising serial; take() notes the newest serial it removed,
 * and finished() makes that the applied one, which unapplied() and wait_applied() compare against.
 * The taker therefore calls take(), applies the batch, then calls finished().
 */
#include "core/merged_posts.h"

#include <algorithm>
#include <chrono>

MergedPosts::MergedPosts(std::vector<Merge> merges, int capacity, std::function<void()> wake)
    : capacity_(size_t(std::max(1, capacity))), wake_(std::move(wake))
{
    for (const Merge merge : merges)
        kinds_.push_back({merge});
    // post() makes room before it appends, so the vector never outgrows this reservation.
    waiting_.reserve(capacity_);
}

void MergedPosts::post(int kind, double value, int wait_ms)
{
    bool wake = false;
    {
        std::unique_lock lock(mutex_);
        if (kind < 0 || kind >= int(kinds_.size()))
            return;
        Kind &k = kinds_[size_t(kind)];
        // The search looks behind posts of other kinds too, and a repeat leaves before it gets a
        // serial. With 1 waiting, another 1 adds nothing, while 1, 0, 1 stays three posts.
        if (k.merge == Merge::Changes) {
            const auto last = std::find_if(waiting_.rbegin(), waiting_.rend(),
                                           [&](const Waiting &w) { return w.post.kind == kind; });
            if (last != waiting_.rend() && last->post.value == value)
                return;
        }
        const bool merges = k.merge == Merge::Latest && !waiting_.empty() && waiting_.back().post.kind == kind;
        ++posted_;
        k.last = value;
        k.last_serial = posted_;
        if (merges) {
            // The entry takes the newer serial: 4 and 5 merged leave one entry with 5, so taking
            // it covers both.
            waiting_.back() = {{kind, value}, posted_};
            return;  // its wake-up is due already
        }
        if (waiting_.size() >= capacity_ && wait_ms > 0)
            changed_.wait_for(lock, std::chrono::milliseconds(wait_ms), [&] { return waiting_.size() < capacity_; });
        if (waiting_.size() >= capacity_) {
            waiting_.erase(waiting_.begin());
            ++dropped_;
        }
        waiting_.push_back({{kind, value}, posted_});
        wake = !wake_sent_;
        wake_sent_ = true;
    }
    // Called after the lock is released, since a wake_ that called back into this object would
    // otherwise deadlock.
    if (wake && wake_)
        wake_();
}

std::vector<MergedPosts::Post> MergedPosts::take(size_t most, bool *left)
{
    std::vector<Post> batch;
    {
        const std::lock_guard lock(mutex_);
        const size_t n = std::min(most, waiting_.size());
        batch.reserve(n);
        for (size_t i = 0; i < n; ++i)
            batch.push_back(waiting_[i].post);
        if (n > 0)
            taken_ = waiting_[n - 1].serial;
        waiting_.erase(waiting_.begin(), waiting_.begin() + ptrdiff_t(n));
        // Stays true while posts are left: post() then sends no new wake-up, so the taker must
        // come back on its own.
        wake_sent_ = !waiting_.empty();
        if (left)
            *left = wake_sent_;
    }
    changed_.notify_all();
    return batch;
}

void MergedPosts::finished()
{
    {
        const std::lock_guard lock(mutex_);
        applied_ = taken_;
    }
    changed_.notify_all();
}

std::optional<MergedPosts::Post> MergedPosts::peek() const
{
    const std::lock_guard lock(mutex_);
    return waiting_.empty() ? std::nullopt : std::optional<Post>(waiting_.front().post);
}

std::optional<double> MergedPosts::unapplied(int kind) const
{
    const std::lock_guard lock(mutex_);
    if (kind < 0 || kind >= int(kinds_.size()))
        return std::nullopt;
    const Kind &k = kinds_[size_t(kind)];
    return k.last_serial > applied_ ? std::optional<double>(k.last) : std::nullopt;
}

uint64_t MergedPosts::mark() const
{
    const std::lock_guard lock(mutex_);
    return posted_;
}

bool MergedPosts::wait_applied(uint64_t mark, int ms) const
{
    std::unique_lock lock(mutex_);
    // A negative wait becomes 0 and only checks. A mark of 0, from before the first post, holds at
    // once.
    return changed_.wait_for(lock, std::chrono::milliseconds(std::max(0, ms)), [&] { return applied_ >= mark; });
}

uint64_t MergedPosts::dropped() const
{
    const std::lock_guard lock(mutex_);
    return dropped_;
}
