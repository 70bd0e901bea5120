/*
 * Builds the table that ties each settings key to a field in memory, with its default and its
 * permitted values, and judges and words values against that table. settings_keys runs one builder
 * function per group over a shared Table, which appends a row per key holding a raw pointer to the
 * field. settings_value_allowed takes such a row and a value, converts the value by the row's kind
 * and then tests it against the row's range, set or mode rule. The remaining functions find a row
 * or turn values and rules into text. Rows point into the caller's record and into globals, so
 * they are usable only while those objects stay in place.
 */
#include "core/settings_keys.h"

#include "core/serial_maps.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// One band's name and its three default frequencies. They are kept in megahertz for reading;
// band_group multiplies them by 1e6, as the fields hold hertz.
struct BandDefault {
    const char *name;
    double start_mhz, frequency_mhz, end_mhz;
};

// The position in this list decides the group: entry 0 becomes BAND1, entry 7 (the name "15")
// becomes BAND8. Inserting or reordering entries therefore moves defaults to other groups of
// existing files. The array size is kNumBands, so the two must change together: surplus entries do
// not compile, and absent ones would be zero-filled with a null name.
const std::array<BandDefault, kNumBands> kBandDefaults = {{
    {"160", 1.8, 1.9, 2.0},     {"80", 3.5, 3.8, 4.0},      {"60", 5.3, 6.0, 7.0},
    {"40", 7.0, 7.2, 7.4},      {"30", 10, 11, 13},         {"20", 14.0, 14.2, 14.5},
    {"17", 18, 19, 20},         {"15", 21.0, 21.5, 22.0},   {"12", 24, 25, 26},
    {"10", 28, 29, 30},         {"6", 50, 52, 54},          {"144", 142, 146, 150},
    {"432", 420, 432, 450},     {"900", 900, 902, 908},     {"1296", 1295, 1296, 1298},
    {"2304", 2200, 2304, 2405}, {"WWV1", 4, 5, 6},          {"WWV2", 9, 10, 11},
    {"WWV3", 14, 15, 16},       {"WWV4", 19, 20, 21},       {"SW1", 5, 7.5, 10},
    {"SW2", 10, 12.5, 15},      {"SW3", 15, 17.5, 20},      {"SW4", 20, 22.5, 25},
}};

// Entry 0 is the default of Color1, entry 16 that of Color17. The display keys are of the Text
// kind, so a color read from the file is not checked for its form by this table.
const std::array<const char *, kNumColorTexts> kColorDefaults = {
    "#000000", "#FFFFFF", "#808080", "#A0A0A4", "#C0C0C0", "#FF0000", "#00FF00", "#0000FF", "#00FFFF",
    "#FF00FF", "#FFFF00", "#800000", "#008000", "#000080", "#008080", "#800080", "#808000"};

// Filters are numbered from 0, so the keys that choose one take 0 to 11.
constexpr int kFilterPresets = 12;
// A block holds at least one sample; zero or a negative count is refused.
constexpr int kMinBlock = 1;
// The AGC box of VFO A: Off, Long, Slow, Medium, Fast.
constexpr int kLastAgcMode = 4;
// The DSP set-up dialog's boxes and the averaged-frame counts the analyser
// accepts.
constexpr int kLastWindowType = 6;
constexpr int kLastDetectorMode = 3;
constexpr int kLastAverageMode = 4;
constexpr int kMinAverageNum = 1;
constexpr int kMaxAverageNum = 64;
// Serial ports are named COM1 to COM256; -1 opens none.
constexpr int kLastSerialPort = 255;
// The largest number a 16-bit port field holds.
constexpr int kLastNetworkPort = 65535;
// The front panel's sliders of levels, gains and volumes.
constexpr int kLevelTop = 100;
constexpr int kSpectrumLevelTop = 10;
// The waterfall level runs from here up to 0, so unlike the other levels its values are negative
// or zero.
constexpr int kWaterfallLevelBottom = -150;
constexpr int kZoomTop = 80;
// The CW speed control's own top, in words per minute; a speed is 1 or more,
// as every length is worked out by dividing by it.
constexpr int kLowestWpm = 1;
constexpr int kHighestWpm = 100;
// The decoder's AGC rules 0 to 3.
constexpr int kLastDecoderAgcType = 3;
// CW tones and pass bands lie in the audio band, below half the 48 kHz audio
// rate.
constexpr double kHighestAudioTone = 24000;
// Sound devices are numbered from 0; -1 is none chosen.
constexpr int kLastSoundDevice = 1023;
// The display's timer ticks every 5 ms; no display draws faster than that,
// and a refresh slower than once a minute is none.
constexpr int kHighestFps = 200;
constexpr int kLongestDisplayIntervalMs = 60000;

