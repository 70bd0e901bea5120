/*
 * Runs MidiDeviceClass against a FakeMidiBackend, so the tests play the driver and read back what
 * was sent. On the input side a std::thread fires packed words, the device merges them,
 * midiMessageReceived announces the burst and TakeMessages hands over the merged entries. On the
 * output side SendShortMessage and midi_send_startup_burst end up as byte vectors in
 * backend.sent(). The backend is constructed before the device, so that it outlives it.
 */
#include "control/midi_device.h"

#include "core/settings.h"
#include "tests/control/fake_midi_backend.h"
#include "tests/support/log_capture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

uint32_t word_of(uint8_t status, uint8_t data1, uint8_t data2)
{
    // The status goes into the low byte, then data1 and data2: word_of(0x90, 0x30, 0x7F) gives
    // 0x7F3090.
    return uint32_t(status) | uint32_t(data1) << 8 | uint32_t(data2) << 16;
}

struct Message {
    uint8_t status, data1, data2;
};

// The n-th test message: note-on on channel n % 16 with note n % 128.
Message nth(int n)
{
    // nth(17) is {0x91, 17, 17}. The note repeats only after 128 messages, so the order of a
    // shorter run can be checked by data1 alone.
    return {uint8_t(0x90 | (n % 16)), uint8_t(n % 128), uint8_t(n % 100)};
}

class MidiDevice : public ::testing::Test {
protected:
    FakeMidiBackend backend{1, 2};

    // Fires messages [from, to) from a thread of its own, as the driver does.
    void fire_from_thread(int from, int to)
    {
        // A failed ASSERT returns from the lambda alone: it ends the burst, not the test. The join
        // below means the whole burst has been fired when the method returns.
        std::thread driver([&] {
            for (int n = from; n < to; ++n) {
                const Message m = nth(n);
                ASSERT_TRUE(backend.fire(word_of(m.status, m.data1, m.data2)));
            }
        });
        driver.join();
    }
};

// The driver thread's burst waits merged, and only its first message signals.
TEST_F(MidiDevice, ABurstFromTheDriverThreadWaitsMergedBehindOneSignal)
{
    MidiDeviceClass device;
    std::atomic<int> emitted{0};
    // Without a receiver object Qt calls the lambda directly on the emitting thread, so the
    // counter has to be atomic and no event loop is needed.
    QObject::connect(&device, &MidiDeviceClass::midiMessageReceived, [&] { ++emitted; });
    ASSERT_EQ(device.OpenMidiInPort(0), MIDI_OK);
    ASSERT_TRUE(device.InputOpen());

    std::thread driver([&] {
        for (int n = 0; n < 5000; ++n)
            ASSERT_TRUE(backend.fire(word_of(0xB0, 0x06, 1)));
        // A note-on is not merged, so it makes a second entry behind the one that holds the 5000
        // turns.
        ASSERT_TRUE(backend.fire(word_of(0x90, 0x01, 0x7F)));
    });
    driver.join();
    EXPECT_EQ(emitted.load(), 1);

    std::vector<MidiMerged> taken;
    device.TakeMessages(taken);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].turns[MidiJogTwosComplement].ticks, 5000);
    EXPECT_EQ(taken[1].status, 0x90);
    device.TakeMessages(taken);
    EXPECT_TRUE(taken.empty());
    fire_from_thread(0, 1);
    EXPECT_EQ(emitted.load(), 2);  // the next burst signals again
    EXPECT_EQ(device.DroppedMessages(), 0);
}

// The GUI thread takes while the driver thread fires: every tick arrives and
// the presses among the turns come out in their order. The driver stays
// within 5000 messages of the taker (at most 102 entries waiting), so that
// this is about taking while adding, not about the bound.
TEST_F(MidiDevice, NoTurnIsLostAndPressesKeepOrderWhileTheGuiThreadTakes)
{
    MidiDeviceClass device;
    ASSERT_EQ(device.OpenMidiInPort(0), MIDI_OK);
    constexpr int kTotal = 20000;
    constexpr int kPressEvery = 100;
    constexpr int kAhead = 5000;
    // A hundred messages make one press entry and one merged turn entry, so 5000 waiting messages
    // make 2 * 50 entries, plus two for a window that starts or ends within a run: 102. With a
    // smaller capacity, drops could fail the test.
    static_assert(2 * kAhead / kPressEvery + 2 < kMidiMergeCapacity);
    std::atomic<bool> done{false};
    std::atomic<long> seen{0};
    std::thread driver([&] {
        for (int n = 0; n < kTotal; ++n) {
            // seen counts messages, not entries, so the limit holds however strongly the turns
            // were merged.
            while (n - seen.load() >= kAhead)
                std::this_thread::yield();
            const uint32_t word = n % kPressEvery == 0
                                      ? word_of(0x90, uint8_t(n / kPressEvery % 128), 0x7F)
                                      : word_of(0xB0, 0x06, 1);
            backend.fire(word);
        }
        done = true;
    });
    long ticks = 0;
    int presses = 0;
    std::vector<MidiMerged> taken;
    QElapsedTimer timer;
    timer.start();
    for (bool last = false; !last && timer.elapsed() < 20000;) {
        // done is read before the take. Read after it, messages fired between the two could be
        // left behind when the loop ends.
        last = done.load();
        device.TakeMessages(taken);
        for (const MidiMerged &m : taken) {
            seen += m.messages;
            // The press number n / 100 runs from 0 to 199 and is sent modulo 128, so the expected
            // note starts again at 0 after 127.
            if (m.status == 0xB0)
                ticks += m.turns[MidiJogTwosComplement].ticks;
            else
                EXPECT_EQ(m.data1, presses++ % 128);
        }
    }
    driver.join();
    EXPECT_EQ(ticks, kTotal - kTotal / kPressEvery);
    EXPECT_EQ(presses, kTotal / kPressEvery);
    EXPECT_EQ(device.DroppedMessages(), 0);
}

