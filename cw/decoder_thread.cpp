#include "cw/decoder_thread.h"

#include "core/settings.h"
#include "core/worker.h"
#include "cw/cw_decoder_state.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdarg>

namespace {

constexpr double kLongestMs = 2000.0;
// Marks shorter than this, and gaps no longer, are noise: a fixed floor, and
// a third of a dit, which no sender's timing comes near (a sender at twice
// the speed keys half-dit marks, which must still count).
constexpr double kShortestMarkMs = 16.0;
constexpr double kLongestNoiseGapMs = 15.0;
double shortest_mark(int d) { return std::max(kShortestMarkMs, d / 3.0); }
double longest_noise_gap(int d) { return std::max(kLongestNoiseGapMs, d / 3.0); }
constexpr int kTreeSize = 122;
// Marks of 1 and 3 dits, and element and letter gaps of 1 and 3 dits, part
// at 2 dits, where a mark or gap is as far from the one as from the other.
constexpr int kDahDits = 2;
// Between the letter gap of this program's keyer (4 dits: an element gap
// and a character gap) and the word gap of any sender (7 dits).
constexpr int kWordGapDits = 5;
constexpr double kSmoothingMs = 10.7;  // two frames at 48000 Hz, at least
constexpr auto kWaitBound = std::chrono::milliseconds(100);

// Dit and dah clusters in the last marks: the largest step between two
// sorted lengths parts them when it is at least this ratio, and the two
// clusters' middles lie as far apart as a dit and a dah.
constexpr int kLeastMarks = 6;
constexpr double kLeastStep = 1.7;
constexpr double kLeastDahRatio = 2.0;
constexpr double kMostDahRatio = 4.5;

// Index p: a dit takes p to 2p, a dah to 2p + 1, from the root 1.
constexpr char decoder_morse_tree[kTreeSize] = {
    0, 0, 'E', 'T', 'I', 'A', 'N', 'M', 'S', 'U', 'R', 'W', 'D', 'K', 'G', 'O',
    'H', 'V', 'F', 0, 'L', 0, 'P', 'J', 'B', 'X', 'C', 'Y', 'Z', 'Q', 0, 0,
    '5', '4', 0, '3', 0, 0, 0, '2', '\\', 0, '|', 0, 0, 0, 0, '1',
    '6', '-', '/', 0, 0, 0, '(', 0, '7', 0, 0, 0, '8', 0, '9', '0',
    0, 0, 0, 0, 0, '~', 0, 0, 0, 0, 0, 0, '?', 0, 0, 0,
    0, 0, 0, 0, 0, '.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ';', 0, 0, ')', 0, 0,
    0, 0, 0, ',', 0, 0, 0, 0, ':', char(0xFF),
};

void trace(const char *format, ...)
{
    if (!debug_trace)
        return;
    CwDecoderShared &s = cw_decoder_shared;
    std::lock_guard lock(s.mutex);
    if (!s.trace_file)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(s.trace_file.get(), format, args);
    va_end(args);
}

int dit_now() { return cw_decoder_shared.dit_ms.load(); }

// The dit length the last marks show, from their dit and dah clusters; 0
// when they hold only one kind (a text of dits alone, say) or too few.
int clustered_dit(const LengthRing<kMarkHistory> &history)
{
    const int n = history.count;
    if (n < kLeastMarks)
        return 0;
    std::array<int, kMarkHistory> sorted{};
    std::copy(history.values, history.values + n, sorted.begin());
    std::sort(sorted.begin(), sorted.begin() + n);
    int split = 0;
    double step = 0.0;
    for (int k = 2; k <= n - 2; ++k) {  // two marks at least on each side
        const double r = double(sorted[size_t(k)]) / std::max(sorted[size_t(k - 1)], 1);
        if (r > step) {
            step = r;
            split = k;
        }
    }
    if (step < kLeastStep)
        return 0;
    const double dit = sorted[size_t((split - 1) / 2)];
    const double dah = sorted[size_t(split + (n - split - 1) / 2)];
    if (dah < kLeastDahRatio * dit || dah > kMostDahRatio * dit)
        return 0;
    return int(std::lround((dit + dah / 3.0) / 2.0));
}

// The dit length in force becomes `dit_ms`, taken to the speed window's
// edge when it lies beyond: the window then centres on the new speed, so
// a sender far off is reached in steps of the window's half (caller holds
// the mutex).
void follow_dit(CwDecoderShared &s, int dit_ms)
{
    const int dit = std::clamp(dit_ms, s.min_dit_ms.load(), s.max_dit_ms.load());
    if (dit <= 0)
        return;
    s.dit_ms = dit;
    s.dah_ms = 3 * dit;
    cw_centre_window(s, cw_wpm_of_dit(dit));
    const int old = s.estimated_wpm;
    s.estimated_wpm = int(1.17 / (dit / 1000.0));
    if (s.estimated_wpm != old && debug_enabled)
        qDebug("WPM adjusted from %d to %d WPM", old, s.estimated_wpm.load());
}