// Appends rows to a vector owned by the caller. The small methods below each stand for one sort of
// key and lead to push, so a rule such as the top of a level or the limits of a speed is written
// once. A new key should use the method that fits its meaning, as plain add leaves a number
// without a range.
class Table {
public:
    explicit Table(std::vector<SettingsKey> &rows) : rows_(rows) {}
    // Applies to every row added after it, until the next call. A group builder has to call it
    // before its first key, or its keys land in the group that was filled before.
    void group(const QString &name) { group_ = name; }

    // Leaves the check at KeyCheck::None: a number must still be a finite one of its kind, but has
    // no range of its own. The size matters only for the Text kind.
    void add(const QString &key, KeyKind kind, void *field, QVariant fallback, int size = 0)
    {
        push(key, kind, field, std::move(fallback)).size = size;
    }
    // Both limits are included. They are held as doubles for the int kinds as well, which is exact
    // for every int.
    void range(const QString &key, KeyKind kind, void *field, QVariant fallback, double lo, double hi)
    {
        // The reference points into the vector and may dangle once another row is added, so the
        // row has to be completed before the next push.
        SettingsKey &row = push(key, kind, field, std::move(fallback));
        row.check = KeyCheck::Range;
        row.lo = lo;
        row.hi = hi;
    }
    void one_of(const QString &key, KeyKind kind, void *field, QVariant fallback, QStringList set)
    {
        // The set holds texts, yet for numeric kinds the check compares the numbers they convert
        // to, not their spelling.
        SettingsKey &row = push(key, kind, field, std::move(fallback));
        row.check = KeyCheck::Set;
        row.set = std::move(set);
    }
    // A level slider's value, from 0 to its top.
    void level(const QString &key, KeyKind kind, int *field, QVariant fallback, int top = kLevelTop)
    {
        range(key, kind, field, std::move(fallback), 0, top);
    }
    void mode(const QString &key, int *field, QVariant fallback)
    {
        push(key, KeyKind::Int, field, std::move(fallback)).check = KeyCheck::Mode;
    }
    // The array is taken by reference so that N is the field's real size in bytes. A plain char
    // pointer would not compile here, which keeps a wrong size from reaching the row.
    template <size_t N>
    void text(const QString &key, char (&field)[N], const char *fallback)
    {
        add(key, KeyKind::Text, field, QString::fromUtf8(fallback), static_cast<int>(N));
    }
    // A sample rate: handed to the DSP layers as an int, so a whole number of
    // hertz at least 1 and well inside an int. A rate the radio streams at
    // must also be one of the radio's own (`rates`).
    void rate(const QString &key, void *field, QVariant fallback, KeyRates rates = KeyRates::None)
    {
        // The default goes through the same row, so it should lie within these limits too; nothing
        // here tests it when the table is built.
        range(key, KeyKind::Real, field, std::move(fallback), 1, kLargestSampleRate);
        // range has just appended the row, so back() is that row. The mark only records the
        // direction; the comparison with the radio's list needs the device's rates and is not made
        // by settings_value_allowed.
        rows_.back().rates = rates;
    }
    // A bandwidth: positive, and no wider than the fastest rate.
    void bandwidth(const QString &key, void *field, QVariant fallback)
    {
        range(key, KeyKind::Real, field, std::move(fallback), 1, kLargestSampleRate);
    }
    // A switch kept as an int: 0 off, 1 on.
    void flag(const QString &key, int *field, const char *fallback)
    {
        range(key, KeyKind::Int, field, fallback, 0, 1);
    }
    // A CW speed in words per minute.
    void wpm(const QString &key, int *field, QVariant fallback)
    {
        range(key, KeyKind::Int, field, std::move(fallback), kLowestWpm, kHighestWpm);
    }
    // A CW tone or pass band in hertz.
    void tone(const QString &key, double *field, QVariant fallback)
    {
        range(key, KeyKind::Real, field, std::move(fallback), 0, kHighestAudioTone);
    }
    // A window's place on the desktop, -1 included (never placed).
    void place(const QString &key, int *field, const char *fallback)
    {
        range(key, KeyKind::Int, field, fallback, -kLargestWindowSide, kLargestWindowSide);
    }
    void sound_device(const QString &key, int *field)
    {
        range(key, KeyKind::Int, field, "0", -1, kLastSoundDevice);
    }
    void serial_option(const QString &key, KeyKind kind, int *field, const char *fallback)
    {
        one_of(key, kind, field, fallback, serial_file_texts(kind));
    }
    // These key names carry no prefix and occur in both DIGIO and CAT. Only the current group
    // tells the two ports apart, so each group can hold one serial port.
    void serial(SerialPortSettings &port, const char *enabled, const char *index, const char *baud)
    {
        add("PortEnabled", KeyKind::Bool, &port.PortEnabled, enabled);
        range("Port", KeyKind::Int, &port.Port, index, -1, kLastSerialPort);
        serial_option("BaudRate", KeyKind::Baud, &port.BaudRate, baud);
        serial_option("DataBits", KeyKind::DataBits, &port.DataBits, "8");
        serial_option("StopBits", KeyKind::StopBits, &port.StopBits, "1");
        serial_option("Parity", KeyKind::Parity, &port.Parity, "None");
        serial_option("FlowControl", KeyKind::Flow, &port.FlowControl, "None");
    }
    // The display analyser's settings of a receiver or transmitter block.
    void analyzer(const QString &prefix, int &average_mode, int &average_num, int &average_mult,
                  int &detector_mode, int &window_type)
    {
        range(prefix + "AverageMode", KeyKind::Int, &average_mode, "0", 0, kLastAverageMode);
        range(prefix + "AverageNum", KeyKind::Int, &average_num, "3", kMinAverageNum, kMaxAverageNum);
        range(prefix + "AverageMult", KeyKind::Int, &average_mult, "1", 0, kMaxAverageNum);
        range(prefix + "DetectorMode", KeyKind::Int, &detector_mode, "2", 0, kLastDetectorMode);
        range(prefix + "WindowType", KeyKind::Int, &window_type, "1", 0, kLastWindowType);
    }

private:
    // The one place where rows are made. Check, limits, size and rates keep the defaults of
    // SettingsKey until the calling method sets them through the returned reference.
    SettingsKey &push(const QString &key, KeyKind kind, void *field, QVariant fallback)
    {
        SettingsKey row;
        row.group = group_;
        row.key = key;
        row.kind = kind;
        row.field = field;
        row.fallback = std::move(fallback);
        return rows_.emplace_back(std::move(row));
    }

