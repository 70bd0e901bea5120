/*
 * Builds a temporary HOME in which ALSA devices are backed by files, and converts between sample
 * vectors and raw bytes. The constructor sets up the two output sinks, then writes the input files
 * and the .asoundrc that refers to them. Tests fetch what was played with read() and decode it
 * with floats_of or shorts_of.
 */
#include "tests/dsp/alsa_test_home.h"

#include <QFile>
#include <cstring>

namespace {

void write_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

}  // namespace

AlsaTestHome::AlsaTestHome(const QByteArray &mic_bytes, const QByteArray &vac_in_bytes)
    : speaker_(home_.path() + "/speaker.raw"), vac_out_(home_.path() + "/vac_out.raw")
{
    const QString dir = home_.path();
    write_file(dir + "/mic.raw", mic_bytes);
    write_file(dir + "/vac_in.raw", vac_in_bytes);
    // Each %1 becomes the folder path. The default devices go through "plug", which converts
    // formats and rates; the vac pair does not.
    const QString rc = QString(R"(pcm.!default { type asym; playback.pcm "speaker"; capture.pcm "mic" }
pcm.speaker { type plug; slave.pcm "speaker_file" }
pcm.speaker_file { type file; slave.pcm "null"; file "%1/speaker.raw"; format "raw" }
pcm.mic { type plug; slave.pcm "mic_file" }
pcm.mic_file { type file; slave.pcm "null"; file "/dev/null"; infile "%1/mic.raw"; format "raw" }
pcm.vac_out { type file; slave.pcm "null"; file "%1/vac_out.raw"; format "raw" }
pcm.vac_in { type file; slave.pcm "null"; file "/dev/null"; infile "%1/vac_in.raw"; format "raw" }
)").arg(dir);
    write_file(dir + "/.asoundrc", rc.toUtf8());
}

// The two outputs come from their sinks, other names from disk. A file that can't be opened gives
// an empty array.
QByteArray AlsaTestHome::read(const char *name) const
{
    if (qstrcmp(name, "speaker.raw") == 0)
        return speaker_.bytes();
    if (qstrcmp(name, "vac_out.raw") == 0)
        return vac_out_.bytes();
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Interleaves the channels: {1, 2} and {3, 4} give 1, 3, 2, 4. The right channel must be at least
// as long as the left.
QByteArray float_stereo_bytes(const std::vector<double> &left, const std::vector<double> &right)
{
    std::vector<float> frames;
    for (size_t i = 0; i < left.size(); i++) {
        frames.push_back(float(left[i]));
        frames.push_back(float(right[i]));
    }
    return QByteArray(reinterpret_cast<const char *>(frames.data()),
                      qsizetype(frames.size() * sizeof(float)));
}

// A trailing partial sample is dropped, so 10 bytes give 2 floats.
std::vector<float> floats_of(const QByteArray &bytes)
{
    std::vector<float> v(bytes.size() / sizeof(float));
    if (!v.empty())
        std::memcpy(v.data(), bytes.data(), v.size() * sizeof(float));
    return v;
}

std::vector<short> shorts_of(const QByteArray &bytes)
{
    std::vector<short> v(bytes.size() / sizeof(short));
    if (!v.empty())
        std::memcpy(v.data(), bytes.data(), v.size() * sizeof(short));
    return v;
}
