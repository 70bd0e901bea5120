// The MIDI device layer over RtMidi on the ALSA sequencer. RtMidi reports
// faults by exceptions or through an error callback; none leaves this file.
#include "platform/midi/midi_backend.h"

#include <QDebug>
#include <atomic>
#include <rtmidi/RtMidi.h>

namespace {

// Serves as the name of the sequencer client and also of the port that each open call creates on
// it.
constexpr const char *kClientName = "Orvex";

// Handler for clients that only count or name ports. The port classes replace it in open() and
// call it from their own handlers for the log line.
void log_rtmidi_error(RtMidiError::Type, const std::string &text, void *)
{
    qDebug("MIDI: %s", text.c_str());
}

// Opening the sequencer fails where there is none (a headless machine): that
// is "no device", with a log line.
template <typename Port>
std::unique_ptr<Port> make_client()
{
    try {
        auto client = std::make_unique<Port>(RtMidi::LINUX_ALSA, kClientName);
        // From here on RtMidi hands faults to the callback instead of throwing. The constructor
        // above runs before that, so its failure arrives as an exception.
        client->setErrorCallback(log_rtmidi_error, nullptr);
        return client;
    } catch (const std::exception &e) {
        qDebug("MIDI: no sequencer, no MIDI device (%s)", e.what());
    } catch (...) {
        qDebug("MIDI: no sequencer, no MIDI device");
    }
    return nullptr;
}

// Opens a client of its own for each call, so the count is current. No sequencer and no ports both
// give 0.
template <typename Port>
int port_count()
{
    auto client = make_client<Port>();
    return client ? int(client->getPortCount()) : 0;
}

// A device number is a position in the list at the time of the call, so it may name another device
// once one is plugged in or removed. A port without a name counts as a failure, although caps has
// been written by then.
template <typename Port>
bool port_caps(int device, MidiDeviceCaps &caps)
{
    auto client = make_client<Port>();
    if (!client || device < 0 || device >= int(client->getPortCount()))
        return false;
    caps.name = client->getPortName(unsigned(device));
    caps.version = 0;  // the sequencer reports no driver version
    return !caps.name.empty();
}

// RtMidi keeps `this` as the context of both handlers, so the object has to stay at one address
// from open() until its destructor has closed the port.
class RtMidiInPort : public MidiInPort {
public:
    RtMidiInPort(std::unique_ptr<RtMidiIn> client, MidiInCallbackFn callback, void *instance)
        : client_(std::move(client)), callback_(callback), instance_(instance)
    {
    }

    int open(int device)
    {
        // Handlers and filter are in place before the port opens, since the input thread may
        // deliver as soon as it is connected.
        client_->setErrorCallback(&RtMidiInPort::on_error, this);
        client_->setCallback(&RtMidiInPort::on_message, this);
        // No buffers for system exclusive: short messages only, real-time ones too.
        client_->ignoreTypes(true, false, false);
        client_->openPort(unsigned(device), kClientName);
        // With an error callback set, a failed openPort need not throw, so the result is read from
        // the port itself.
        if (!client_->isPortOpen())
            return MIDI_ERROR;
        opened_ = true;
        // Runs on the opening thread, before open_input has handed the port to its caller, so the
        // callback can't use that port yet.
        callback_(MIDI_IN_OPEN, instance_, 0, 0);
        return MIDI_OK;
    }

    ~RtMidiInPort() override
    {
        // Cleared first, so messages that arrive while the port closes are dropped. MIDI_IN_CLOSE
        // goes out last and only if MIDI_IN_OPEN did; `instance_` must therefore outlive the port.
        started_ = false;
        // Closing joins the sequencer's input thread: no callback runs after it.
        client_->closePort();
        client_->cancelCallback();
        if (opened_)
            callback_(MIDI_IN_CLOSE, instance_, 0, 0);
    }

    int start() override
    {
        started_ = true;
        return MIDI_OK;
    }

    // Only lowers the flag and leaves the port connected. A callback already past the check in
    // on_message may still be running when this returns; destroying the port is what waits for it.
    int stop() override
    {
        started_ = false;
        return MIDI_OK;
    }

private:
    static void on_message(double stamp, std::vector<unsigned char> *message, void *self_ptr)
    {
        auto *self = static_cast<RtMidiInPort *>(self_ptr);
        if (!self->started_ || !message || message->empty() || message->size() > 3)
            return;
        // First byte lowest: note on 0x90 0x3C 0x64 becomes 0x643C90, and a lone clock byte 0xF8
        // stays 0xF8.
        uint32_t word = 0;
        for (size_t i = 0; i < message->size(); ++i)
            word |= uint32_t((*message)[i]) << (8 * i);
        // RtMidi's stamp is the time in seconds since the previous message: 0.25 is passed on as
        // 250.
        self->callback_(MIDI_IN_DATA, self->instance_, word, uint32_t(stamp * 1000.0));
    }

