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
// a third of a dit, which no sender's timing comes near.
constexpr double kShortestMarkMs = 16.0;
constexpr double kLongestNoiseGapMs = 15.0;
double shortest_mark(int d) { return std::max(kShortestMarkMs, d / 3.0); }
double longest_noise_gap(int d) { return std::max(kLongestNoiseGapMs, d / 3.0); }
constexpr int kTreeSize = 122;
// Between the letter gap of this program's keyer (4 dits: an element gap
// and a character gap) and the word gap of any sender (7 dits).
constexpr int kWordGapDits = 5;
constexpr double kSmoothingMs = 10.7;  // two frames at 48000 Hz
constexpr auto kWaitBound = std::chrono::milliseconds(100);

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
    s.dit_ms = avg;
    s.dah_ms = 3 * avg;
    const int old = s.estimated_wpm;
    s.estimated_wpm = int(1.17 / (avg / 1000.0));
    if (s.estimated_wpm != old && debug_enabled)
        qDebug("WPM adjusted from %d to %d WPM", old, s.estimated_wpm.load());
    return avg;
}

// A mark becomes an element once the gap after it is longer than noise.
void MorseReader::commit_mark()
{
    mark_committed = true;
    const int d = dit_now();
    const int length = int(mark_ms + 0.5);
    if (mark_ms > d + d / 2) {
        {
            CwDecoderShared &s = cw_decoder_shared;
            std::lock_guard lock(s.mutex);
            s.dah_history.add(length);
            s.dah_ms = s.dah_history.mean();
        }
        p = 2 * p + 1;
        trace("DAH [%3d] ", length);
    } else {
        // Every dit is offered to the tracking, whose window decides: a
        // sender at twice the speed keys dits at half the dit length.
        p = 2 * p;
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
    const int n = std::clamp(int(std::lround(kSmoothingMs / std::max(frame_ms, 0.1))), 1,
                             kMaxSmoothing);
    recent[recent_next] = magnitude;
    recent_next = (recent_next + 1) % kMaxSmoothing;
    double sum = 0.0;
    for (int k = 1; k <= n; ++k)
        sum += recent[(recent_next - k + kMaxSmoothing) % kMaxSmoothing];
    frame(sum / n > kCwThreshold, frame_ms);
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
        if (mark_committed && !letter_done && gap_ms > d + d / 2) {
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
