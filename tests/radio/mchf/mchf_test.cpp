// The mcHF driver: sample conversion, tuning through a fake radio on a
// pseudo-terminal, capture from sound device 14 and its absence.
#include "core/settings.h"
#include "radio/drivers/mchf.h"
#include "radio/rigfile/omnirig.h"
#include "tests/radio/rigfile/rig_test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <portaudio.h>
#include <vector>

namespace {

// Covers the driver's pure conversions, tuning against a simulated rig that answers from a script
// of exchanges, and capture through PortAudio. For capture, an ALSA configuration goes into the
// bench's home before PortAudio starts, since the device list is built at that point. Objects are
// made in the order bench, PortAudio guard, device, and so are destroyed in reverse: the device is
// gone before PortAudio terminates, and PortAudio before the home.
struct PortAudioSession {
    PortAudioSession() { ok = Pa_Initialize() == paNoError; }
    ~PortAudioSession() { Pa_Terminate(); }
    bool ok;
};

// The name goes into the shared cat_options, so it has to be set before open_mchf_device runs the
// rig file.
void use_rig_file(const char *name)
{
    settings_copy_text(cat_options.OmniRigFilename, sizeof cat_options.OmniRigFilename, name);
}

// A value pattern that tells every frame and both channels apart.
int16_t iq_value(int frame, int channel)
{
    // Frame 0 gives -16000 and -15997, frame 3999 gives 15992 and 15995, so nothing overflows
    // int16_t. Channel 0 holds multiples of 8 and channel 1 is always 3 above one, so swapped
    // channels cannot compare equal. The pattern repeats after 4000 frames; a smaller slip shows.
    return int16_t((frame % 4000) * 8 - 16000 + channel * 3);
}

// Fifteen ALSA devices so that index 14 exists; it plays the given frames.
void write_alsa_config(const QString &home, int frames)
{
    QFile iq(home + QStringLiteral("/iq.raw"));
    ASSERT_TRUE(iq.open(QIODevice::WriteOnly));
    std::vector<int16_t> values;
    for (int k = 0; k < frames; ++k) {
        values.push_back(iq_value(k, 0));
        values.push_back(iq_value(k, 1));
    }
    iq.write(reinterpret_cast<const char *>(values.data()), qint64(values.size() * sizeof(int16_t)));
    QByteArray config = "pcm.!default { type plug; slave.pcm \"nullpaced\" }\npcm.nullpaced { type null }\n";
    // For index 14 this makes pads 1 to 13, which push mchf_iq to the index the driver opens. One
    // pad more or less would move it away from there.
    for (int i = 1; i < kMchfDeviceIndex; ++i)
        config += QStringLiteral("pcm.pad%1 { type null }\n").arg(i).toLatin1();
    // The file plugin takes captured samples from infile instead of from its null slave, so no
    // sound hardware is needed.
    config += "pcm.mchf_iq { type file; slave.pcm \"null\"; file \"/dev/null\"; infile \"" + iq.fileName().toLocal8Bit()
              + "\"; format \"raw\" }\n";
    // ALSA reads .asoundrc from the home directory. Both files are flushed when their QFile goes
    // out of scope, so they are complete once this function returns.
    QFile rc(home + QStringLiteral("/.asoundrc"));
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
    rc.write(config);
}

} // namespace

