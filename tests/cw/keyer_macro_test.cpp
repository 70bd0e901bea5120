// The keyboard's text path: keywords expanded from the station data within
// the 80-character limit, and the part of a text the keyer queue takes whole.
#include "cw/keyer.h"
#include "cw/keyer_macro.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Station {
    QByteArray call, grid, name, qth, rig, wx, dx, rst = "559", info, ant;
};

QByteArray expand(const QByteArray &input, const Station &s)
{
    const QByteArray fields[kKeyerFieldCount] = {s.call, s.grid, s.name, s.qth, s.rig,
                                                 s.wx,   s.dx,   s.rst,  s.info, s.ant};
    return keyer_expand(input, fields);
}

struct ExpandCase {
    const char *name;
    QByteArray input;
    Station station;
    QByteArray expected;
};

void PrintTo(const ExpandCase &c, std::ostream *os) { *os << c.name; }

class KeyerExpand : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(KeyerExpand, ReplacesKeywordsWithinTheLimit)
{
    const ExpandCase &c = GetParam();
    const QByteArray out = expand(c.input, c.station);
    EXPECT_EQ(out.toStdString(), c.expected.toStdString());
    EXPECT_LE(out.size(), kKeyerTextLimit);
}

const QByteArray kF1 = "CQ CQ CQ DE %CALL %CALL %CALL CQ CQ CQ DE %CALL %CALL %CALL";

Station with_call(const QByteArray &call)
{
    Station s;
    s.call = call;
    return s;
}

Station with_name(const QByteArray &name)
{
    Station s;
    s.name = name;
    return s;
}

Station with_dx(const QByteArray &dx)
{
    Station s;
    s.dx = dx;
    s.call = "K1ABC";
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KeyerExpand,
    ::testing::Values(
        ExpandCase{"F1_six_letter_call", kF1, with_call("DL1ABC"),
                   "CQ CQ CQ DE DL1ABC DL1ABC DL1ABC CQ CQ CQ DE DL1ABC DL1ABC DL1ABC"},
        // 83 characters needed: cut at 80, inside the last call sign.
        ExpandCase{"F1_nine_letter_call_cut_at_80", kF1, with_call("DL1ABCDEF"),
                   "CQ CQ CQ DE DL1ABCDEF DL1ABCDEF DL1ABCDEF CQ CQ CQ DE DL1ABCDEF DL1ABCDEF DL1ABC"},
        ExpandCase{"F2_empty_dx_sends_its_letters", "%DX %DX %DX DE %CALL %CALL %CALL",
                   with_call("K1ABC"), "DX DX DX DE K1ABC K1ABC K1ABC"},
        ExpandCase{"F3_rst_559", "UR RST %RST %RST %RST", Station{}, "UR RST 559 559 559"},
        ExpandCase{"value_filling_the_room_partly", QByteArray(75, 'E') + "%NAME TU",
                   with_name("ABCDEFGHIJ"), QByteArray(75, 'E') + "ABCDE"},
        ExpandCase{"percent_at_end_dropped", "TU %", Station{}, "TU "},
        ExpandCase{"double_percent_first_dropped", "%%CALL", with_call("K1ABC"), "K1ABC"},
        ExpandCase{"unknown_keyword_loses_its_percent", "%FOO %", Station{}, "FOO "},
        ExpandCase{"prefix_match_keeps_following_letters", "%RSTX", Station{}, "559X"},
        ExpandCase{"value_not_expanded_again", "%NAME", with_name("%CALL"), "%CALL"},
        ExpandCase{"value_of_79_fits", "%NAME", with_name(QByteArray(79, 'N')),
                   QByteArray(79, 'N')},
        ExpandCase{"value_of_80_left_out", "A%NAME B", with_name(QByteArray(80, 'N')), "A B"},
        // The DX field has no limit of its own.
        ExpandCase{"huge_dx_left_out", "%DX DE %CALL", with_dx(QByteArray(100000, 'D')),
                   " DE K1ABC"},
        ExpandCase{"dx_of_79_twice_stops_at_80", "%DX %DX", with_dx(QByteArray(79, 'D')),
                   QByteArray(79, 'D') + " "},
        ExpandCase{"input_read_up_to_80", QByteArray(90, 'T'), Station{}, QByteArray(80, 'T')},
        // A prosign written as dits and dahs is never cut in half.
        ExpandCase{"prosign_value_across_the_limit", QByteArray(75, 'E') + "%NAME",
                   with_name("...-.-"), QByteArray(75, 'E')},
        ExpandCase{"prosign_input_across_the_limit", QByteArray(77, 'E') + "...-.-",
                   Station{}, QByteArray(77, 'E')},
        ExpandCase{"prosign_ending_at_the_limit_kept", QByteArray(74, 'E') + "...-.-",
                   Station{}, QByteArray(74, 'E') + "...-.-"},
        ExpandCase{"letter_after_the_limit_keeps_the_prosign", QByteArray(74, 'E') + "%NAME",
                   with_name("...-.-K"), QByteArray(74, 'E') + "...-.-"}));

TEST(KeyerExpand, NeverLongerThanTheLimitWhateverTheFieldsHold)
{
    // Every keyword with values of every length around the limit.
    QByteArray input;
    for (const KeyerKeyword &row : keyer_keywords)
        input += row.keyword;
    for (int length : {0, 1, 40, 79, 80, 81, 5000}) {
        const QByteArray value(length, 'X');
        Station s{value, value, value, value, value, value, value, value, value, value};
        const QByteArray out = expand(input + input, s);
        EXPECT_LE(out.size(), kKeyerTextLimit) << length;
        if (length >= 40 && length < kKeyerTextLimit) {
            EXPECT_EQ(out.size(), kKeyerTextLimit) << length;
        }
    }
}

TEST(KeyerText, LinesBecomeLatin1Capitals)
{
    EXPECT_EQ(keyer_upper(keyer_latin1("cq de k1abc %call")), "CQ DE K1ABC %CALL");
    // Latin-1 letters stay as they are; others become one "?" each, a
    // character outside the basic plane included.
    EXPECT_EQ(keyer_latin1(QString::fromUtf8("\xc3\xa4 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x93\xbb")),
              QByteArray("\xe4 ?? ?"));
    EXPECT_EQ(keyer_upper("\xe4z{"), QByteArray("\xe4Z{"));
}

// --- what the queue takes ---

TEST(KeyerFit, CutsBetweenCharactersAndKeepsProsignsWhole)
{
    // E takes 3 codes, A 5, a space 2; "." and "-" take 2 each and no gap.
    struct Case {
        const char *text;
        int room;
        const char *expected;
    } cases[] = {
        {"EEE", 9, "EEE"},
        {"EEE", 8, "EE"},
        {"EA", 7, "E"},
        {"E E", 8, "E E"},
        {"E ...-.-", 16, "E "},       // the prosign needs 12
        {"E ...-.- K", 17, "E ...-.-"},
        {"abc E", 5, "abc E"},        // bytes without code cost nothing
        {"", 0, ""},
        {"E", 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keyer_fit_queue(c.text, c.room).toStdString(), c.expected) << c.text << " " << c.room;
}

}  // namespace