    std::vector<SettingsKey> &rows_;
    QString group_;
};

// Defaults are mostly given as text, the form a value read from the file has. "30.72e6" works for
// MasterClockRate because its kind is Real; an Int key would refuse an exponent or a decimal
// point.
void sdr_group(Table &t, SdrSettings &s)
{
    t.group("SDR");
    t.range("SdrDevice", KeyKind::Int, &s.SdrDevice, "4", 0, kNumSdrDevices - 1);
    t.text("DeviceName", s.DeviceName, "hermes");
    t.text("DeviceArgs", s.DeviceArgs, "type=hermes");
    t.range("MasterClockRate", KeyKind::Real, &s.MasterClockRate, "30.72e6", 1, kLargestSampleRate);
    t.add("InvertSpectrum", KeyKind::Bool, &s.InvertSpectrum, "false");
    t.add("SwapIQ", KeyKind::Bool, &s.SwapIQ, "true");
    t.add("UdpSourceEnabled", KeyKind::Bool, &s.UdpSourceEnabled, "false");
    t.range("UdpSourcePort", KeyKind::Int, &s.UdpSourcePort, "5002", 0, kLastNetworkPort);
    t.add("UdpSinkEnabled", KeyKind::Bool, &s.UdpSinkEnabled, "false");
    t.range("UdpSinkPort", KeyKind::Int, &s.UdpSinkPort, "5002", 0, kLastNetworkPort);
    t.add("BpfPresent", KeyKind::Bool, &s.BpfPresent, "true");
    t.text("RxAntennaNames", s.RxAntennaNames, "RX-1,RX-2,RX-3,RX-4");
    t.text("TxAntennaNames", s.TxAntennaNames, "TX-1,TX-2");
    t.add("MidiEnabled", KeyKind::Bool, &s.MidiEnabled, "true");
    t.text("MidiDevice", s.MidiDevice, "dj2go2");
    t.text("MidiMapFile", s.MidiMapFile, "DJ2GO2_Touch.midi.xml");
    t.add("MidiConsole", KeyKind::Bool, &s.MidiConsole, "false");
    t.add("MidiDebug", KeyKind::Bool, &s.MidiDebug, "true");
}

