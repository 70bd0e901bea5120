#include "control/digio_commands.h"

#include "control/digio.h"
#include "core/log_limit.h"

#include <QDebug>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kMaxFrequency = 99999999999.0;  // eleven digits

// Whole hertz, cut toward zero, kept inside the eleven-digit field.
long long whole_hertz(double frequency)
{
    if (!(frequency > 0.0))
        return 0;
    return frequency > kMaxFrequency ? (long long)kMaxFrequency : (long long)frequency;
}

void reply_text(char *reply, int size, const char *text)
{
    std::snprintf(reply, size_t(size), "%s", text);
}

void reply_frequency(char *reply, int size, const char *name, double frequency)
{
    std::snprintf(reply, size_t(size), "%s%011lld;", name, whole_hertz(frequency));
}

// Eleven decimal digits, most significant first; false on any other character.
bool parse_frequency(const char *field, int length, double &frequency)
{
    long long hz = 0;
    for (int i = 0; i < length; ++i) {
        if (field[i] < '0' || field[i] > '9')
            return false;
        hz = hz * 10 + (field[i] - '0');
    }
    frequency = double(hz);
    return true;
}

// --- the bare forms ---

void read_ai(DigioClass &, char *r, int n) { reply_text(r, n, "AI0;"); }
void read_bu(DigioClass &d, char *, int) { d.PostSet(DigioSet::Band, +1); }
void read_bd(DigioClass &d, char *, int) { d.PostSet(DigioSet::Band, -1); }
// What VFO A, VFO B and the mode show after a band change is the band
// memory's: those reads wait for the window to make it.
void read_fa(DigioClass &d, char *r, int n)
{
    d.AwaitBandChange();
    reply_frequency(r, n, "FA", d.VfoAFrequency());
}
void read_fb(DigioClass &d, char *r, int n)
{
    d.AwaitBandChange();
    reply_frequency(r, n, "FB", d.VfoBFrequency());
}
void read_fc(DigioClass &d, char *r, int n) { reply_frequency(r, n, "FC", d.VfoCFrequency()); }
// TS-2000's receive and transmit VFO: split is the two differing.
void read_fr(DigioClass &d, char *r, int n) { std::snprintf(r, size_t(n), "FR%01d;", d.RxVfo()); }
void read_ft(DigioClass &d, char *r, int n) { std::snprintf(r, size_t(n), "FT%01d;", d.TxVfo()); }
void read_id(DigioClass &, char *r, int n) { reply_text(r, n, "ID019;"); }
void read_md(DigioClass &d, char *r, int n)
{
    d.AwaitBandChange();
    std::snprintf(r, size_t(n), "MD%1d;", d.ModeDigit());
}
void read_none(DigioClass &, char *, int) {}
// The server runs only while the radio does.
void read_ps(DigioClass &, char *r, int n) { reply_text(r, n, "PS1;"); }
void read_rd(DigioClass &, char *r, int n) { reply_text(r, n, "RD0;"); }
void read_rm(DigioClass &, char *r, int n) { std::snprintf(r, size_t(n), "RM%04d;", 0); }
void read_ru(DigioClass &, char *r, int n) { reply_text(r, n, "RU0;"); }
void read_rt(DigioClass &, char *r, int n) { reply_text(r, n, "RT0;"); }
void read_rx(DigioClass &d, char *r, int n)
{
    d.SetTransmitting(false);
    d.PostSet(DigioSet::TxRx, 0);
    reply_text(r, n, "RX0;");
}
// Satellite mode off: clients then take VFO A, not B, for the current VFO.
void read_sa(DigioClass &, char *r, int n)
{
    std::snprintf(r, size_t(n), "SA%01d%01d%01d%01d%01d%01d%01d%08d;", 0, 0, 0, 0, 0, 0, 0, 0);
}
void read_smeter(const char *name, DigioClass &d, char *r, int n)
{
    std::snprintf(r, size_t(n), "%s%04d;", name, d.SMeter());
}
void read_sd(DigioClass &d, char *r, int n) { read_smeter("SD", d, r, n); }
void read_sm(DigioClass &d, char *r, int n) { read_smeter("SM", d, r, n); }
void read_tx(DigioClass &d, char *, int)
{
    d.SetTransmitting(true);
    d.PostSet(DigioSet::TxRx, 1);
}
// Field 10 is the VFO in use: VFO B while transmitting in split, else VFO A,
// where the program receives. Clients take the transmit VFO from it and the
// split field, the other VFO in split unless transmitting.
void read_if(DigioClass &d, char *r, int n)
{
    d.AwaitBandChange();
    const bool transmitting = d.Transmitting();
    const bool split = d.Split();
    std::snprintf(r, size_t(n),
                  "IF%011lld%04d%06d%01d%01d%01d%02d%01d%01d%01d%01d%01d%01d%02d%01d;",
                  whole_hertz(d.VfoAFrequency()), 0, 0, 0, 0, 0, 0, transmitting ? 1 : 0,
                  d.ModeDigit(), transmitting && split ? 1 : 0, 0, split ? 1 : 0,
                  0, 0, 0);
}

