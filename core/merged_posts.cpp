#include "core/merged_posts.h"

#include <algorithm>

MergedPosts::MergedPosts(std::vector<Merge> merges, int kept_in_order, std::function<void()> wake)
    : kept_in_order_(std::max(1, kept_in_order)), wake_(std::move(wake))
{
    size_t capacity = 0;
    for (const Merge merge : merges) {
        kinds_.push_back({merge});
        capacity += merge == Merge::Latest ? 1 : size_t(kept_in_order_);
    }
    waiting_.reserve(capacity);
}

void MergedPosts::erase_oldest(int kind)
{
    const auto oldest = std::find_if(waiting_.begin(), waiting_.end(), [&](const Post &p) { return p.kind == kind; });
    if (oldest != waiting_.end()) {
        waiting_.erase(oldest);
        --kinds_[size_t(kind)].waiting;
    }
}

void MergedPosts::post(int kind, double value)
{
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        if (kind < 0 || kind >= int(kinds_.size()))
            return;
        Kind &k = kinds_[size_t(kind)];
        if (k.merge == Merge::Changes && k.waiting > 0) {
            const auto last = std::find_if(waiting_.rbegin(), waiting_.rend(), [&](const Post &p) { return p.kind == kind; });
            if (last->value == value)
                return;
        }
        if (k.merge == Merge::Latest) {
            erase_oldest(kind);
        } else if (k.waiting == kept_in_order_) {
            erase_oldest(kind);
            ++dropped_;
        }
        waiting_.push_back({kind, value});
        ++k.waiting;
        k.last = value;
        ++k.posted;
        wake = !wake_sent_;
        wake_sent_ = true;
    }
    if (wake && wake_)
        wake_();
}

std::vector<MergedPosts::Post> MergedPosts::take()
{
    const std::lock_guard lock(mutex_);
    std::vector<Post> batch(waiting_.begin(), waiting_.end());
    waiting_.clear();
    for (Kind &k : kinds_) {
        k.waiting = 0;
        k.taken = k.posted;
    }
    wake_sent_ = false;
    return batch;
}

void MergedPosts::finished()
{
    const std::lock_guard lock(mutex_);
    for (Kind &k : kinds_)
        k.applied = k.taken;
}

std::optional<double> MergedPosts::unapplied(int kind) const
{
    const std::lock_guard lock(mutex_);
    if (kind < 0 || kind >= int(kinds_.size()))
        return std::nullopt;
    const Kind &k = kinds_[size_t(kind)];
    return k.posted != k.applied ? std::optional<double>(k.last) : std::nullopt;
}

uint64_t MergedPosts::dropped() const
{
    const std::lock_guard lock(mutex_);
    return dropped_;
}
