#include "core/settings_keys.h"

#include <array>

namespace {

struct BandDefault {
    const char *name;
    double start_mhz, frequency_mhz, end_mhz;
};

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

const std::array<const char *, kNumColorTexts> kColorDefaults = {
    "#000000", "#FFFFFF", "#808080", "#A0A0A4", "#C0C0C0", "#FF0000", "#00FF00", "#0000FF", "#00FFFF",
    "#FF00FF", "#FFFF00", "#800000", "#008000", "#000080", "#008080", "#800080", "#808000"};

constexpr int kFilterPresets = 12;
// Wider than any desktop; a stored size beyond it is not a place.
constexpr int kLargestWindowSide = 32767;
constexpr int kMinBlock = 1;

class Table {
public:
    explicit Table(std::vector<SettingsKey> &rows) : rows_(rows) {}
    void group(const QString &name) { group_ = name; }

    void add(const QString &key, KeyKind kind, void *field, QVariant fallback, int size = 0)
    {
        rows_.push_back({group_, key, kind, field, std::move(fallback), size});
    }
    void range(const QString &key, KeyKind kind, void *field, QVariant fallback, double lo, double hi)
    {
        rows_.push_back({group_, key, kind, field, std::move(fallback), 0, KeyCheck::Range, lo, hi});
    }
    void mode(const QString &key, int *field, QVariant fallback)
    {
        rows_.push_back({group_, key, KeyKind::Int, field, std::move(fallback), 0, KeyCheck::Mode});
    }
    template <size_t N>
    void text(const QString &key, char (&field)[N], const char *fallback)
    {
        add(key, KeyKind::Text, field, QString::fromUtf8(fallback), static_cast<int>(N));
    }
    // A sample rate: handed to the DSP layers as an int, so a whole number of
    // hertz at least 1 and well inside an int.
    void rate(const QString &key, void *field, QVariant fallback)
    {
        range(key, KeyKind::Real, field, std::move(fallback), 1, kLargestSampleRate);
    }
    // A rate or divisor must be positive.
    void positive(const QString &key, KeyKind kind, void *field, QVariant fallback)
    {
        range(key, kind, field, std::move(fallback), kind == KeyKind::Int ? 1 : 1e-9, 1e12);
    }
    void serial(SerialPortSettings &port, const char *enabled, const char *index, const char *baud)
    {
        add("PortEnabled", KeyKind::Bool, &port.PortEnabled, enabled);
        add("Port", KeyKind::Int, &port.Port, index);
        add("BaudRate", KeyKind::Baud, &port.BaudRate, baud);
        add("DataBits", KeyKind::DataBits, &port.DataBits, "8");
        add("StopBits", KeyKind::StopBits, &port.StopBits, "1");
        add("Parity", KeyKind::Parity, &port.Parity, "None");
        add("FlowControl", KeyKind::Flow, &port.FlowControl, "None");
    }

private:
    std::vector<SettingsKey> &rows_;
    QString group_;
};

void sdr_group(Table &t, SdrSettings &s)
{
    t.group("SDR");
    t.add("SdrDevice", KeyKind::Int, &s.SdrDevice, "4");
    t.text("DeviceName", s.DeviceName, "hermes");
    t.text("DeviceArgs", s.DeviceArgs, "type=hermes");
    t.add("MasterClockRate", KeyKind::Real, &s.MasterClockRate, "30.72e6");
    t.add("InvertSpectrum", KeyKind::Bool, &s.InvertSpectrum, "false");
    t.add("SwapIQ", KeyKind::Bool, &s.SwapIQ, "true");
    t.add("UdpSourceEnabled", KeyKind::Bool, &s.UdpSourceEnabled, "false");
    t.add("UdpSourcePort", KeyKind::Int, &s.UdpSourcePort, "5002");
    t.add("UdpSinkEnabled", KeyKind::Bool, &s.UdpSinkEnabled, "false");
    t.add("UdpSinkPort", KeyKind::Int, &s.UdpSinkPort, "5002");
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
    t.add("AudioInEnabled", KeyKind::Int, &d.AudioInEnabled, "0");
    t.add("AudioOutEnabled", KeyKind::Int, &d.AudioOutEnabled, "0");
    t.add("AudioInDeviceNum", KeyKind::Int, &d.AudioInDeviceNum, "0");
    t.add("AudioOutDeviceNum", KeyKind::Int, &d.AudioOutDeviceNum, "0");
    t.positive("AudioSampleRate", KeyKind::Int, &d.AudioSampleRate, "9600");
    t.add("AudioBitsPerSample", KeyKind::Int, &d.AudioBitsPerSample, "16");
    t.range("AudioNumChannels", KeyKind::Int, &d.AudioNumChannels, "2", 1, 2);
    t.range("AudioInGain", KeyKind::RealToInt, &d.AudioInGain, "0.5", -1e9, 1e9);
    t.range("AudioOutGain", KeyKind::RealToInt, &d.AudioOutGain, "0.5", -1e9, 1e9);
    t.serial(d.Serial, "false", "0", "57600");
}

void cat_group(Table &t, CatOptions &c)
{
    t.group("CAT");
    t.text("OmniRigFilename", c.OmniRigFilename, "TS-2000.ini");
    t.add("OmniRigActive", KeyKind::Int, &c.OmniRigActive, "0");
    t.add("OmniRigDebug", KeyKind::Int, &c.OmniRigDebug, "0");
    t.serial(c.Serial, "0", "1", "9600");
}

void rx_group(Table &t, RxSettings &rx, int index)
{
    const bool first = index == 0;
    t.group(QStringLiteral("RX%1").arg(index + 1));
    t.add("RxEnabled", KeyKind::Bool, &rx.RxEnabled, first ? "true" : "false");
    t.range("RxChannel", KeyKind::Int, &rx.RxChannel, first ? "0" : "1", 0, 1);
    t.add("RxAgc", KeyKind::Bool, &rx.RxAgc, false);
    t.range("RxAgcMode", KeyKind::Int, &rx.RxAgcMode, "3", 0, 4);
    t.rate("RxSampleRate", &rx.RxSampleRate, "192000");
    t.add("RxBandwidth", KeyKind::Real, &rx.RxBandwidth, "1.5e6");
    t.add("RxLoOffset", KeyKind::Real, &rx.RxLoOffset, "5.0e3");
    t.range("RxNumSamples", KeyKind::Int, &rx.RxNumSamples, "4096", kMinBlock, kMaxBlockSamples);
    t.rate("RxAudioRate", &rx.RxAudioRate, "48000.0");
    t.rate("RxDspRate", &rx.RxDspRate, "192000.0");
    t.add("RxAverageMode", KeyKind::Int, &rx.RxAverageMode, "0");
    t.add("RxAverageNum", KeyKind::Int, &rx.RxAverageNum, "3");
    t.add("RxAverageMult", KeyKind::Int, &rx.RxAverageMult, "1");
    t.add("RxDetectorMode", KeyKind::Int, &rx.RxDetectorMode, "2");
    t.add("RxWindowType", KeyKind::Int, &rx.RxWindowType, "1");
}

void tx_group(Table &t, TxSettings &tx, int index)
{
    const bool first = index == 0;
    t.group(QStringLiteral("TX%1").arg(index + 1));
    t.add("TxEnabled", KeyKind::Bool, &tx.TxEnabled, first ? "true" : "false");
    t.range("TxChannel", KeyKind::Int, &tx.TxChannel, first ? "0" : "1", 0, 1);
    t.rate("TxSampleRate", &tx.TxSampleRate, "48000");
    t.add("TxBandwidth", KeyKind::Real, &tx.TxBandwidth, "1.5e6");
    t.range("TxNumSamples", KeyKind::Int, &tx.TxNumSamples, "4096", kMinBlock, kMaxBlockSamples);
    t.rate("TxAudioRate", &tx.TxAudioRate, first ? "48000.0" : "48000");
    t.rate("TxDspRate", &tx.TxDspRate, first ? "48000.0" : "48000");
    t.add("TxAverageMode", KeyKind::Int, &tx.TxAverageMode, "0");
    t.add("TxAverageNum", KeyKind::Int, &tx.TxAverageNum, "3");
    t.add("TxAverageMult", KeyKind::Int, &tx.TxAverageMult, "1");
    t.add("TxDetectorMode", KeyKind::Int, &tx.TxDetectorMode, "2");
    t.add("TxWindowType", KeyKind::Int, &tx.TxWindowType, "1");
}

void display_group(Table &t, SdrSettings &s)
{
    t.group("DISPLAY");
    t.positive("FPS", KeyKind::Int, &s.FPS, "20");
    t.positive("SpectrumInterval", KeyKind::Int, &s.SpectrumInterval, "50");
    t.add("WaterfallInterval", KeyKind::Int, &s.WaterfallInterval, "50");
    for (int i = 0; i < kNumColorTexts; ++i)
        t.text(QStringLiteral("Color%1").arg(i + 1), s.Color[i], kColorDefaults[i]);
}

void band_group(Table &t, BandSettings &b, int index)
{
    const BandDefault &d = kBandDefaults[index];
    const double start = d.start_mhz * 1e6, frequency = d.frequency_mhz * 1e6, end = d.end_mhz * 1e6;
    t.group(QStringLiteral("BAND%1").arg(index + 1));
    t.text("Name", b.Name, d.name);
    t.add("RxFrequency", KeyKind::Real, &b.RxFrequency, frequency);
    t.add("RxStartFrequency", KeyKind::Real, &b.RxStartFrequency, start);
    t.add("RxEndFrequency", KeyKind::Real, &b.RxEndFrequency, end);
    t.add("RxGain", KeyKind::Real, &b.RxGain, "10.0");
    t.mode("RxMode", &b.RxMode, "1");
    t.range("RxFilter", KeyKind::Int, &b.RxFilter, "1", 0, kFilterPresets - 1);
    t.add("RxAntenna", KeyKind::Int, &b.RxAntenna, "0");
    t.add("TxFrequency", KeyKind::Real, &b.TxFrequency, frequency);
    t.add("TxStartFrequency", KeyKind::Real, &b.TxStartFrequency, start);
    t.add("TxEndFrequency", KeyKind::Real, &b.TxEndFrequency, end);
    t.add("TxGain", KeyKind::Real, &b.TxGain, "0.0");
    t.mode("TxMode", &b.TxMode, "1");
    t.range("TxFilter", KeyKind::Int, &b.TxFilter, "1", 0, kFilterPresets - 1);
    t.add("TxAntenna", KeyKind::Int, &b.TxAntenna, "0");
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
    t.range("BandSelect", KeyKind::Int, &s.BandSelect, "0", 0, kNumBands - 1);
    t.mode("ModeSelect", &s.ModeSelect, "0");
    t.range("FilterSelect", KeyKind::Int, &s.FilterSelect, "5", 0, kFilterPresets - 1);
    t.add("Volume", KeyKind::Int, &s.Volume, "10");
    t.add("Squelch", KeyKind::Int, &s.Squelch, "0");
    t.add("SquelchSetting", KeyKind::Int, &s.SquelchSetting, "10");
    t.add("SpectrumSlider", KeyKind::Int, &s.SpectrumSlider, "0");
    t.add("WaterfallSlider", KeyKind::Int, &s.WaterfallSlider, "-120");
    t.positive("KeyerSpeed", KeyKind::Int, &s.KeyerSpeed, "18");
    t.add("KeyerTone", KeyKind::Real, &s.KeyerTone, "800.0");
    t.add("SplitVfo", KeyKind::Bool, &s.SplitVfo, "true");
    t.add("DecoderAgcType", KeyKind::Int, &s.DecoderAgcType, 3);
    t.add("DecoderAutospeedRange", KeyKind::Int, &s.DecoderAutospeedRange, 10);
    t.add("DecoderSpeed", KeyKind::Int, &s.DecoderSpeed, 18);
    t.add("DecoderMinSpeed", KeyKind::Int, &s.DecoderMinSpeed, 5);
    t.add("DecoderMaxSpeed", KeyKind::Int, &s.DecoderMaxSpeed, 40);
    t.add("DecoderTone", KeyKind::Real, &s.DecoderTone, 800.0);
    t.add("DecoderBandwidth", KeyKind::Real, &s.DecoderBandwidth, 1000.0);
    t.add("DecoderWindowX", KeyKind::Int, &s.DecoderWindowX, "-1");
    t.add("DecoderWindowY", KeyKind::Int, &s.DecoderWindowY, "-1");
    t.add("KeyboardWindowX", KeyKind::Int, &s.KeyboardWindowX, "-1");
    t.add("KeyboardWindowY", KeyKind::Int, &s.KeyboardWindowY, "-1");
    t.add("MainWindowX", KeyKind::Int, &s.MainWindowX, "0");
    t.add("MainWindowY", KeyKind::Int, &s.MainWindowY, "0");
    t.range("MainWindowWidth", KeyKind::Int, &s.MainWindowWidth, "0", 0, kLargestWindowSide);
    t.range("MainWindowHeight", KeyKind::Int, &s.MainWindowHeight, "0", 0, kLargestWindowSide);
    t.add("MainWindowMaximized", KeyKind::Bool, &s.MainWindowMaximized, "false");
    t.add("MonGain", KeyKind::Int, &s.MonGain, "50");
    t.add("MicGain", KeyKind::Int, &s.MicGain, "18");
    t.add("PanSlider", KeyKind::Int, &s.PanSlider, "50");
    t.add("ZoomSlider", KeyKind::Int, &s.ZoomSlider, "50");
}

}  // namespace

std::vector<SettingsKey> settings_keys(SdrSettings &s)
{
    std::vector<SettingsKey> rows;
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
