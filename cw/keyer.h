// The CW keyer: text into a queue of timed Morse elements that the SDR thread
// keys while it transmits in CWL or CWH. The GUI thread (and the CW keyboard)
// fills the queue; the SDR thread is its only consumer.
#pragma once

#include <atomic>

// One queue code; GetNextElement returns -1 when the queue is empty.
enum KeyerElement {
    CharGap = 0,     // silence, GetCharGapSamples
    Dit = 1,         // tone, GetDitSamples
    Dah = 2,         // tone, GetDahSamples
    ElementGap = 3,  // silence, GetElementGapSamples
    WordGap = 4,     // silence, GetWordGapSamples
};

constexpr int kKeyerQueueSize = 2048;

class KeyerClass {
public:
    KeyerClass(double sample_rate, int wpm);

    void SetSpeed(int wpm);

    // Queue the elements of one character, of a text, of a CW memory (whose
    // text is upper-cased in place first). Bytes without Morse code are skipped.
    void SendChar(char c);
    void SendString(const char *text);
    void SendMemory(int n);

    int GetNextElement();
    void Flush();
    int GetQueueLength();
    // Codes the queue can still take.
    int GetQueueRoom();
    // Codes one character queues (0 for a byte without Morse code), so a
    // caller can send only the part of a text that fits whole.
    static int CharCodeCount(char c);

    // Lengths in samples at the current speed; plain reads for the SDR thread.
    int GetDitSamples() const { return dit_s.load(std::memory_order_relaxed); }
    int GetDahSamples() const { return dah_s.load(std::memory_order_relaxed); }
    int GetElementGapSamples() const { return dig_s.load(std::memory_order_relaxed); }
    int GetCharGapSamples() const { return off_s.load(std::memory_order_relaxed); }
    int GetWordGapSamples() const { return wrd_s.load(std::memory_order_relaxed); }

private:
    // Returns the speed used: below 1 WPM the keyer runs at 1 WPM.
    int compute_lengths(int speed);

    double rate;
    int wpm;
    // Written by the GUI thread, read whole by the SDR thread.
    std::atomic<int> dit{0}, dah{0}, dig{0}, off{0}, wrd{0};
    std::atomic<int> dit_s{0}, dah_s{0}, dig_s{0}, off_s{0}, wrd_s{0};
};

// The one keyer, created by the main window and never deleted.
extern KeyerClass *keyer_instance;