void append_text(const char *text)
{
    std::lock_guard lock(cw_decoder_shared.mutex);
    cw_text_append(cw_decoder_shared, text);
}

}  // namespace

const char *cw_morse_text(int p)
{
    // One two-byte text per entry, made once (thread-safe static start).
    static const auto single = [] {
        std::array<std::array<char, 2>, kTreeSize> texts{};
        for (int i = 0; i < kTreeSize; ++i)
            texts[size_t(i)][0] = decoder_morse_tree[i];
        return texts;
    }();
    if (p < 0 || p >= kTreeSize || decoder_morse_tree[p] == 0)
        return nullptr;
    switch (decoder_morse_tree[p]) {
    case '|':
        return "[AR]";
    case '-':
        return "[BT]";
    case '~':
        return "[SK]";
    default:
        return single[size_t(p)].data();
    }
}

int cw_update_dit(int x)
{
    CwDecoderShared &s = cw_decoder_shared;
    std::lock_guard lock(s.mutex);
    if (x < s.min_dit_ms || x > s.max_dit_ms)
        return s.dit_ms;
    s.dit_history.add(x);
    const int avg = s.dit_history.mean();
    if (avg < s.min_dit_ms || avg > s.max_dit_ms || avg <= 0)
        return s.dit_ms;
    follow_dit(s, avg);
    return avg;
}

// A mark becomes an element once the gap after it is longer than noise.
void MorseReader::commit_mark()
{
    mark_committed = true;
    const int d = dit_now();
    const int length = int(mark_ms + 0.5);
    const bool dah = mark_ms > kDahDits * d;
    int clustered = 0;
    {
        CwDecoderShared &s = cw_decoder_shared;
        std::lock_guard lock(s.mutex);
        s.mark_history.add(length);
        if (dah) {
            s.dah_history.add(length);
            s.dah_ms = s.dah_history.mean();
        }
        clustered = clustered_dit(s.mark_history);
        if (clustered > 0)
            follow_dit(s, clustered);
    }
    if (dah) {
        p = 2 * p + 1;
        trace("DAH [%3d] ", length);
    } else {
        p = 2 * p;
        // Without both kinds of mark to go by, the dits alone set the speed.
        if (clustered == 0)
            cw_update_dit(length);
        trace("DIT [%3d] ", length);
    }
    if (p >= kTreeSize)
        p = 1;  // longer than any code: the character is dropped
}

void MorseReader::end_letter()
{
    letter_done = true;
    if (const char *text = cw_morse_text(p)) {
        append_text(text);
        trace("Morse: %c\r", decoder_morse_tree[p]);
    }
    p = 1;
}

void MorseReader::end_word()
{
    word_done = true;
    append_text(" ");
}

void MorseReader::value(double magnitude, double frame_ms)
{
    const int d = dit_now();
    const double t = std::max(frame_ms, 0.1);
    const int n = std::clamp(int(std::lround(std::max(kSmoothingMs, kSmoothingDits * d) / t)), 1,
                             kMaxSmoothing);
    recent[recent_next] = magnitude;
    recent_next = (recent_next + 1) % kMaxSmoothing;
    double sum = 0.0;
    for (int k = 1; k <= n; ++k)
        sum += recent[(recent_next - k + kMaxSmoothing) % kMaxSmoothing];
    const double x = sum / n;
    if (!levels_started) {
        space_level = x;
        levels_started = true;
    }

    // Halfway between the two levels, with a little hysteresis, and never
    // where the gaps' own noise reaches.
    const double contrast = mark_level - space_level;
    const double noise_top = space_level + kNoiseSpreads * space_spread + kLeastMark;
    const double on_level = std::max(space_level + (0.5 + kHysteresis) * contrast, noise_top);
    const double off_level = std::max(space_level + (0.5 - kHysteresis) * contrast,
                                      noise_top - space_spread);
    judged_on = judged_on ? x > off_level : x > on_level;
    cw_decoder_shared.threshold.store(on_level, std::memory_order_relaxed);

    off_frames = judged_on ? 0 : off_frames + 1;
    on_frames = judged_on ? on_frames + 1 : 0;
    if (judged_on && x > kNewMarkRatio * mark_level) {
        // A first or a far stronger signal: its level is taken at once.
        mark_level += std::min(1.0, t / kMarkRiseMs) * (x - mark_level);
    } else if (judged_on && on_frames > n) {
        // Past the mark's rising edge: the mean of its frames, which lies
        // as far below noise peaks as above noise dips.
        mark_level += std::min(1.0, t / kMarkMs) * (x - mark_level);
    } else if (off_frames > n && (contrast <= 0.0 || x < space_level + 0.5 * contrast)) {
        // The gaps' level and noise from frames that the last mark's edge
        // has left, and that no missed mark lifts.
        const double a = std::min(1.0, t / kSpaceMs);
        space_level += a * (x - space_level);
        // The spread below the level: marks, missed or not, lie above it.
        if (x < space_level)
            space_spread += 2.0 * a * ((space_level - x) - space_spread);
        // A sender gone for good: the mark level sinks towards the gaps over
        // seconds, so a pause of a few seconds keeps the lock.
        mark_level += std::min(1.0, t / kMarkForgetMs) * (space_level - mark_level);
    }
    frame(judged_on, frame_ms);
}