// --- the set forms ---

// A VFO that tunes the radio takes only what the open radio can tune; VFO C
// tunes nothing.
bool set_vfo(DigioClass &d, const char *field, int length, DigioSet vfo, bool tunes)
{
    double f;
    if (!parse_frequency(field, length, f))
        return false;
    if (tunes && !d.CanTune(f)) {
        static LogLimit refusals;  // the server thread's alone
        if (refusals.allow())
            qDebug("CAT: VFO-%c set to %lld Hz refused: the radio does not tune it", 'A' + int(vfo), (long long)f);
        return false;
    }
    if (digio_trace)
        qDebug("VFO-%c frequency set to: %lld", 'A' + int(vfo), (long long)f);
    d.PostSet(vfo, f);
    return true;
}
bool set_fa(DigioClass &d, const char *field, int length, char *, int)
{
    return set_vfo(d, field, length, DigioSet::VfoA, true);
}
bool set_fb(DigioClass &d, const char *field, int length, char *, int)
{
    return set_vfo(d, field, length, DigioSet::VfoB, true);
}
bool set_fc(DigioClass &d, const char *field, int length, char *, int)
{
    return set_vfo(d, field, length, DigioSet::VfoC, false);
}

// The mode waits as its digit: the CW side is the one of where VFO A is
// when the window applies it, after the sets before it.
bool set_md(DigioClass &d, const char *field, int, char *, int)
{
    const int digit = field[0] - '0';
    const int mode = digio_digit_mode(digit, d.VfoAFrequency());
    if (mode < 0)
        return false;
    d.SetRxMode(mode);
    if (digio_trace)
        qDebug("VfoAMode set to: %d", mode);
    d.PostSet(DigioSet::Mode, digit);
    return true;
}

// Clients switch auto-information off ("AI0;") before they close and expect
// no answer; the server never sends it, so the set only has to be accepted
// in the TS-2000's range, 0 (off) to 3.
bool set_ai(DigioClass &, const char *field, int, char *, int)
{
    return field[0] >= '0' && field[0] <= '3';
}

// The meter of receiver "0", the main one, as clients read it: the receiver's
// digit before the four of the value, on the TS-2000 scale. There is no sub
// receiver to report.
bool read_sm_main(DigioClass &d, const char *field, int, char *r, int n)
{
    if (field[0] != '0')
        return false;
    std::snprintf(r, size_t(n), "SM0%04d;", digio_ts2000_meter(d.SMeterDbm()));
    return true;
}

// A client sets the VFOs as a pair, "FR" and then "FT": only the pair says
// whether it means split, so "FR" alone changes nothing but the answer.
// "FR1;FT0;" is split as much as "FR0;FT1;" (clients swap the VFOs to reach
// the transmit VFO while keyed): the program keeps receiving on VFO A and
// transmitting on VFO B.
bool parse_vfo(const char *field, int &vfo)
{
    if (field[0] != '0' && field[0] != '1')
        return false;
    vfo = field[0] - '0';
    return true;
}

bool set_fr(DigioClass &d, const char *field, int, char *, int)
{
    int vfo;
    if (!parse_vfo(field, vfo))
        return false;
    d.SetRxVfo(vfo);
    if (digio_trace)
        qDebug("Receive VFO set to: %d", vfo);
    return true;
}

// The window switches its SPLT button. The copy changes at once, as the
// mode's does, so a read that follows reports it before the window has
// applied it.
bool set_ft(DigioClass &d, const char *field, int, char *, int)
{
    int vfo;
    if (!parse_vfo(field, vfo))
        return false;
    const bool on = vfo != d.RxVfo();
    d.SetSplit(on);
    if (digio_trace)
        qDebug("Split set to: %d", on ? 1 : 0);
    d.PostSet(DigioSet::Split, on ? 1 : 0);
    return true;
}

