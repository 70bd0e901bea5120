// The display analyzer settings kept in each DSP channel record, and how the
// panadapter's geometry becomes the engine's analyzer parameters.
#pragma once

enum AnalyzerWindowType {
    ANALYZER_WINDOW_RECTANGULAR = 0,
    ANALYZER_WINDOW_HARRIS4 = 1,
    ANALYZER_WINDOW_HANN = 2,
    ANALYZER_WINDOW_FLAT_TOP = 3,
    ANALYZER_WINDOW_HAMM = 4,
    ANALYZER_WINDOW_KAISER = 5,
    ANALYZER_WINDOW_HARRIS7 = 6,
};

enum AnalyzerDetectorMode {
    ANALYZER_DETECTOR_PEAK = 0,
    ANALYZER_DETECTOR_ROSENFELL = 1,
    ANALYZER_DETECTOR_AVG = 2,
    ANALYZER_DETECTOR_SAMPLE = 3,
};

enum AnalyzerAverageMode {
    ANALYZER_AVERAGE_PEAK = 0,
    ANALYZER_AVERAGE_NONE = 1,
    ANALYZER_AVERAGE_RECURSIVE = 2,
    ANALYZER_AVERAGE_TIME = 3,
    ANALYZER_AVERAGE_LOG = 4,
};

// The averaged-frame counts the engine's analyzer accepts.
constexpr int kAnalyzerMinAverageNum = 1;
constexpr int kAnalyzerMaxAverageNum = 64;

// The combo captions, indexed by the enumerations.
extern const char *const analyzer_window_names[7];
extern const char *const analyzer_detector_names[4];
extern const char *const analyzer_average_names[5];

struct AnalyzerBlock {
    int display = 0;
    int fps = 0;
    int display_sample_rate = 0;
    int max_fft_size = 262144;
    int max_lo = 1;
    int max_stitches = 1;
    int detector_mode = ANALYZER_DETECTOR_AVG;
    int average_mode = ANALYZER_AVERAGE_TIME;
    int average_num = 2;
    int average_mult = 1;
    double keep_time = 0.1;
    int pixout = 1;
    int fft_count = 1;
    int input_type = 1;
    int fft = 0;
    int samples = 0;
    int wintype = ANALYZER_WINDOW_HARRIS4;
    double kaiser_pi = 14.0;
    int ovlp = 0;
    int clip = 0;
    double span_clip_l = 0.0;  // whole numbers on the transmit side
    double span_clip_h = 0.0;
    int pixels = 0;
    int stitches = 1;
    int calset = 0;
    double fmin = 0.0;
    double fmax = 0.0;
    int max_w = 0;
};

// Defaults for a layer: its display number, input block size and rate, fps.
AnalyzerBlock analyzer_defaults(int display, int in_size, int in_rate, int fps);

// Display geometry to analyzer parameters. The receive side truncates the
// clipped bin count and divides the overlap in integers; the transmit side
// keeps the bins real and rounds the quotient up.
void analyzer_geometry(AnalyzerBlock &block, int width_px, double pan, double zoom, int window,
                       bool transmit);

// The equivalent noise bandwidth, in bins, of the engine's window of that
// type and size: N * sum(w^2) / sum(w)^2, the number of bins a tone's power
// spreads over once each bin is scaled to read a tone at its level.
double analyzer_noise_bandwidth(int window, int fft_size, double kaiser_beta);

// Create (with its log line; returns the engine's status) and destroy.
int analyzer_create(const AnalyzerBlock &block);
void analyzer_destroy(const AnalyzerBlock &block);
// SetAnalyzer with the block's 19 values, then SetDisplaySampleRate, with
// the receive or transmit side's log lines.
void analyzer_send(AnalyzerBlock &block, bool transmit);
// Stores and sends detector, averaging mode, count and multiplier.
void analyzer_reconfig(AnalyzerBlock &block, int detector, int average, int num, int mult);
