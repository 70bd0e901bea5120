/*
 * Looks up receive pass-bands and words their keypad captions. filter_table puts one row of twelve
 * presets at each mode number, and filter_preset indexes it by mode, then filter, with a fixed
 * entry to fall back on when either index is out of range. Rows are shared: kFmAm and kDsb each
 * stand at three mode numbers, so an edit to either changes three modes. filter_caption works
 * apart from the table, on a width alone.
 */
#include "mainwindow/filter_table.h"

#include <QDebug>

namespace {

using Row = std::array<FilterEntry, kFilterPresetCount>;

// The low edge is -150 minus the width: 2700 gives -2850 to -150.
constexpr Row kLsb = {{{5000, -5150, -150}, {4400, -4550, -150}, {3800, -3950, -150}, {3300, -3450, -150},
                       {2900, -3050, -150}, {2700, -2850, -150}, {2400, -2550, -150}, {2100, -2250, -150},
                       {1800, -1950, -150}, {1600, -1750, -150}, {1400, -1550, -150}, {1200, -1350, -150}}};
// The kLsb edges mirrored about zero, so a change to one row needs its twin in the other to keep
// them matched.
constexpr Row kUsb = {{{5000, 150, 5150}, {4400, 150, 4550}, {3800, 150, 3950}, {3300, 150, 3450},
                       {2900, 150, 3050}, {2700, 150, 2850}, {2400, 150, 2550}, {2100, 150, 2250},
                       {1800, 150, 1950}, {1600, 150, 1750}, {1400, 150, 1550}, {1200, 150, 1350}}};
constexpr Row kDsb = {{{16000, -8000, 8000}, {12000, -6000, 6000}, {10000, -5000, 5000}, {8000, -4000, 4000},
                       {6600, -3300, 3300}, {5200, -2600, 2600}, {4000, -2000, 2000}, {3100, -1550, 1550},
                       {2900, -1450, 1450}, {2400, -1200, 1200}, {0, -3300, 3300}, {0, -3300, 3350}}};
// The 75 Hz preset is centred on the 600 Hz tone like the others.
constexpr Row kCwl = {{{1000, -1100, -100}, {800, -1000, -200}, {750, -975, -225}, {600, -900, -300},
                       {500, -850, -350}, {400, -800, -400}, {300, -750, -450}, {200, -700, -500},
                       {100, -650, -550}, {75, -638, -563}, {50, -625, -575}, {25, -613, -587}}};
// kCwl mirrored, so centred on +600 Hz: width 500 gives 350 to 850.
constexpr Row kCwh = {{{1000, 100, 1100}, {800, 200, 1000}, {750, 225, 975}, {600, 300, 900},
                       {500, 350, 850}, {400, 400, 800}, {300, 450, 750}, {200, 500, 700},
                       {100, 550, 650}, {75, 563, 638}, {50, 575, 625}, {25, 587, 613}}};
constexpr Row kFmAm = {{{20000, -9999, 9999}, {18000, -9000, 9000}, {16000, -8000, 8000}, {14000, -7000, 7000},
                        {12000, -6000, 6000}, {10000, -5000, 5000}, {8000, -4000, 4000}, {6000, -3000, 3000},
                        {4000, -2000, 2000}, {3100, -1550, 1550}, {2900, -1450, 1450}, {2400, -1200, 1200}}};
// Digital modes receive on the sideband they transmit on: DIGU above the
// demodulated frequency, DIGL below, each at the same distances.
constexpr Row kDigu = {{{3000, 710, 3710}, {2500, 960, 3460}, {2000, 1210, 3210}, {1500, 1460, 2960},
                        {1000, 1710, 2710}, {800, 1810, 2610}, {600, 1910, 2510}, {300, 2060, 2360},
                        {150, 2135, 2285}, {75, 2172, 2248}, {800, 1810, 2610}, {800, 1810, 2610}}};
constexpr Row kDigl = {{{3000, -3000, 0}, {2500, -2750, -250}, {2000, -2500, -500}, {1500, -2250, -750},
                        {1000, -2000, -1000}, {800, -1900, -1100}, {600, -1800, -1200}, {300, -1650, -1350},
                        {150, -1575, -1425}, {75, -1538, -1462}, {800, -1900, -1100}, {800, -1900, -1100}}};
constexpr Row kWfm = {{{260000, -130000, 130000}, {240000, -120000, 120000}, {220000, -110000, 110000},
                       {200000, -100000, 100000}, {180000, -90000, 90000}, {160000, -80000, 80000},
                       {140000, -70000, 70000}, {120000, -60000, 60000}, {100000, -50000, 50000},
                       {90000, -45000, 45000}, {80000, -40000, 40000}, {70000, -35000, 35000}}};

// Both indexes count from 0: mode 1 is kUsb and filter 5 its sixth entry, 2700 Hz wide from 150 to
// 2850.
constexpr int kFallbackMode = 1;
constexpr int kFallbackFilter = 5;

}  // namespace

// SPEC listens to both sides like DSB, and SAM like AM: an empty pass-band
// would leave those modes silent.
const std::array<Row, kFilterModes> filter_table = {
    kLsb, kUsb, kDsb, kCwl, kCwh, kFmAm, kFmAm, kDigu, kDsb, kDigl, kFmAm, kDsb, kWfm,
};

const FilterEntry &filter_preset(int mode, int filter)
{
    // Checked before indexing, because operator[] on std::array does no range check of its own.
    if (mode < 0 || mode >= kFilterModes || filter < 0 || filter >= kFilterPresetCount) {
        qDebug("filter_preset: mode %d filter %d outside the table, using USB F6", mode, filter);
        return filter_table[kFallbackMode][kFallbackFilter];
    }
    return filter_table[mode][filter];
}

QString filter_caption(int width_hz)
{
    // Float division keeps the fraction: 2700 / 1000 gives 2.7, where integers would give 2.
    const float w = static_cast<float>(width_hz);
    // Tested ahead of the Hz branch, which would print 0.0 for an entry without a caption.
    if (width_hz == 0)
        return QStringLiteral(" ");
    if (width_hz < 1000)
        return QString::asprintf("%3.1f", w);
    if (width_hz < 10000)
        return QString::asprintf("%4.1fk", w / 1000);
    // No decimals from 10 kHz up: 16000 gives 16, padded to four characters before the k.
    return QString::asprintf("%4.fk", w / 1000);
}