    static void on_error(RtMidiError::Type type, const std::string &text, void *self_ptr)
    {
        log_rtmidi_error(type, text, nullptr);
        auto *self = static_cast<RtMidiInPort *>(self_ptr);
        // Warnings end in the log. Other errors reach the callback whether or not the port was
        // started, and can do so during open(), ahead of MIDI_IN_OPEN.
        if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
            self->callback_(MIDI_IN_ERROR, self->instance_, 0, 0);
    }

    std::unique_ptr<RtMidiIn> client_;
    MidiInCallbackFn callback_;
    void *instance_;
    // Atomic because start() and stop() write it on the caller's thread while on_message reads it
    // on the input thread.
    std::atomic<bool> started_{false};
    bool opened_ = false;
};

class RtMidiOutPort : public MidiOutPort {
public:
    explicit RtMidiOutPort(std::unique_ptr<RtMidiOut> client) : client_(std::move(client)) {}
    ~RtMidiOutPort() override { client_->closePort(); }

    int open(int device)
    {
        client_->setErrorCallback(&RtMidiOutPort::on_error, this);
        client_->openPort(unsigned(device), kClientName);
        return client_->isPortOpen() ? MIDI_OK : MIDI_ERROR;
    }

protected:
    int send_bytes(const uint8_t *bytes, size_t length) override
    {
        // RtMidi reports a failed send through on_error, not by a return value. Clearing the flag
        // first makes it tell of this send alone; it is a plain bool, so one thread at a time may
        // send.
        failed_ = false;
        client_->sendMessage(bytes, length);
        return failed_ ? MIDI_ERROR : MIDI_OK;
    }

private:
    static void on_error(RtMidiError::Type type, const std::string &text, void *self_ptr)
    {
        log_rtmidi_error(type, text, nullptr);
        if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
            static_cast<RtMidiOutPort *>(self_ptr)->failed_ = true;
    }

    std::unique_ptr<RtMidiOut> client_;
    bool failed_ = false;
};

class RtMidiBackend : public MidiBackend {
public:
    int input_count() override { return port_count<RtMidiIn>(); }
    int output_count() override { return port_count<RtMidiOut>(); }
    bool input_caps(int device, MidiDeviceCaps &caps) override
    {
        return port_caps<RtMidiIn>(device, caps);
    }
    bool output_caps(int device, MidiDeviceCaps &caps) override
    {
        return port_caps<RtMidiOut>(device, caps);
    }

    int open_input(int device, MidiInCallbackFn callback, void *instance,
                   std::unique_ptr<MidiInPort> &port) override
    {
        // Capturing by reference is enough, as open_port calls the lambda before it returns.
        return open_port<RtMidiIn>(device, port, "input", [&](std::unique_ptr<RtMidiIn> client) {
            return std::make_unique<RtMidiInPort>(std::move(client), callback, instance);
        });
    }

    int open_output(int device, std::unique_ptr<MidiOutPort> &port) override
    {
        return open_port<RtMidiOut>(device, port, "output", [](std::unique_ptr<RtMidiOut> client) {
            return std::make_unique<RtMidiOutPort>(std::move(client));
        });
    }

private:
    // Opens device `device` through a fresh sequencer client wrapped by `make`.
    template <typename Client, typename Port, typename Make>
    static int open_port(int device, std::unique_ptr<Port> &port, const char *what, Make make)
    {
        auto client = make_client<Client>();
        if (!client || device < 0 || device >= int(client->getPortCount()))
            return MIDI_BAD_DEVICE;
        try {
            // Keeps the concrete type, because open() is not part of the port interface. Only an
            // opened port moves into `port`; a failed one is destroyed here, which closes its
            // client.
            auto opened = make(std::move(client));
            const int status = opened->open(device);
            if (status == MIDI_OK)
                port = std::move(opened);
            return status;
        } catch (const std::exception &e) {
            qDebug("MIDI: %s %d: %s", what, device, e.what());
            return MIDI_ERROR;
        }
    }
};

}  // namespace

MidiBackend &midi_rtmidi_backend()
{
    // Built on the first call and kept until the program ends, so the reference stays valid.
    static RtMidiBackend backend;
    return backend;
}
