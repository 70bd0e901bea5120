// The program's whole configuration: four plain global records with one
// instance each, filled from "orvex.ini" at start and written back at exit.
// Fields carry the names of their INI keys. No lock: the GUI thread writes,
// the streaming threads only read, each field whole.
#pragma once

#include <QColor>
#include <QString>

constexpr int kNumReceivers = 2;
constexpr int kNumTransmitters = 2;
constexpr int kNumBands = 24;
constexpr int kNumColors = 20;
constexpr int kNumColorTexts = 17;
constexpr int kNumCwMessages = 16;
constexpr int kMaxAntennaNames = 8;
constexpr int kNameEntrySize = 64;
// The largest block of samples any part of the program reads or writes.
constexpr int kMaxBlockSamples = 262144;
// The device types, 0 demo to 7 sdrplay.
constexpr int kNumSdrDevices = 8;
// The fastest sample rate a settings file may name, in hertz.
constexpr double kLargestSampleRate = 1e9;
// Wider than any desktop: a window's place or size beyond it, either way, is
// none.
constexpr int kLargestWindowSide = 32767;

struct RxSettings {
    bool RxEnabled;
    int RxChannel;
    bool RxAgc;
    int RxAgcMode;
    double RxSampleRate;
    double RxBandwidth;
    double RxGain;
    double RxFrequency;
    double RxLoOffset;
    int RxAntenna;
    char RxAntennaName[64];
    int RxNumSamples;
    int RxMode;
    double RxAudioRate;
    int RxAudioSamples;
    double RxDspRate;
    int RxDspSamples;
    int RxAverageMode;
    int RxAverageNum;
    int RxAverageMult;
    int RxDetectorMode;
    int RxWindowType;
};

struct TxSettings {
    bool TxEnabled;
    int TxChannel;
    int TxAlcMode;
    double TxSampleRate;
    double TxBandwidth;
    double TxGain;
    double TxFrequency;
    int TxAntenna;
    char TxAntennaName[64];
    int TxNumSamples;
    int TxMode;
    double TxAudioRate;
    int TxAudioSamples;
    double TxDspRate;
    int TxDspSamples;
    int TxAverageMode;
    int TxAverageNum;
    int TxAverageMult;
    int TxDetectorMode;
    int TxWindowType;
};

struct BandSettings {
    char Name[64];
    double RxStartFrequency;
    double RxEndFrequency;
    double RxFrequency;
    double RxGain;
    int RxMode;
    int RxFilter;
    int RxAntenna;
    double TxStartFrequency;
    double TxEndFrequency;
    double TxFrequency;
    double TxGain;
    int TxMode;
    int TxFilter;
    int TxAntenna;
};

struct SdrSettings {
    int DeviceChosen;
    int SdrDevice;
    char DeviceName[64];
    char DeviceArgs[64];
    char RxAntennaNames[64];
    char TxAntennaNames[64];
    int RxAntennaCount;
    int TxAntennaCount;
    double MasterClockRate;
    bool MidiEnabled;
    bool MidiDebug;
    bool MidiConsole;
    char MidiDevice[64];
    char MidiMapFile[64];
    bool UdpSourceEnabled;
    int UdpSourcePort;
    bool UdpSinkEnabled;
    int UdpSinkPort;
    bool BpfPresent;
    RxSettings Rx[kNumReceivers];
    TxSettings Tx[kNumTransmitters];
    int FPS;
    int SpectrumInterval;
    int WaterfallInterval;
    BandSettings Band[kNumBands];
    int BandSelect;
    int ModeSelect;
    int FilterSelect;
    int Volume;
    int MonGain;
    int MicGain;
    int Squelch;
    int SquelchSetting;
    int SpectrumSlider;
    int WaterfallSlider;
    int KeyerSpeed;
    double KeyerTone;
    bool SplitVfo;
    int DecoderAgcType;
    int DecoderAutospeedRange;
    int DecoderSpeed;
    int DecoderMinSpeed;
    int DecoderMaxSpeed;
    double DecoderTone;
    double DecoderBandwidth;
    // Where the operator left the CW Decoder and CW Keyboard windows (their
    // frames' top-left corners); -1: never placed, they open beside the console.
    int DecoderWindowX;
    int DecoderWindowY;
    int KeyboardWindowX;
    int KeyboardWindowY;
    // The console's inside (without its frame) on the desktop, as the
    // operator left it; a width of 0: never placed, it opens at its form's
    // size. Maximised, it opens maximised and goes back to that place.
    int MainWindowX;
    int MainWindowY;
    int MainWindowWidth;
    int MainWindowHeight;
    bool MainWindowMaximized;
    int PanSlider;
    int ZoomSlider;
    bool InvertSpectrum;
    bool SwapIQ;
    QColor ColorTable[kNumColors];
    char Color[kNumColorTexts][8];
};