TEST_F(MidiDevice, SignalReachesAReceiverOnTheGuiThreadAndItsTakeHoldsTheBurst)
{
    MidiDeviceClass device;
    ASSERT_EQ(device.OpenMidiInPort(0), MIDI_OK);
    QObject receiver;  // lives on this (the GUI) thread
    std::vector<int> notes;
    bool on_gui_thread = true;
    // With a receiver that lives on the GUI thread, the emission from the driver thread is queued.
    // The lambda therefore runs within processEvents() below and may touch notes and on_gui_thread
    // without a lock.
    QObject::connect(&device, &MidiDeviceClass::midiMessageReceived, &receiver, [&] {
        on_gui_thread = on_gui_thread && QThread::currentThread() == qApp->thread();
        std::vector<MidiMerged> taken;
        device.TakeMessages(taken);
        for (const MidiMerged &m : taken)
            notes.push_back(m.data1);
    });
    fire_from_thread(0, 40);
    QElapsedTimer timer;
    timer.start();
    // One queued call is enough, because the 40 note-ons stay separate entries of a single take.
    // The time limit ends the wait if the signal does not arrive.
    while (notes.size() < 40 && timer.elapsed() < 5000)
        QCoreApplication::processEvents();
    ASSERT_EQ(notes.size(), 40u);
    EXPECT_TRUE(on_gui_thread);
    for (int n = 0; n < 40; ++n)
        EXPECT_EQ(notes[n], nth(n).data1);
}

TEST_F(MidiDevice, OnlyShortDataIsQueuedAndOtherCodesLogOnlyWhenTracing)
{
    MidiDeviceClass device;
    ASSERT_EQ(device.OpenMidiInPort(0), MIDI_OK);
    std::atomic<int> emitted{0};
    QObject::connect(&device, &MidiDeviceClass::midiMessageReceived, [&] { ++emitted; });
    LogCapture log;
    // debug_trace is global, so it is put back before the test ends; no ASSERT stands in between
    // that could return early.
    const int saved = debug_trace;
    debug_trace = 0;
    backend.fire(0, MIDI_IN_OPEN);
    backend.fire(0x7F3090, MIDI_IN_ERROR);
    EXPECT_FALSE(log.has("wMsg"));
    debug_trace = 1;
    backend.fire(0x7F3090, MIDI_IN_ERROR);
    backend.fire(0, 0x123);
    debug_trace = saved;
    EXPECT_TRUE(log.has("wMsg=MIM_ERROR"));
    EXPECT_TRUE(log.has("wMsg = unknown"));
    std::vector<MidiMerged> taken;
    device.TakeMessages(taken);
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(emitted.load(), 0);
}

// --- output ---

TEST_F(MidiDevice, ShortMessagesAreBuiltFromTheLowBytesWithTheChannelOred)
{
    MidiDeviceClass device;
    EXPECT_EQ(device.OpenMidiOutPort(1), MIDI_OK);
    EXPECT_TRUE(device.OutputOpen());
    // 0xF0 | 15 is 0xFF, a system reset that goes out as one byte. In the third call the high
    // parts are dropped: 0x1B0, 0x107 and 0x17F become 0xB0, 7 and 0x7F, and device number 7 still
    // reaches output 1.
    EXPECT_EQ(device.SendShortMessage(1, 15, 0xF0, 0, 0), MIDI_OK);
    EXPECT_EQ(device.SendShortMessage(1, 4, 0x80, 3, 0), MIDI_OK);
    EXPECT_EQ(device.SendShortMessage(7, 0, 0x1B0, 0x107, 0x17F), MIDI_OK);
    const auto sent = backend.sent(1);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0xFF}));
    EXPECT_EQ(sent[1], (std::vector<uint8_t>{0x84, 3, 0}));
    EXPECT_EQ(sent[2], (std::vector<uint8_t>{0xB0, 7, 0x7F}));

    // Device 0 was never opened; other device numbers open nothing.
    EXPECT_EQ(device.SendShortMessage(0, 0, 0x90, 1, 1), MIDI_INVALID_HANDLE);
    EXPECT_EQ(device.OpenMidiOutPort(2), MIDI_OK);
    EXPECT_FALSE(device.SynthOpen());
    EXPECT_TRUE(backend.sent(0).empty());
    EXPECT_TRUE(backend.sent(2).empty());
}