void digio_group(Table &t, DigioOptions &d)
{
    t.group("DIGIO");
    t.text("AudioInDevice", d.AudioInDevice, "");
    t.text("AudioOutDevice", d.AudioOutDevice, "");
    t.flag("AudioInEnabled", &d.AudioInEnabled, "0");
    t.flag("AudioOutEnabled", &d.AudioOutEnabled, "0");
    t.sound_device("AudioInDeviceNum", &d.AudioInDeviceNum);
    t.sound_device("AudioOutDeviceNum", &d.AudioOutDeviceNum);
    t.range("AudioSampleRate", KeyKind::Int, &d.AudioSampleRate, "9600", 1, kLargestSampleRate);
    t.one_of("AudioBitsPerSample", KeyKind::Int, &d.AudioBitsPerSample, "16", {"16", "24", "32"});
    t.range("AudioNumChannels", KeyKind::Int, &d.AudioNumChannels, "2", 1, 2);
    // The range is tested on the real number before it is truncated: 99.9 is taken, while 100.4 is
    // refused although truncation would make it 100.
    t.level("AudioInGain", KeyKind::RealToInt, &d.AudioInGain, "0.5");
    t.level("AudioOutGain", KeyKind::RealToInt, &d.AudioOutGain, "0.5");
    t.serial(d.Serial, "false", "0", "57600");
}

void cat_group(Table &t, CatOptions &c)
{
    t.group("CAT");
    t.text("OmniRigFilename", c.OmniRigFilename, "TS-2000.ini");
    t.flag("OmniRigActive", &c.OmniRigActive, "0");
    t.flag("OmniRigDebug", &c.OmniRigDebug, "0");
    t.serial(c.Serial, "0", "1", "9600");
}

