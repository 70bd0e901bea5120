// Sound devices for tests on machines without a sound card: an ALSA
// configuration in a fresh HOME whose devices are files. The default
// device plays into "speaker.raw" and records from "mic.raw"; "vac_out"
// and "vac_in" are the virtual-cable pair on "vac_out.raw" and "vac_in.raw".
// None of them is paced, so tests count data, not time. The two outputs are
// pipes that keep only what sounds (tests/dsp/sounding_sink.h): read them
// with read(), which gives what was played without the silence.
#pragma once

#include "tests/dsp/sounding_sink.h"
#include "tests/support/test_home.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <vector>

class AlsaTestHome {
public:
    // Writes .asoundrc and the input files (they must exist before
    // PortAudio starts, or the capture devices show no channels).
    AlsaTestHome(const QByteArray &mic_bytes = {}, const QByteArray &vac_in_bytes = {});

    QString path() const { return home_.path(); }
    QString settingsFolder() const { return home_.settingsFolder(); }
    QString file(const char *name) const { return home_.path() + "/" + name; }
    QByteArray read(const char *name) const;

private:
    ScopedHome home_;
    mutable SoundingSink speaker_;
    mutable SoundingSink vac_out_;
};

// An empty HOME: PortAudio finds no device at all.
class NoSoundHome {
public:
    QString settingsFolder() const { return home_.settingsFolder(); }

private:
    ScopedHome home_;
};

// Waits (bounded) until an output's callback has taken every queued buffer:
// the devices are not paced, so this takes microseconds, not real time.
template <typename Output>
void wait_until_taken(Output *output)
{
    for (int i = 0; i < 2000 && output && output->fifo_count() > 0; i++)
        QThread::msleep(1);
}

// Raw sample files and their contents.
QByteArray float_stereo_bytes(const std::vector<double> &left, const std::vector<double> &right);
std::vector<float> floats_of(const QByteArray &bytes);
std::vector<short> shorts_of(const QByteArray &bytes);