// "TX0;" keys as the microphone's PTT, "TX1;" for data: both transmit.
bool set_tx(DigioClass &d, const char *field, int, char *, int)
{
    if (field[0] != '0' && field[0] != '1')
        return false;
    read_tx(d, nullptr, 0);
    return true;
}

}  // namespace

// In the order the parser tries them; the first row that matches acts.
const DigioCommand digio_commands[] = {
    {"AI", read_ai, 1, set_ai},
    {"BU", read_bu, 0, nullptr},
    {"BD", read_bd, 0, nullptr},
    {"FA", read_fa, 11, set_fa},
    {"FB", read_fb, 11, set_fb},
    {"FC", read_fc, 11, set_fc},
    {"FR", read_fr, 1, set_fr},
    {"FT", read_ft, 1, set_ft},
    {"ID", read_id, 0, nullptr},
    {"IF", read_if, 0, nullptr},
    {"MD", read_md, 1, set_md},
    {"PS", read_ps, 0, nullptr},
    {"RC", read_none, 0, nullptr},
    {"RD", read_rd, 0, nullptr},
    {"RM", read_rm, 0, nullptr},
    {"RU", read_ru, 0, nullptr},
    {"RT", read_rt, 0, nullptr},
    {"RX", read_rx, 0, nullptr},
    {"SA", read_sa, 0, nullptr},
    {"SD", read_sd, 0, nullptr},
    {"SM", read_sm, 1, read_sm_main},
    {"TX", read_tx, 1, set_tx},
};
const int digio_command_count = int(std::size(digio_commands));

int digio_mode_digit(int mode)
{
    static constexpr int digits[] = {1, 2, 1, 3, 3, 4, 5, 6, 7, 9, 1, 1, 4};
    return mode >= 0 && mode < int(std::size(digits)) ? digits[mode] : 1;
}

int digio_digit_mode(int digit, double vfo_a_hz)
{
    switch (digit) {
    case 1: return 0;  // LSB
    case 2: return 1;  // USB
    case 3: return vfo_a_hz < 10000000.0 ? 4 : 3;
    case 4: return 5;  // FM
    case 5: return 6;  // AM
    case 6: return 7;  // DIGU
    case 7: return 8;  // SPEC
    case 9: return 9;  // DIGL; the TS-2000 has no mode 8
    default: return -1;
    }
}

int digio_ts2000_meter(double dbm)
{
    constexpr double kS9Dbm = -73.0;
    if (std::isnan(dbm))
        return 0;
    // 15 steps from S0 to S9 (54 dB), 15 more from S9 to S9+60 dB.
    const double steps = dbm < kS9Dbm ? (dbm - kSMeterS0Dbm) * 15.0 / (kS9Dbm - kSMeterS0Dbm)
                                      : 15.0 + (dbm - kS9Dbm) * 15.0 / 60.0;
    return int(std::lround(std::clamp(steps, 0.0, 30.0)));
}

int digio_handle_command(DigioClass &digio, const char *command, int length, char *reply)
{
    reply[0] = '\0';
    if (length >= 3 && command[length - 1] == ';') {
        const char *field = command + 2;
        const int field_length = length - 3;
        for (const DigioCommand &row : digio_commands) {
            if (std::strncmp(command, row.name, 2) != 0)
                continue;
            if (field_length == 0) {
                row.read(digio, reply, kDigioReplySize);
                return int(std::strlen(reply));
            }
            if (row.set && field_length == row.set_width &&
                row.set(digio, field, field_length, reply, kDigioReplySize))
                return int(std::strlen(reply));
            break;
        }
    }
    reply_text(reply, kDigioReplySize, "?;");
    return 2;
}

bool DigioCommandReader::feed(char c)
{
    if (complete_) {
        length_ = 0;
        complete_ = false;
    }
    if (discarding_) {
        discarding_ = c != ';';
        overlong_end_ = !discarding_;
        return false;
    }
    command_[length_++] = c;
    command_[length_] = '\0';
    if (c == ';') {
        complete_ = true;
        return true;
    }
    if (length_ == kDigioCommandSize) {
        discarding_ = true;
        overflow_ = true;
        length_ = 0;
        command_[0] = '\0';
    }
    return false;
}

void DigioCommandReader::reset()
{
    discarding_ = false;  // the silence ends the noise too, so the next command is heard
    overlong_end_ = false;
    length_ = 0;
    complete_ = false;
    command_[0] = '\0';
}