void MorseReader::frame(bool on, double t)
{
    const int d = dit_now();
    switch (state) {
    case State::Idle:
        if (on) {
            state = State::Mark;
            mark_ms = t;
            mark_after_gap = false;
        }
        break;
    case State::Mark:
        if (on) {
            mark_ms += t;
            if (mark_ms >= shortest_mark(d))
                mark_after_gap = false;  // a real mark: the gap before it stands
            if (mark_ms >= kLongestMs) {
                mark_ms = 0.0;  // too long for an element: dropped, counting starts over
                trace("LONG [%4d] ", int(kLongestMs));
            }
            break;
        }
        if (mark_ms < shortest_mark(d)) {
            // A burst of noise: inside a gap the gap goes on, else nothing.
            if (mark_after_gap) {
                state = State::Gap;
                gap_ms = interrupted_gap_ms + mark_ms + t;
            } else {
                state = State::Idle;
            }
            break;
        }
        state = State::Gap;
        gap_ms = t;
        mark_committed = letter_done = word_done = false;
        break;
    case State::Gap:
        if (on) {
            if (!mark_committed) {
                // A dropout inside a tone: the mark goes on.
                state = State::Mark;
                mark_ms += gap_ms + t;
                trace("NOI [%3d]\r", int(gap_ms + 0.5));
                break;
            }
            if (!letter_done)
                trace("ELE [%3d] ", int(gap_ms + 0.5));
            state = State::Mark;
            mark_after_gap = true;
            interrupted_gap_ms = gap_ms;
            mark_ms = t;
            break;
        }
        gap_ms += t;
        if (!mark_committed && gap_ms > longest_noise_gap(d))
            commit_mark();
        if (mark_committed && !letter_done && gap_ms > kDahDits * d) {
            trace("LET [%3d] ", int(gap_ms + 0.5));
            end_letter();
        }
        if (letter_done && !word_done && gap_ms > kWordGapDits * d) {
            trace("WRD [%3d] ", int(gap_ms + 0.5));
            end_word();
        }
        if (gap_ms >= kLongestMs)
            state = State::Idle;
        break;
    }
}

void MorseReader::finish()
{
    if (state != State::Gap)
        return;
    if (!mark_committed)
        commit_mark();
    if (!letter_done)
        end_letter();
    if (!word_done)
        end_word();
    state = State::Idle;
}

bool cw_get_element(Worker *self, double *magnitude, double *frame_ms)
{
    CwDecoderShared &s = cw_decoder_shared;
    std::unique_lock lock(s.mutex);
    while (s.element_count == 0 && self->running.load() && !self->suspend_req.load())
        s.frame_queued.wait_for(lock, kWaitBound);
    if (s.element_count == 0)
        return false;
    const double value = s.elements[s.element_read];
    s.element_read = (s.element_read + 1) % kElementRingSize;
    --s.element_count;
    *magnitude = value;
    *frame_ms = s.frame_ms;
    if (debug_trace)
        qDebug("element[%d]: %s : %3.4f", s.element_read, value > kCwThreshold ? "ON " : "OFF",
               value);
    return true;
}

void decoder_thread_wake()
{
    std::lock_guard lock(cw_decoder_shared.mutex);
    cw_decoder_shared.frame_queued.notify_all();
}

void DecoderThread(Worker *self)
{
    self->body_begin("DecoderThread running...");
    MorseReader reader;
    while (self->body_keep_running()) {
        double magnitude = 0.0;
        double frame_ms = 0.0;
        if (cw_get_element(self, &magnitude, &frame_ms))
            reader.value(magnitude, frame_ms);
    }
    reader.finish();
    qDebug("DecoderThread is terminating");
    self->body_end();
}

void decoder_thread_register()
{
    worker_set_body(WORKER_DECODER, DecoderThread);
}