TEST(McHf, SampleConversion)
{
    // Eight interleaved values make four I/Q pairs. The scale is 1/2048: 32767 becomes
    // 15.99951171875 and -1 becomes -0.00048828125. Dividing by a power of two is exact in float,
    // so the results are compared for equality.
    const int16_t frames[] = {2048, -2048, 32767, 0, -32768, 1, 0, -1};
    sdrio_sample samples[4];
    mchf_convert_samples(frames, samples, 4);
    const sdrio_sample expected[] = {{1.0f, -1.0f}, {15.99951171875f, 0.0f}, {-16.0f, 0.00048828125f},
                                     {0.0f, -0.00048828125f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(samples[k].i, expected[k].i) << k;
        EXPECT_EQ(samples[k].q, expected[k].q) << k;
    }
}

TEST(McHf, FrequencyInTenHertzUnits)
{
    // Units are cut off, not rounded: 14200009.9 Hz is 1420000.99 units and gives 1420000, and 9.9
    // Hz gives 0.
    const std::pair<double, int> cases[] = {{14200009.9, 1420000}, {7074000.0, 707400}, {9.9, 0}, {3573019.0, 357301}};
    for (const auto &[hz, units] : cases)
        EXPECT_EQ(mchf_frequency_units(hz), units) << hz;
}

TEST(McHf, OpenRunsTheRigFileAndTuningSendsTheFrequency)
{
    RigBench bench;
    // Each pair is a command the rig expects and its reply; the last one, the frequency set, gets
    // no reply.
    bench.start_rig({{rig_bytes("FEFE58E01900FD"), rig_bytes("FEFEE058190042FD")},
                     {rig_bytes("FEFE58E003FD"), rig_bytes("FEFEE058030050211400FD")},
                     {rig_bytes("00000000E7"), rig_bytes("01")},
                     {rig_bytes("0000000003"), rig_bytes("0142000002")},
                     {rig_bytes("0142000001"), {}}});
    use_rig_file("HEX-TEST.ini");
    // What the USB listing returns depends on the computer, so it is taken first and the open must
    // report the same status.
    const int listing = mchf_list_usb_devices();
    EXPECT_LE(listing, 0);
    SdrioOpened opened = open_mchf_device(0, "");
    EXPECT_EQ(opened.status, listing);
    ASSERT_NE(opened.device, nullptr) << "the USB listing failed";
    const std::unique_ptr<SdrioDevice> radio = std::move(opened.device);

    EXPECT_EQ(radio->set_rx_frequency(0, 14200009.9), 0);
    // One string of 28 bytes checks both content and order: the rig file's own commands come
    // before the set. In the last five bytes 01420000 is the frequency in 10 Hz units, two digits
    // to a byte, followed by the command byte 01.
    const QByteArray sent = rig_bytes("FEFE58E01900FD" "FEFE58E003FD" "00000000E7" "0000000003" "0142000001");
    EXPECT_EQ(bench.rig().wait_received(int(sent.size()), 2000).toHex(), sent.toHex());
    EXPECT_TRUE(bench.logged(QStringLiteral("Setting Rx frequency to 14.2000 MHz, status=0")));

    // Once closed, tuning reaches the rig no more; what STATUS read is kept.
    EXPECT_EQ(radio->close(), 0);
    // The second reply carries the digits as bytes 00 50 21 14 00, lowest pair first; read
    // backwards they give 0014215000. The later set to 14.2 MHz does not change this text.
    EXPECT_STREQ(omnirig_value_texts[pmFreq], "0014215000");
    EXPECT_TRUE(omnirig_flag_states[pmRx]);
    EXPECT_EQ(radio->set_rx_frequency(0, 7074000.0), 0);
    // Asking for one byte more than was sent makes the call wait out its 100 ms, so a late command
    // would be seen.
    EXPECT_EQ(bench.rig().wait_received(int(sent.size()) + 1, 100).size(), sent.size());
}

// The driver counts 10 Hz units and the shipped file's set command carries
// them with a fixed last digit: the rig is told the VFO's frequency in Hz.
TEST(McHf, TuningThroughTheShippedTs2000File)
{
    RigBench bench;
    bench.start_rig({{"AI0;", {}},
                     {"ID;", "ID019;"},
                     {"IF;", "IF0000707400000000+000000000020000000;"},
                     {"FA;", "FA00007074000;"},
                     {"FB;", "FB00007074000;"},
                     {"PT;", "PT08;"},
                     {"FA00007200000;", {}}});
    use_rig_file("TS-2000.ini");
    const std::unique_ptr<SdrioDevice> radio = open_mchf_device(0, "").device;
    ASSERT_NE(radio, nullptr);
    radio->set_rx_frequency(0, 7200000.0);
    // 33 bytes are the 19 of the six opening commands plus the 14 of one set: FA, eleven digits
    // and a semicolon.
    const QByteArray sent = bench.rig().wait_received(33, 2000);
    ASSERT_EQ(sent.left(19), "AI0;ID;IF;FA;FB;PT;");
    const QByteArray set = sent.mid(19);
    // The form is checked before the digits are converted, because toLongLong gives 0 for text
    // that is no number. The driver's 720000 units must arrive as 00007200000.
    ASSERT_TRUE(set.startsWith("FA") && set.endsWith(";") && set.size() == 14) << set.constData();
    EXPECT_EQ(set.mid(2, 11).toLongLong(), 7200000) << "the rig tunes to what the set command's digits say in Hz";
    EXPECT_EQ(bench.rig().mismatches(), 0);
    radio->close();
    // These hold what the status replies said, 7074000 Hz, not the 7200000 Hz set afterwards.
    EXPECT_STREQ(omnirig_value_texts[pmFreq], "00007074000");
    EXPECT_STREQ(omnirig_value_texts[pmFreqA], "00007074000");
    EXPECT_TRUE(omnirig_flag_states[pmSSB_U]);
}

TEST(McHf, WithoutDevice14ReadsDeliverSilence)
{
    RigBench bench;  // a home without sound devices
    PortAudioSession audio;
    ASSERT_TRUE(audio.ok);
    MchfDevice radio;
    EXPECT_EQ(radio.start_rx_stream(0, kSdrioMaxSamples), 0);
    EXPECT_TRUE(bench.logged(QStringLiteral("Starting Rx stream, status=0")));
    // Filled with a value that is not silence, so a sample the read leaves untouched fails the
    // check below.
    std::vector<sdrio_sample> buffer(256, sdrio_sample{7.0f, 7.0f});
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(radio.read(0, buffer.data(), int(buffer.size())), 0);
    EXPECT_GE(timer.elapsed(), 10);  // paced, never a busy loop
    for (const sdrio_sample &s : buffer)
        ASSERT_TRUE(s.i == 0.0f && s.q == 0.0f);
    EXPECT_EQ(radio.stop_rx_stream(0), 0);
}

// No PortAudioSession is made here, so PortAudio is not initialized. The start must still return 0
// and the read must still overwrite the buffer with zeros.
TEST(McHf, WithoutPortAudioReadsDeliverSilence)
{
    RigBench bench;
    MchfDevice radio;
    EXPECT_EQ(radio.start_rx_stream(0, kSdrioMaxSamples), 0);
    sdrio_sample buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), sdrio_sample{3.0f, 3.0f});
    EXPECT_EQ(radio.read(0, buffer, 16), 0);
    EXPECT_EQ(buffer[15].i, 0.0f);
}