// The index counts from 0 and the group name from 1, so index 0 fills RX1. Only that first
// receiver is enabled by default, and it alone defaults to channel 0.
void rx_group(Table &t, RxSettings &rx, int index)
{
    const bool first = index == 0;
    t.group(QStringLiteral("RX%1").arg(index + 1));
    t.add("RxEnabled", KeyKind::Bool, &rx.RxEnabled, first ? "true" : "false");
    t.range("RxChannel", KeyKind::Int, &rx.RxChannel, first ? "0" : "1", 0, 1);
    t.add("RxAgc", KeyKind::Bool, &rx.RxAgc, false);
    // The default 3 is Medium, counting the AGC names from Off as 0.
    t.range("RxAgcMode", KeyKind::Int, &rx.RxAgcMode, "3", 0, kLastAgcMode);
    // Only this rate is marked for comparison with the radio's receive rates. The audio and DSP
    // rates below it need just the general limits.
    t.rate("RxSampleRate", &rx.RxSampleRate, "192000", KeyRates::Receive);
    t.bandwidth("RxBandwidth", &rx.RxBandwidth, "1.5e6");
    // The offset may lie on either side of the tuned frequency, hence the symmetric range around
    // 0.
    t.range("RxLoOffset", KeyKind::Real, &rx.RxLoOffset, "5.0e3", -kLargestSampleRate, kLargestSampleRate);
    t.range("RxNumSamples", KeyKind::Int, &rx.RxNumSamples, "4096", kMinBlock, kMaxBlockSamples);
    t.rate("RxAudioRate", &rx.RxAudioRate, "48000.0");
    t.rate("RxDspRate", &rx.RxDspRate, "192000.0");
    t.analyzer("Rx", rx.RxAverageMode, rx.RxAverageNum, rx.RxAverageMult, rx.RxDetectorMode, rx.RxWindowType);
}

// Mirrors rx_group with the transmit direction for the radio's rates. The first transmitter writes
// some defaults as "48000.0" and the others as "48000"; read as reals both are the same number.
void tx_group(Table &t, TxSettings &tx, int index)
{
    const bool first = index == 0;
    t.group(QStringLiteral("TX%1").arg(index + 1));
    t.add("TxEnabled", KeyKind::Bool, &tx.TxEnabled, first ? "true" : "false");
    t.range("TxChannel", KeyKind::Int, &tx.TxChannel, first ? "0" : "1", 0, 1);
    t.rate("TxSampleRate", &tx.TxSampleRate, "48000", KeyRates::Transmit);
    t.bandwidth("TxBandwidth", &tx.TxBandwidth, "1.5e6");
    t.range("TxNumSamples", KeyKind::Int, &tx.TxNumSamples, "4096", kMinBlock, kMaxBlockSamples);
    t.rate("TxAudioRate", &tx.TxAudioRate, first ? "48000.0" : "48000");
    t.rate("TxDspRate", &tx.TxDspRate, first ? "48000.0" : "48000");
    t.analyzer("Tx", tx.TxAverageMode, tx.TxAverageNum, tx.TxAverageMult, tx.TxDetectorMode, tx.TxWindowType);
}

void display_group(Table &t, SdrSettings &s)
{
    t.group("DISPLAY");
    t.range("FPS", KeyKind::Int, &s.FPS, "20", 1, kHighestFps);
    t.range("SpectrumInterval", KeyKind::Int, &s.SpectrumInterval, "50", 1, kLongestDisplayIntervalMs);
    t.range("WaterfallInterval", KeyKind::Int, &s.WaterfallInterval, "50", 1, kLongestDisplayIntervalMs);
    for (int i = 0; i < kNumColorTexts; ++i)
        t.text(QStringLiteral("Color%1").arg(i + 1), s.Color[i], kColorDefaults[i]);
}