// One serial line's options as small indexes (see the serial maps of the
// settings file for the texts each index stands for).
struct SerialPortSettings {
    bool PortEnabled;
    int Port;          // 0 is COM1; -1 opens no port
    int BaudRate;      // 0..7: 1200 2400 4800 9600 14400 19200 38400 57600
    int DataBits;      // 0 = 7, 1 = 8
    int StopBits;      // 0 = 1, 1 = 1.5, 2 = 2
    int Parity;        // 0 None, 1 Odd, 2 Even, 3 Mark, 4 Space
    int FlowControl;   // 0 None, 1 Hardware, 2 Software, 3 Custom
};

struct CatOptions {
    int OmniRigActive;
    int OmniRigDebug;
    char OmniRigFilename[32];
    SerialPortSettings Serial;
};

struct DigioOptions {
    SerialPortSettings Serial;
    int AudioInEnabled;
    int AudioOutEnabled;
    int AudioInDeviceCount;
    int AudioOutDeviceCount;
    int AudioInDeviceNum;
    int AudioOutDeviceNum;
    char AudioInDevice[128];
    char AudioOutDevice[128];
    int AudioSampleRate;
    int AudioNumChannels;
    int AudioBitsPerSample;
    int AudioInGain;
    int AudioOutGain;
};

struct CwMessage {
    char Name[8];
    char Chars[128];
};

extern SdrSettings sdr_settings;
extern CatOptions cat_options;
extern DigioOptions digio_options;
extern CwMessage cw_messages[kNumCwMessages];

// Program-wide log switches: configuration lines and per-block lines.
extern int debug_enabled;
extern int debug_trace;

// The per-user folder of the program's files, formed anew from the home
// folder on every call: home + "/AppData/Roaming/Orvex/".
QString settings_folder();

// Creates the settings folder so the first run can already write its files.
// Returns false (and logs) when the folder cannot be made.
bool settings_folder_create();

// Why no file can be kept in the settings folder ("settings cannot be kept:
// the settings folder ... cannot be made (... is a file)"), or empty when the
// folder is there and can be written. Makes the folder when it is missing.
QString settings_folder_problem();

// Resets a record to its all-zero start state (QColor entries invalid).
void settings_clear(SdrSettings &settings);

// The derived block sizes: both receivers always, transmitter 1 only when
// enabled; everything else stays 0. A size the rates would put outside
// 1..kMaxBlockSamples is given as 0.
void settings_derive_block_sizes(SdrSettings &settings);
// True when a block of num_samples at `rate`, processed at dsp_rate and
// played at audio_rate, gives DSP and audio blocks of 1..kMaxBlockSamples.
bool settings_block_rates_usable(double num_samples, double rate, double dsp_rate, double audio_rate);

// Bounded copy of a text into a fixed field of `size` bytes: at most size-1
// bytes, never splitting a UTF-8 character, always NUL-terminated.
void settings_copy_text(char *field, int size, const QByteArray &utf8);