TEST(McHf, CapturesTwoChannelsFromDevice14InChunks)
{
    RigBench bench;
    const int frames = kMchfCaptureFrames + 3000;  // more than one capture buffer
    // The file holds 1000 frames more than are read, so the comparison never depends on what
    // happens at its end.
    write_alsa_config(bench.home.path(), frames + 1000);
    PortAudioSession audio;
    ASSERT_TRUE(audio.ok);
    const PaDeviceInfo *info = Pa_GetDeviceInfo(kMchfDeviceIndex);
    ASSERT_NE(info, nullptr);
    ASSERT_GT(info->maxInputChannels, kMchfChannels);  // the device offers more than I and Q
    MchfDevice radio;

    EXPECT_EQ(radio.start_rx_stream(0, kSdrioMaxSamples), 0);
    ASSERT_TRUE(bench.logged(QStringLiteral("mchf_audio_input_open successful")));
    // 99 lies outside the converted range of -16 to just under 16, so it cannot pass for a
    // captured sample.
    std::vector<sdrio_sample> buffer(frames, sdrio_sample{99.0f, 99.0f});
    EXPECT_EQ(radio.read(0, buffer.data(), frames), 0);
    for (int k = 0; k < frames; ++k) {
        ASSERT_EQ(buffer[k].i, iq_value(k, 0) * kMchfSampleScale) << k;
        ASSERT_EQ(buffer[k].q, iq_value(k, 1) * kMchfSampleScale) << k;
    }
    EXPECT_EQ(radio.stop_rx_stream(0), 0);
    EXPECT_TRUE(bench.logged(QStringLiteral("Rx stream stopped, status=0")));
}

TEST(McHf, SettingsOnlyLog)
{
    RigBench bench;
    MchfDevice radio;
    // The calls run in order while this array is built, so every log line is there before the loop
    // looks for it. A null text means that only the status is checked. Rates and frequencies are
    // logged in MHz, so 192000 becomes 0.1920, and gains are padded to five places, so 5.5 has a
    // leading space.
    const std::pair<int, const char *> calls[] = {
        {radio.set_rx_sample_rate(0, 192000.0), "Setting Rx sample rate: 0.1920MHz, status=0"},
        {radio.set_rx_bandwidth(0, 2700.0), "Setting Rx bandwidth: 2700.00 Hz, status=0"},
        {radio.set_rx_gain(0, 10.0), "Setting Rx Gain: 10.00dB, status=0"},
        {radio.set_rx_agc(0, 1), "Setting Rx AGC to 1, status=0"},
        {radio.set_rx_antenna(0, "ANT1"), "Setting Rx Antenna to ANT1, status=0"},
        {radio.set_tx_sample_rate(0, 48000.0), "Setting Tx sample rate: 0.0480MHz, status=0"},
        {radio.set_tx_bandwidth(0, 3000.0), "Setting Tx bandwidth: 3000.00 Hz, status=0"},
        {radio.set_tx_gain(0, 5.5), "Setting Tx Gain:  5.50dB, status=0"},
        {radio.set_tx_frequency(0, 14200000.0), "Setting Tx frequency to 14.2000 MHz, status=0"},
        {radio.set_tx_antenna(0, "ANT2"), "Setting tx Antenna to ANT2, status=0"},
        {radio.start_tx_stream(0, kSdrioMaxSamples), "Starting Tx stream, status=0"},
        {radio.gpio_config(0), nullptr},
        {radio.write(0, nullptr, 0), nullptr},
    };
    for (const auto &[status, line] : calls) {
        EXPECT_EQ(status, 0) << (line ? line : "");
        if (line) {
            EXPECT_TRUE(bench.logged(QString::fromLatin1(line))) << line;
        }
    }
}

// Channels 0 and 1 are both served by one object, and the keying calls return 0, so a caller gets
// no error from them.
TEST(McHf, EveryChannelReachesTheOneRadioAndItHasNoKeying)
{
    MchfDevice radio;
    EXPECT_TRUE(radio.serves(0));
    EXPECT_TRUE(radio.serves(1));
    EXPECT_EQ(radio.gpio_write(0, 3), 0);
    EXPECT_EQ(radio.set_channel_mode(0, 1), 0);
}
