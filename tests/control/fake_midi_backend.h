// A MIDI back end for tests: its input fires the callback from whichever
// thread calls fire(), its outputs record every message's bytes per device,
// and it notes when ports stop and close. Installed for the life of the object.
#pragma once

#include "platform/midi/midi_backend.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

// Tests drive the MIDI code through this object: opening an input stores the caller's callback,
// fire() calls it, and output ports append what they are given to a log that sent() copies out.
// Ports hold a reference back to this object, so it must outlive them. input_mutex_ guards the
// callback, its instance and the started flag, while mutex_ guards the two logs; where both are
// held, input_mutex_ is taken first.
class FakeMidiBackend : public MidiBackend {
public:
    FakeMidiBackend(int inputs, int outputs) : inputs_(inputs), outputs_(outputs)
    {
        midi_backend_install(this);
    }
    ~FakeMidiBackend() override { midi_backend_install(nullptr); }

    // Delivers one short message as the device driver would: only to an open,
    // started port. Returns whether the callback ran.
    bool fire(uint32_t word, unsigned message = MIDI_IN_DATA)
    {
        // Held through the callback, so a stop or close on another thread waits until it returns.
        // The mutex is not recursive: the callback must not itself call fire(), or open, stop or
        // close the input.
        std::lock_guard<std::mutex> lock(input_mutex_);
        if (!callback_ || !started_)
            return false;
        callback_(message, instance_, word, 0);
        return true;
    }

    // Returns a copy, so a test can inspect it while other threads keep sending. A device that has
    // sent nothing gives an empty list.
    std::vector<std::vector<uint8_t>> sent(int device)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_[device];
    }
    std::vector<std::string> events()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

    int input_count() override { return inputs_; }
    int output_count() override { return outputs_; }
    bool input_caps(int device, MidiDeviceCaps &caps) override
    {
        // Filled in even when the index is out of range, so only the return value tells. With two
        // inputs, 0 and 1 succeed while -1 and 2 fail.
        caps = {"Fake In " + std::to_string(device), 0x0100};
        return device >= 0 && device < inputs_;
    }
    bool output_caps(int device, MidiDeviceCaps &caps) override
    {
        caps = {"Fake Out " + std::to_string(device), 0x0100};
        return device >= 0 && device < outputs_;
    }

    int open_input(int device, MidiInCallbackFn callback, void *instance,
                   std::unique_ptr<MidiInPort> &port) override
    {
        if (device < 0 || device >= inputs_)
            return MIDI_BAD_DEVICE;
        {
            // All inputs share one callback slot, so the latest open wins. Nothing is delivered
            // until start() sets started_.
            std::lock_guard<std::mutex> lock(input_mutex_);
            callback_ = callback;
            instance_ = instance;
        }
        port = std::make_unique<InPort>(*this);
        return MIDI_OK;
    }

    int open_output(int device, std::unique_ptr<MidiOutPort> &port) override
    {
        if (device < 0 || device >= outputs_)
            return MIDI_BAD_DEVICE;
        port = std::make_unique<OutPort>(*this, device);
        return MIDI_OK;
    }

private:
    void note(const std::string &event)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }

    class InPort : public MidiInPort {
    public:
        explicit InPort(FakeMidiBackend &b) : b_(b) {}
        ~InPort() override
        {
            // Like the driver: closing waits for a callback in flight.
            std::lock_guard<std::mutex> lock(b_.input_mutex_);
            // Cleared under the lock, so a later fire() returns false instead of calling into an
            // owner that may be gone.
            b_.callback_ = nullptr;
            b_.started_ = false;
            b_.note("in closed");
        }
        int start() override
        {
            std::lock_guard<std::mutex> lock(b_.input_mutex_);
            b_.started_ = true;
            return MIDI_OK;
        }
        int stop() override
        {
            std::lock_guard<std::mutex> lock(b_.input_mutex_);
            b_.started_ = false;
            b_.note("in stopped");
            return MIDI_OK;
        }

    private:
        FakeMidiBackend &b_;
    };

    class OutPort : public MidiOutPort {
    public:
        OutPort(FakeMidiBackend &b, int device) : b_(b), device_(device) {}
        ~OutPort() override { b_.note("out " + std::to_string(device_) + " closed"); }

    protected:
        int send_bytes(const uint8_t *bytes, size_t length) override
        {
            std::lock_guard<std::mutex> lock(b_.mutex_);
            // Copies the bytes and adds one entry per call, which keeps message boundaries visible
            // to the test.
            b_.sent_[device_].emplace_back(bytes, bytes + length);
            return MIDI_OK;
        }

    private:
        FakeMidiBackend &b_;
        int device_;
    };

    const int inputs_;
    const int outputs_;
    std::mutex input_mutex_;
    MidiInCallbackFn callback_ = nullptr;
    void *instance_ = nullptr;
    bool started_ = false;
    std::mutex mutex_;
    std::map<int, std::vector<std::vector<uint8_t>>> sent_;
    std::vector<std::string> events_;
};