// Receive and transmit start out with the same three frequencies. For index 7 the group is BAND8
// and the defaults are 21.0, 21.5 and 22.0 MHz, thus 21000000, 21500000 and 22000000 Hz.
void band_group(Table &t, BandSettings &b, int index)
{
    const BandDefault &d = kBandDefaults[index];
    const double start = d.start_mhz * 1e6, frequency = d.frequency_mhz * 1e6, end = d.end_mhz * 1e6;
    t.group(QStringLiteral("BAND%1").arg(index + 1));
    t.text("Name", b.Name, d.name);
    // The frequencies have no range here, because whether one is usable depends on the others of
    // its band and on the radio. This table only demands finite numbers of at most kLargestReal in
    // size; the load checks them together.
    t.add("RxFrequency", KeyKind::Real, &b.RxFrequency, frequency);
    t.add("RxStartFrequency", KeyKind::Real, &b.RxStartFrequency, start);
    t.add("RxEndFrequency", KeyKind::Real, &b.RxEndFrequency, end);
    t.range("RxGain", KeyKind::Real, &b.RxGain, "10.0", 0, kLevelTop);
    t.mode("RxMode", &b.RxMode, "1");
    t.range("RxFilter", KeyKind::Int, &b.RxFilter, "1", 0, kFilterPresets - 1);
    t.range("RxAntenna", KeyKind::Int, &b.RxAntenna, "0", 0, kMaxAntennaNames - 1);
    t.add("TxFrequency", KeyKind::Real, &b.TxFrequency, frequency);
    t.add("TxStartFrequency", KeyKind::Real, &b.TxStartFrequency, start);
    t.add("TxEndFrequency", KeyKind::Real, &b.TxEndFrequency, end);
    t.range("TxGain", KeyKind::Real, &b.TxGain, "0.0", 0, kLevelTop);
    t.mode("TxMode", &b.TxMode, "1");
    t.range("TxFilter", KeyKind::Int, &b.TxFilter, "1", 0, kFilterPresets - 1);
    t.range("TxAntenna", KeyKind::Int, &b.TxAntenna, "0", 0, kMaxAntennaNames - 1);
}

void cw_group(Table &t, CwMessage &m, int index)
{
    t.group(QStringLiteral("CW_MSG%1").arg(index + 1));
    t.text("Name", m.Name, "");
    t.text("Chars", m.Chars, "");
}

void default_group(Table &t, SdrSettings &s)
{
    t.group("DEFAULT");
    // Counted from 0, while the BAND groups are named from 1, so the highest value is kNumBands -
    // 1.
    t.range("BandSelect", KeyKind::Int, &s.BandSelect, "0", 0, kNumBands - 1);
    t.mode("ModeSelect", &s.ModeSelect, "0");
    t.range("FilterSelect", KeyKind::Int, &s.FilterSelect, "5", 0, kFilterPresets - 1);
    t.level("Volume", KeyKind::Int, &s.Volume, "10");
    t.range("Squelch", KeyKind::Int, &s.Squelch, "0", 0, 1);
    t.level("SquelchSetting", KeyKind::Int, &s.SquelchSetting, "10");
    t.level("SpectrumSlider", KeyKind::Int, &s.SpectrumSlider, "0", kSpectrumLevelTop);
    t.range("WaterfallSlider", KeyKind::Int, &s.WaterfallSlider, "-120", kWaterfallLevelBottom, 0);
    t.wpm("KeyerSpeed", &s.KeyerSpeed, "18");
    t.tone("KeyerTone", &s.KeyerTone, "800.0");
    t.add("SplitVfo", KeyKind::Bool, &s.SplitVfo, "true");
    t.range("DecoderAgcType", KeyKind::Int, &s.DecoderAgcType, 3, 0, kLastDecoderAgcType);
    // This is a span of speeds and not a speed, so 0 is allowed where the wpm keys begin at 1.
    t.range("DecoderAutospeedRange", KeyKind::Int, &s.DecoderAutospeedRange, 10, 0, kHighestWpm);
    t.wpm("DecoderSpeed", &s.DecoderSpeed, 18);
    t.wpm("DecoderMinSpeed", &s.DecoderMinSpeed, 5);
    t.wpm("DecoderMaxSpeed", &s.DecoderMaxSpeed, 40);
    t.tone("DecoderTone", &s.DecoderTone, 800.0);
    t.tone("DecoderBandwidth", &s.DecoderBandwidth, 1000.0);
    t.place("DecoderWindowX", &s.DecoderWindowX, "-1");
    t.place("DecoderWindowY", &s.DecoderWindowY, "-1");
    t.place("KeyboardWindowX", &s.KeyboardWindowX, "-1");
    t.place("KeyboardWindowY", &s.KeyboardWindowY, "-1");
    t.place("MainWindowX", &s.MainWindowX, "0");
    t.place("MainWindowY", &s.MainWindowY, "0");
    t.range("MainWindowWidth", KeyKind::Int, &s.MainWindowWidth, "0", 0, kLargestWindowSide);
    t.range("MainWindowHeight", KeyKind::Int, &s.MainWindowHeight, "0", 0, kLargestWindowSide);
    t.add("MainWindowMaximized", KeyKind::Bool, &s.MainWindowMaximized, "false");
    t.level("MonGain", KeyKind::Int, &s.MonGain, "50");
    t.level("MicGain", KeyKind::Int, &s.MicGain, "18");
    t.level("PanSlider", KeyKind::Int, &s.PanSlider, "50");
    t.level("ZoomSlider", KeyKind::Int, &s.ZoomSlider, "50", kZoomTop);
}

}  // namespace

