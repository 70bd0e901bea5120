#include "cw/keyer.h"

#include "core/settings.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <array>
#include <cstring>

KeyerClass *keyer_instance = nullptr;

namespace {

// Elements of a table row: '1' dit, '2' dah, '3' word space.
struct MorseRow {
    char character;
    const char *elements;
};

// Searched from the first row; the row number is what the trace prints.
// "." and "-" stand for a single dit and dah, so runs of them build prosigns.
constexpr MorseRow keyer_morse_table[] = {
    {'.', "1"}, {'-', "2"}, {' ', "3"},
    {'0', "22222"}, {'1', "12222"}, {'2', "11222"}, {'3', "11122"}, {'4', "11112"},
    {'5', "11111"}, {'6', "21111"}, {'7', "22111"}, {'8', "22211"}, {'9', "22221"},
    {'A', "12"}, {'B', "2111"}, {'C', "2121"}, {'D', "211"}, {'E', "1"}, {'F', "1121"},
    {'G', "221"}, {'H', "1111"}, {'I', "11"}, {'J', "1222"}, {'K', "212"}, {'L', "1211"},
    {'M', "22"}, {'N', "21"}, {'O', "222"}, {'P', "1221"}, {'Q', "2212"}, {'R', "121"},
    {'S', "111"}, {'T', "2"}, {'U', "112"}, {'V', "1112"}, {'W', "122"}, {'X', "2112"},
    {'Y', "2122"}, {'Z', "2211"},
    {'&', "12111"}, {'`', "122221"}, {'@', "122121"}, {')', "212212"}, {'(', "21221"},
    {':', "222111"}, {',', "221122"}, {'=', "21112"}, {'!', "212122"}, {'*', "2112"},
    {'+', "12121"}, {'"', "121121"}, {'?', "112211"}, {'/', "21121"},
};

constexpr int kMaxCodesPerChar = 13;  // six elements with their gaps, then a gap

// One ring for the program, whoever the keyer object is.
struct KeyerQueue {
    int count = 0;
    int write_index = 0;
    int read_index = 0;
    std::array<int, kKeyerQueueSize> ring{};
};

QMutex keyer_mutex;
KeyerQueue keyer_queue;

void queue_empty()
{
    QMutexLocker lock(&keyer_mutex);
    keyer_queue = KeyerQueue{};
}

// All codes of one character go in together or not at all: a character that
// lost some of its elements would key as another letter.
bool queue_push_all(const int *codes, int n)
{
    QMutexLocker lock(&keyer_mutex);
    if (keyer_queue.count + n > kKeyerQueueSize)
        return false;
    for (int i = 0; i < n; ++i) {
        keyer_queue.ring[keyer_queue.write_index] = codes[i];
        keyer_queue.write_index = (keyer_queue.write_index + 1) % kKeyerQueueSize;
    }
    keyer_queue.count += n;
    return true;
}

int morse_row(char c)
{
    for (int row = 0; row < int(std::size(keyer_morse_table)); ++row) {
        if (keyer_morse_table[row].character == c)
            return row;
    }
    return -1;
}

}  // namespace

KeyerClass::KeyerClass(double sample_rate, int speed) : rate(sample_rate), wpm(speed)
{
    queue_empty();
    wpm = compute_lengths(speed);
}

void KeyerClass::SetSpeed(int speed)
{
    compute_lengths(speed);
}

int KeyerClass::compute_lengths(int speed)
{
    // The formula divides by the speed; an edited settings file may hold 0.
    if (speed < 1) {
        qDebug("KeyerClass: speed %d WPM out of range, using 1 WPM", speed);
        speed = 1;
    }
    // Worked in 64 bits: speed × 50 overflows an int from 42949673 WPM on.
    const int dit_ms = static_cast<int>(60000 / (static_cast<long long>(speed) * 50));
    const int lengths_ms[5] = {dit_ms, 3 * dit_ms, dit_ms, 3 * dit_ms, 7 * dit_ms};
    std::atomic<int> *ms_fields[5] = {&dit, &dah, &dig, &off, &wrd};
    std::atomic<int> *sample_fields[5] = {&dit_s, &dah_s, &dig_s, &off_s, &wrd_s};
    for (int i = 0; i < 5; ++i) {
        ms_fields[i]->store(lengths_ms[i], std::memory_order_relaxed);
        sample_fields[i]->store(int(lengths_ms[i] * rate / 1000.0), std::memory_order_relaxed);
    }
    if (debug_enabled) {
        qDebug("KeyerClass: rate=%6.0f wpm=%d dit=%d dah=%d off=%d wrd=%d", rate, speed,
               dit.load(), dah.load(), off.load(), wrd.load());
        qDebug("KeyerClass: dit_s=%d dah_s=%d dig_s=%d off_s=%d wrd_s=%d", dit_s.load(),
               dah_s.load(), dig_s.load(), off_s.load(), wrd_s.load());
    }
    return speed;
}

void KeyerClass::SendChar(char c)
{
    const int row = morse_row(c);
    if (row < 0)
        return;
    if (debug_trace)
        qDebug("CW: char(%c) index: %d", c, row);

    int codes[kMaxCodesPerChar];
    int n = 0;
    for (const char *e = keyer_morse_table[row].elements; *e; ++e) {
        switch (*e) {
        case '1':
            codes[n++] = Dit;
            codes[n++] = ElementGap;
            break;
        case '2':
            codes[n++] = Dah;
            codes[n++] = ElementGap;
            break;
        default:
            codes[n++] = WordGap;
            break;
        }
    }
    if (c != '.' && c != '-')
        codes[n++] = CharGap;
    if (!queue_push_all(codes, n) && debug_trace)
        qDebug("CW: queue full, char(%c) dropped", c);
}

void KeyerClass::SendString(const char *text)
{
    if (!text)
        return;
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i)
        SendChar(text[i]);
}

void KeyerClass::SendMemory(int n)
{
    if (n < 0 || n >= kNumCwMessages)
        return;
    char *chars = cw_messages[n].Chars;
    // The record may come from a file: never read past its field.
    chars[sizeof(cw_messages[n].Chars) - 1] = '\0';
    for (char *p = chars; *p; ++p) {
        if (*p >= 'a' && *p <= 'z')
            *p = char(*p - 'a' + 'A');
    }
    SendString(chars);
}

int KeyerClass::GetNextElement()
{
    QMutexLocker lock(&keyer_mutex);
    if (keyer_queue.count <= 0)
        return -1;
    const int code = keyer_queue.ring[keyer_queue.read_index];
    keyer_queue.read_index = (keyer_queue.read_index + 1) % kKeyerQueueSize;
    --keyer_queue.count;
    return code;
}

void KeyerClass::Flush()
{
    queue_empty();
}

int KeyerClass::GetQueueLength()
{
    QMutexLocker lock(&keyer_mutex);
    return keyer_queue.count;
}

int KeyerClass::GetQueueRoom()
{
    QMutexLocker lock(&keyer_mutex);
    return kKeyerQueueSize - keyer_queue.count;
}

int KeyerClass::CharCodeCount(char c)
{
    const int row = morse_row(c);
    if (row < 0)
        return 0;
    const int elements = int(std::strlen(keyer_morse_table[row].elements));
    int n = 0;
    for (int i = 0; i < elements; ++i)
        n += keyer_morse_table[row].elements[i] == '3' ? 1 : 2;
    return c == '.' || c == '-' ? n : n + 1;
}