TEST_F(MidiDevice, StartupBurstReachesDeviceOneAsSeventeenMessages)
{
    MidiDeviceClass device;
    ASSERT_EQ(device.OpenMidiOutPort(1), MIDI_OK);
    midi_send_startup_burst(device);
    const auto sent = backend.sent(1);
    ASSERT_EQ(sent.size(), 17u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0xFF}));  // system reset: one byte
    const std::vector<std::pair<int, int>> notes = {
        {0, 0}, {0, 1}, {0, 2}, {0, 27}, {1, 0}, {1, 1}, {1, 2}, {1, 27},
        {4, 1}, {4, 2}, {4, 3}, {4, 4}, {5, 1}, {5, 2}, {5, 3}, {5, 4}};
    // sent[0] is the reset, hence i + 1: the fifth pair {1, 0} is expected in sent[5] as {0x81, 0,
    // 0}.
    for (size_t i = 0; i < notes.size(); ++i) {
        const auto [channel, note] = notes[i];
        EXPECT_EQ(sent[i + 1], (std::vector<uint8_t>{uint8_t(0x80 | channel), uint8_t(note), 0}))
            << i;
    }
}

TEST(MidiDeviceNone, NoDeviceLogsAndLeavesAUsableObject)
{
    FakeMidiBackend none(0, 0);
    // The capture starts before the device because the constructor already logs the device counts.
    LogCapture log;
    MidiDeviceClass device;
    EXPECT_TRUE(log.has("MidiIn Devices: 0"));
    EXPECT_TRUE(log.has("MidiOut Devices: 0"));
    EXPECT_FALSE(log.has("Capabilities"));
    EXPECT_EQ(device.OpenMidiInPort(0), MIDI_BAD_DEVICE);
    EXPECT_TRUE(log.has("OpenMidiInPort failed, status=2"));
    EXPECT_EQ(device.OpenMidiOutPort(1), MIDI_BAD_DEVICE);
    EXPECT_TRUE(log.has("Could not open MidiOut Device"));
    EXPECT_EQ(device.OpenMidiOutPort(0), MIDI_BAD_DEVICE);
    EXPECT_TRUE(log.has("Could not open MidiSynth Device"));
    EXPECT_FALSE(device.InputOpen());
    EXPECT_FALSE(device.OutputOpen());
    midi_send_startup_burst(device);  // sent whether or not the port opened
    EXPECT_EQ(device.SendShortMessage(1, 0, 0x90, 1, 1), MIDI_INVALID_HANDLE);
}

TEST_F(MidiDevice, ListsTheDevicesAtConstruction)
{
    LogCapture log;
    MidiDeviceClass device;
    EXPECT_TRUE(log.has("MidiIn Devices: 1"));
    EXPECT_TRUE(log.has("MidiInDeviceCapabilities: name:Fake In 0 vers:100"));
    EXPECT_TRUE(log.has("MidiOut Devices: 2"));
    EXPECT_TRUE(log.has("MidiOutDeviceCapabilities: name:Fake Out 1 vers:100"));
}

TEST_F(MidiDevice, DestructorStopsAndClosesTheInputBeforeTheOutputsWhileTheDriverFires)
{
    std::atomic<bool> stop_firing{false};
    std::atomic<int> delivered{0};
    {
        auto device = std::make_unique<MidiDeviceClass>();
        // These ASSERTs come before the thread starts: returning with a joinable std::thread would
        // terminate the program.
        ASSERT_EQ(device->OpenMidiInPort(0), MIDI_OK);
        ASSERT_EQ(device->OpenMidiOutPort(0), MIDI_OK);
        ASSERT_EQ(device->OpenMidiOutPort(1), MIDI_OK);
        std::thread driver([&] {
            while (!stop_firing)
                delivered += backend.fire(word_of(0x90, 1, 1)) ? 1 : 0;
        });
        // 500 delivered messages prove that callbacks are running when the destructor starts.
        while (delivered.load() < 500)
            std::this_thread::yield();
        device.reset();  // the driver keeps firing into a closed port
        // reset() has returned, so the count must stand still for 20 ms although the driver thread
        // is still firing.
        const long after = backend.callbacks_run();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(backend.callbacks_run(), after) << "a callback ran after the destruction";
        stop_firing = true;
        driver.join();
    }
    const std::vector<std::string> events = backend.events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], "in stopped");
    EXPECT_EQ(events[1], "in closed");
    // Only the prefix is compared, so either output may be closed first.
    EXPECT_TRUE(events[2].rfind("out ", 0) == 0);
    EXPECT_TRUE(events[3].rfind("out ", 0) == 0);
}

}  // namespace