// The order of the calls is the order of the rows, and so the load order. Within each loop the
// array index is passed on to form the group name, so element i always meets group i + 1. Besides
// `s`, the rows point into digio_options, cat_options and cw_messages.
std::vector<SettingsKey> settings_keys(SdrSettings &s)
{
    std::vector<SettingsKey> rows;
    // Only spares the vector from growing step by step. A table with more or fewer keys still
    // works, as no reference to a row is kept across a push.
    rows.reserve(549);
    Table t(rows);
    sdr_group(t, s);
    digio_group(t, digio_options);
    cat_group(t, cat_options);
    for (int i = 0; i < kNumReceivers; ++i)
        rx_group(t, s.Rx[i], i);
    for (int i = 0; i < kNumTransmitters; ++i)
        tx_group(t, s.Tx[i], i);
    display_group(t, s);
    for (int i = 0; i < kNumBands; ++i)
        band_group(t, s.Band[i], i);
    for (int i = 0; i < kNumCwMessages; ++i)
        cw_group(t, cw_messages[i], i);
    default_group(t, s);
    return rows;
}

const SettingsKey *settings_key_row(const std::vector<SettingsKey> &keys, const QString &group, const QString &key)
{
    // Group and key must match exactly, case included. The search is linear and the returned
    // pointer leads into the caller's vector, so it ends with that vector or with any change that
    // moves its rows.
    const auto row = std::find_if(keys.begin(), keys.end(),
                                  [&](const SettingsKey &k) { return k.group == group && k.key == key; });
    return row == keys.end() ? nullptr : &*row;
}

QString settings_value_text(const QVariant &value)
{
    // An antenna list written without quotes, such as RX-1,RX-2, arrives as two items and is
    // joined to "RX-1,RX-2" again. Without this step toString would give an empty text for a list
    // of several items.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(',');
    return value.toString();
}

namespace {

// Reals beyond this are taken for corruption: no frequency, rate or gain of
// the program comes near it, and converting it to int would overflow.
constexpr double kLargestReal = 1e12;

// Takes a double because number_of returns one. Fractions such as 4.5 do not get this far, as the
// mode keys are of the Int kind and their text fails to convert.
bool is_mode_code(double mode) { return (mode >= 0 && mode <= 10) || mode == 12; }

// The number the load makes of the value, with the conversion of its kind;
// `ok` false when the value is no such number: text, a number cut short or
// with anything after it. The store's own conversion would make 0 of it.
// A text goes through QString's own conversions: QVariant's takes
// "3000000000" for an int and cuts it.
double number_of(const SettingsKey &k, const QVariant &value, bool *ok)
{
    const bool text = value.userType() == QMetaType::QString || value.userType() == QMetaType::QByteArray;
    const QString s = text ? value.toString() : QString();
    switch (k.kind) {
    case KeyKind::Int:
    case KeyKind::Baud:
    // Whole numbers only: "9600" converts, "9600.0" and "1e3" do not, and "3000000000" fails for
    // not fitting an int.
    case KeyKind::DataBits: return text ? s.toInt(ok) : value.toInt(ok);
    // The texts of the set pass through the same float conversion, so rounding is equal on both
    // sides and the later == is reliable.
    case KeyKind::StopBits: return text ? s.toFloat(ok) : value.toFloat(ok);
    default: return text ? s.toDouble(ok) : value.toDouble(ok);
    }
}

// What the store and the program write for a bool, in any case.
bool is_bool_text(const QVariant &value)
{
    // Defaults such as that of RxAgc are real bools and need no look at their text.
    if (value.userType() == QMetaType::Bool)
        return true;
    // Spaces around the word and its case do not matter, so " TRUE " is taken, while "yes", "on"
    // and an empty text are refused.
    const QString text = settings_value_text(value).trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("false") || text == QLatin1String("1") ||
           text == QLatin1String("0");
}

// "a, b or c"
QString listed(const QStringList &items)
{
    // No items give an empty text and a single one stands alone; without this, back() below would
    // be called on an empty list.
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + items.back();
}

}  // namespace

