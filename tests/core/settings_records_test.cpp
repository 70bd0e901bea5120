/*
 * Checks three settings helpers with no settings file involved: block sizes derived from sample
 * rates, text copied into fixed-size fields, and the settings folder's path. The first two run
 * from tables, where each row carries its inputs and the exact results wanted. The folder test
 * changes the process environment and puts it back.
 */
#include "core/settings.h"

#include <gtest/gtest.h>
#include <cstring>

namespace {

struct DerivedCase {
    double rx_rate, rx_dsp, rx_audio;
    int rx_samples;
    bool tx_enabled;
    double tx_rate, tx_dsp, tx_audio;
    int tx_samples;
    int want_rx_dsp, want_rx_audio, want_tx_dsp, want_tx_audio;
};

// Found by GoogleTest through the argument's namespace; without it a failing row would print as
// raw bytes.
void PrintTo(const DerivedCase &c, std::ostream *os) { *os << c.rx_rate << "/" << c.rx_samples; }

class DerivedSizes : public ::testing::TestWithParam<DerivedCase> {};

TEST_P(DerivedSizes, FollowTheRatesAndTruncate)
{
    const DerivedCase c = GetParam();
    SdrSettings s{};
    for (RxSettings &rx : s.Rx) {
        rx.RxSampleRate = c.rx_rate;
        rx.RxDspRate = c.rx_dsp;
        rx.RxAudioRate = c.rx_audio;
        rx.RxNumSamples = c.rx_samples;
    }
    for (TxSettings &tx : s.Tx) {
        tx.TxEnabled = c.tx_enabled;
        tx.TxSampleRate = c.tx_rate;
        tx.TxDspRate = c.tx_dsp;
        tx.TxAudioRate = c.tx_audio;
        tx.TxNumSamples = c.tx_samples;
    }
    settings_derive_block_sizes(s);
    for (const RxSettings &rx : s.Rx) {
        EXPECT_EQ(rx.RxDspSamples, c.want_rx_dsp);
        EXPECT_EQ(rx.RxAudioSamples, c.want_rx_audio);
    }
    EXPECT_EQ(s.Tx[0].TxDspSamples, c.want_tx_dsp);
    EXPECT_EQ(s.Tx[0].TxAudioSamples, c.want_tx_audio);
    // The second transmitter got the same rates and enable flag as the first, yet no sizes may be
    // derived for it.
    EXPECT_EQ(s.Tx[1].TxDspSamples, 0);
    EXPECT_EQ(s.Tx[1].TxAudioSamples, 0);
}

// Sizes scale by the ratio of rates: 4096 samples at 192000 give 4096 * 48000 / 192000 = 1024 at
// 48000, and 4095 from 384000 to 48000 is 511.875, so 511.
INSTANTIATE_TEST_SUITE_P(Table, DerivedSizes, ::testing::Values(
    // the defaults
    DerivedCase{192000, 192000, 48000, 4096, true, 48000, 48000, 48000, 4096, 4096, 1024, 4096, 4096},
    // transmitter disabled: its sizes stay 0
    DerivedCase{192000, 192000, 48000, 4096, false, 48000, 48000, 48000, 4096, 4096, 1024, 0, 0},
    // 384k into a 48k chain, truncated toward zero
    DerivedCase{384000, 48000, 48000, 4095, true, 96000, 48000, 48000, 4095, 511, 511, 2047, 2047},
    // a zero rate never divides: no derived size
    DerivedCase{0, 192000, 48000, 4096, true, 48000, 0, 48000, 4096, 0, 0, 0, 0}));

struct CopyCase {
    const char *text;
    int size;
    const char *want;
};

void PrintTo(const CopyCase &c, std::ostream *os) { *os << c.size << ":" << c.text; }

class CopyText : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyText, CutsAtTheFieldWithoutSplittingACharacter)
{
    const CopyCase c = GetParam();
    char field[16];
    // Filled with a non-zero byte so that the zeros checked below must come from the copy, both
    // the terminator and the padding up to the given size.
    std::memset(field, 'x', sizeof field);
    settings_copy_text(field, c.size, QByteArray(c.text));
    EXPECT_STREQ(field, c.want);
    for (int i = static_cast<int>(std::strlen(c.want)); i < c.size; ++i)
        EXPECT_EQ(field[i], '\0');
}

INSTANTIATE_TEST_SUITE_P(Table, CopyText, ::testing::Values(
    CopyCase{"hermes", 8, "hermes"},
    CopyCase{"1234567", 8, "1234567"},
    CopyCase{"12345678", 8, "1234567"},
    // "Пр" is 4 bytes; with 7 bytes of room the third letter does not fit whole
    CopyCase{"abcПрИ", 8, "abcПр"},
    CopyCase{"abПрИ", 8, "abПр"},
    CopyCase{"", 8, ""}));

TEST(SettingsFolder, FollowsTheHomeFolderUnchanged)
{
    const QByteArray old = qgetenv("HOME");
    // The Cyrillic name shows that the path survives as UTF-8. EXPECT_EQ carries on after a
    // mismatch, so HOME is put back for later tests even then.
    qputenv("HOME", QStringLiteral("/tmp/Пользователь").toUtf8());
    EXPECT_EQ(settings_folder(), QStringLiteral("/tmp/Пользователь/AppData/Roaming/Orvex/"));
    qputenv("HOME", old);
}

}  // namespace
