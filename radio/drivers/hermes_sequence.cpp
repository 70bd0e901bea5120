/*
 * Sorts each frame number by its signed distance from the newest: ahead within a limit, late
 * within the window, a new count, or a misfit. A bitmap of arrivals shifts as the newest advances,
 * and a missing frame counts as lost only on leaving it.
 */
#include "radio/drivers/hermes_sequence.h"

#include <algorithm>
#include <bit>

static_assert(HermesSequence::kReorderFrames == 64, "the window is one 64-bit word");

HermesSequenceVerdict HermesSequence::start(uint32_t sequence, int64_t now_ns)
{
    started_ = true;
    newest_ = sequence;
    seen_ = ~uint64_t(0);
    last_fit_ns_ = now_ns;
    HermesSequenceVerdict verdict;
    verdict.fits = verdict.recount = true;
    verdict.stands_for = 1;
    return verdict;
}

HermesSequenceVerdict HermesSequence::take(uint32_t sequence, int64_t now_ns, int frames_per_second)
{
    if (!started_)
        return start(sequence, now_ns);
    const int64_t max_ahead =
        std::max<int64_t>(kReorderFrames, int64_t(std::max(frames_per_second, 0)) * kLongestGapMs / 1000);
    // Unsigned subtraction survives the counter's wrap: 2 after 0xFFFFFFFF is 3 ahead.
    const int32_t ahead = int32_t(sequence - newest_);
    HermesSequenceVerdict verdict;
    if (ahead > 0 && ahead <= max_ahead) {
        const auto step = uint32_t(ahead);
        // The frames that leave the window without having come are lost,
        // and so are those of a gap wider than the window.
        const uint64_t leaving = step >= 64 ? seen_ : seen_ >> (64 - step);
        const int leaving_count = int(std::min<uint32_t>(step, 64));
        // With a step of 70, the unset bits of all 64 old places count, plus 6 frames that were
        // never inside the window.
        verdict.lost = uint32_t(leaving_count - std::popcount(leaving)) + (step > 64 ? step - 64 : 0);
        seen_ = (step >= 64 ? 0 : seen_ << step) | 1;
        newest_ = sequence;
        verdict.stands_for = step;
    } else if (ahead <= 0 && uint32_t(-int64_t(ahead)) < kReorderFrames) {
        seen_ |= uint64_t(1) << uint32_t(-int64_t(ahead));
        verdict.late = true;
        verdict.stands_for = 1;
    } else if (now_ns - last_fit_ns_ >= kRecountMs * 1'000'000) {
        return start(sequence, now_ns);
    } else {
        // last_fit_ns_ stays untouched, so continued misfits reach the kRecountMs limit and start
        // a new count.
        return verdict;
    }
    verdict.fits = true;
    last_fit_ns_ = now_ns;
    return verdict;
}