// Kinds that are not numbers are settled in the first switch. All others must first convert
// completely, then be finite and of sensible size, and only then meet the key's own rule.
bool settings_value_allowed(const SettingsKey &k, const QVariant &value)
{
    switch (k.kind) {
    case KeyKind::Bool: return is_bool_text(value);
    case KeyKind::Text: return true;
    case KeyKind::Parity:
    // Compared as whole texts with case, unlike the numeric sets, so a word that differs only in
    // its capitals is refused.
    case KeyKind::Flow: return k.set.contains(settings_value_text(value));
    default: break;
    }
    bool number = false;
    const double v = number_of(k, value, &number);
    // QString converts "nan" and "inf" without an error, so a successful conversion is not enough.
    // For keys without a range this line is the only bound on the value.
    if (!number || !std::isfinite(v) || std::fabs(v) > kLargestReal)
        return false;
    // Stored in an int: anything beyond one would not convert.
    if (k.kind == KeyKind::RealToInt && std::fabs(v) >= 2147483647.0)
        return false;
    switch (k.check) {
    case KeyCheck::None: return true;
    case KeyCheck::Range: return v >= k.lo && v <= k.hi;
    case KeyCheck::Mode: return is_mode_code(v);
    case KeyCheck::Set:
        // Each text of the set is converted by the key's kind and compared as a number. For
        // AudioBitsPerSample "016" gives 16 and matches the first entry, while "20" matches none.
        return std::any_of(k.set.begin(), k.set.end(),
                           [&](const QString &text) { return number_of(k, text, nullptr) == v; });
    }
    return true;
}

// Twelve significant digits keep frequencies in hertz whole: 1296000000 stays as it is, where the
// usual six digits would show 1.296e+09. From 1e12 on the exponent form appears.
QString settings_number_text(double value) { return QString::number(value, 'g', 12); }

QString settings_quoted(const QString &text, int shown)
{
    if (text.size() <= shown)
        return text;
    // A character beyond the 16-bit range takes two units. If the cut would fall between them, the
    // first half is dropped as well, so the quote does not end in a broken character. `shown` must
    // be at least 1 here, as the unit before the cut is read.
    qsizetype n = shown;
    if (text[n - 1].isHighSurrogate())
        --n;
    // The length given is that of the whole text in UTF-16 units. With `shown` at 40, a text of 41
    // units gives its first 40, the ellipsis and "(41 characters)".
    return text.left(n) + QChar(0x2026) + QStringLiteral(" (%1 characters)").arg(text.size());
}

QString settings_allowed_text(const SettingsKey &k)
{
    switch (k.check) {
    case KeyCheck::None: return QStringLiteral("a number");
    case KeyCheck::Range:
        // For the waterfall level this gives "-150 to 0".
        return QStringLiteral("%1 to %2").arg(settings_number_text(k.lo), settings_number_text(k.hi));
    case KeyCheck::Mode: return QStringLiteral("a mode from 0 to 10 or 12");
    case KeyCheck::Set: return listed(k.set);
    }
    return {};
}

QString settings_allowed_text(const std::vector<double> &values)
{
    QStringList texts;
    for (double v : values)
        texts << settings_number_text(v);
    return listed(texts);
}
