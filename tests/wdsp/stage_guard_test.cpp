// Every adaptive or recursive stage of the engine recovers from a state gone
// non-finite: NR run away by its own values and back; every other stage, and
// the channel's inputs, fed non-finite samples; and the check of what leaves
// a channel, fed them past every stage's guard. No non-finite sample comes
// out at any time, the tone comes back within 1 dB of what it was before,
// and the fault is logged once, naming the stage.
#include "tests/support/stderr_capture.h"
#include "tests/wdsp/signal_helpers.h"
#include "tests/wdsp/support_measure.h"
#include "wdsp/rx_agc.h"
#include "wdsp/rx_lms.h"
#include "wdsp/rx_nr2.h"
#include "wdsp/rx_snb.h"
#include "wdsp/tx_chain.h"
#include "wdsp/wdsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using cdouble = std::complex<double>;

constexpr int kRate = 48000;
constexpr int kBlock = 1024;
constexpr double kToneHz = 1000.0;
constexpr int kRxChannel = 3;
constexpr int kTxChannel = 8;

// The log line of a stage's fault.
std::string fault_line(const std::string &stage) { return "DSP engine: " + stage + " went non-finite"; }

size_t non_finite_count(const std::vector<double> &x)
{
    size_t n = 0;
    for (const double v : x)
        n += std::isfinite(v) ? 0 : 1;
    return n;
}

// ---- The guard itself ----

// A bad value anywhere in a block, in its vector steps or in the tail after
// them, in single or double precision, silences the whole block.
template <typename Real> void expect_every_place_caught()
{
    wdsp::StageGuard guard("test");
    for (const Real bad : {std::numeric_limits<Real>::quiet_NaN(), std::numeric_limits<Real>::infinity(),
                           static_cast<Real>(-2.0 * wdsp::StageGuard::kRunawayLevel)}) {
        for (size_t at = 0; at < 37; ++at) {
            std::vector<Real> block(37, static_cast<Real>(0.5));
            block[at] = bad;
            EXPECT_FALSE(guard.pass(block.data(), block.size())) << bad << " at " << at;
            EXPECT_EQ(std::count(block.begin(), block.end(), Real(0)), 37) << bad << " at " << at;
        }
    }
    std::vector<Real> loud(37, static_cast<Real>(wdsp::StageGuard::kRunawayLevel));
    EXPECT_TRUE(guard.pass(loud.data(), loud.size())) << "120 dB over full scale is still a signal";
    EXPECT_FALSE(guard.pass(loud.data(), loud.size(), std::numeric_limits<double>::quiet_NaN())) << "the state";
}

TEST(StageGuard, CatchesABadValueAnywhereInTheBlockOrInTheState)
{
    StderrCapture log;
    expect_every_place_caught<float>();
    expect_every_place_caught<double>();
}

TEST(StageGuard, LogsOnceForARunOfFaultsAndAgainOnlyAfterASoundBlock)
{
    wdsp::StageGuard guard("test stage");
    std::vector<double> sound(8, 0.1), faulty(8, std::numeric_limits<double>::quiet_NaN());
    StderrCapture log;
    for (int k = 0; k < 3; ++k) {
        faulty.assign(8, std::numeric_limits<double>::quiet_NaN());
        guard.pass(faulty.data(), faulty.size());
    }
    EXPECT_EQ(log.count(fault_line("test stage")), 1);

    StderrCapture again;
    guard.pass(sound.data(), sound.size());
    faulty.assign(8, std::numeric_limits<double>::quiet_NaN());
    guard.pass(faulty.data(), faulty.size());
    EXPECT_EQ(again.count(fault_line("test stage")), 1);
}

// A stage whose block is made from its input holds no more than that input
// gave: far above a quiet input, or above full scale and its input, the block
// is a runaway, in single or double precision.
TEST(StageGuard, AStageFollowingItsInputIsHeldToWhatTheInputGave)
{
    struct Case {
        double input_peak, block_peak;
        bool sound;
    } const cases[] = {
        {0.01, 0.01, true},    // a stage passing its input
        {0.01, 0.039, true},   // a notch relearning a jumped tone: twice its input, and more
        {0.01, 0.041, false},  // far above its input (12 dB)
        {0.0, 1e-9, false},    // something out of nothing
        {0.88, 1.0, true},     // a notch learning a strong tone, just above its input
        {0.88, 1.40, true},    // 3 dB above full scale
        {0.88, 1.42, false},   // beyond
        {56.0, 78.0, true},    // with the AGC off: 3 dB above its input
        {56.0, 80.0, false},
    };
    StderrCapture log;
    for (const Case &c : cases) {
        wdsp::StageGuard guard("test");
        std::vector<float> real(37, 0.0f);
        real[20] = static_cast<float>(c.block_peak);
        std::vector<cdouble> complex(37);
        complex[30] = cdouble(0.0, -c.block_peak);
        EXPECT_EQ(guard.pass_following(real.data(), real.size(), c.input_peak), c.sound)
            << c.block_peak << " from " << c.input_peak;
        EXPECT_EQ(guard.pass_following(complex.data(), complex.size(), c.input_peak), c.sound)
            << c.block_peak << " from " << c.input_peak;
        EXPECT_EQ(real[20] == 0.0f && complex[30] == cdouble(), !c.sound) << "a runaway's block goes out silent";
    }
    std::vector<float> nan(8, std::numeric_limits<float>::quiet_NaN());
    wdsp::StageGuard guard("test");
    EXPECT_FALSE(guard.pass_following(nan.data(), nan.size(), 1.0));
}

// ---- NR run away by its own values, through the channel's calls ----

TEST(NrRunaway, DefaultsThenGainOneLeakageThousandThenDefaultsAgainGivesTheToneBack)
{
    sig::restore_rx_defaults(kRxChannel);
    sig::RxChannel rx(kRxChannel, 4096, 192000, kBlock, kRate, kRate);
    const sig::Source input = sig::sum(sig::tone(kToneHz, 0.01, 192000), sig::noise(1e-5));
    SetRXAANRVals(kRxChannel, 64, 16, 0.0016, 0.1);
    SetRXAANRRun(kRxChannel, 1);
    rx.start();
    // Each phase's last second is measured; its first ones let the filter,
    // the AGC and the ramp settle.
    const auto tone_of = [&](const sig::Audio &a) {
        return sig::db(sig::tone_amplitude(a.left, kRate, kToneHz, a.left.size() - kRate, a.left.size()));
    };

    const sig::Audio first = rx.run(input, 3.0);
    EXPECT_EQ(non_finite_count(first.left), 0u);
    const double before = tone_of(first);
    EXPECT_GT(before, -20.0) << "the AGC brings the tone near full scale";

    StderrCapture log;
    SetRXAANRVals(kRxChannel, 64, 16, 1.0, 1000.0);
    const sig::Audio runaway = rx.run(input, 2.0);
    EXPECT_EQ(non_finite_count(runaway.left) + non_finite_count(runaway.right), 0u);
    EXPECT_LT(sig::rms(runaway.left, kRate / 2, runaway.left.size()), 1e-3) << "the filter's blocks go out silent";

    SetRXAANRVals(kRxChannel, 64, 16, 0.0016, 0.1);
    SetRXAANRRun(kRxChannel, 0);
    rx.run(input, 0.5);
    SetRXAANRRun(kRxChannel, 1);
    const sig::Audio again = rx.run(input, 3.0);
    EXPECT_EQ(non_finite_count(again.left) + non_finite_count(again.right), 0u);
    EXPECT_NEAR(tone_of(again), before, 1.0);
    EXPECT_EQ(log.count(fault_line("NR")), 1) << "one line for the whole run-away";

    SetRXAANRRun(kRxChannel, 0);
}

// As the reference library does, a values call starts the filter afresh even
// with the values it had: the tone it had learnt to predict drops out of its
// output, and comes back as it learns again.
TEST(NrRunaway, EachValuesCallStartsTheFilterAfresh)
{
    sig::restore_rx_defaults(kRxChannel);
    sig::RxChannel rx(kRxChannel, kBlock, kRate, kBlock, kRate, kRate);
    const sig::Source input = sig::sum(sig::tone(kToneHz, 0.01, kRate), sig::noise(1e-6));
    SetRXAANRRun(kRxChannel, 1);
    rx.start();
    const sig::Audio learnt = rx.run(input, 2.0);
    const double before = sig::rms(learnt.left, learnt.left.size() - kBlock, learnt.left.size());
    SetRXAANRVals(kRxChannel, 64, 16, 0.0016, 0.1);
    const sig::Audio afresh = rx.run(input, kBlock / static_cast<double>(kRate));
    EXPECT_LT(sig::db(sig::rms(afresh.left, 0, afresh.left.size()) / before), -6.0);
    SetRXAANRRun(kRxChannel, 0);
}

// ---- Every other stage: a block with non-finite samples, then signal ----

// One stage as a test drives it: complex blocks at kRate in and out (real
// stages take the real part and give it back with no imaginary part).
class StageUnderTest {
public:
    virtual ~StageUnderTest() = default;
    virtual void run(std::vector<cdouble> &block) = 0;
    // Makes the block that follows carry non-finite values to the stage:
    // here the input does.
    virtual void spoil(std::vector<cdouble> &block)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
        block[100] = cdouble(nan, nan);
        block[600] = cdouble(inf, -inf);
    }
    // Takes back what spoil changed for good.
    virtual void mend() {}
};

class LmsStage : public StageUnderTest {
public:
    LmsStage(wdsp::LeakyLms::Output output, const char *name) : lms_(output, name) { lms_.configure(64, 16, 0.0016, 0.1); }
    void run(std::vector<cdouble> &block) override
    {
        for (size_t k = 0; k < block.size(); ++k)
            real_[k] = static_cast<float>(block[k].real());
        lms_.process(real_.data(), kBlock);
        for (size_t k = 0; k < block.size(); ++k)
            block[k] = real_[k];
    }

private:
    wdsp::LeakyLms lms_;
    std::vector<float> real_ = std::vector<float>(kBlock);
};

class Nr2Stage : public StageUnderTest {
public:
    Nr2Stage() : nr2_(kRate) { nr2_.set_band(150.0, 2850.0, false); }
    void run(std::vector<cdouble> &block) override { nr2_.process(block.data(), kBlock); }

private:
    wdsp::SpectralNr nr2_;
};

class AgcStage : public StageUnderTest {
public:
    void run(std::vector<cdouble> &block) override { agc_.process(block.data(), kBlock); }

private:
    wdsp::Agc agc_{kRate};
};

class SnbStage : public StageUnderTest {
public:
    void run(std::vector<cdouble> &block) override { snb_.process(block.data(), kBlock); }

private:
    wdsp::SpectralBlanker snb_{kRate};
};

// (Q, I) pairs of a block and back.
void to_qi(const std::vector<cdouble> &block, std::vector<double> &qi)
{
    for (size_t k = 0; k < block.size(); ++k) {
        qi[2 * k] = block[k].imag();
        qi[2 * k + 1] = block[k].real();
    }
}
void from_qi(const std::vector<double> &qi, std::vector<cdouble> &block)
{
    for (size_t k = 0; k < block.size(); ++k)
        block[k] = cdouble(qi[2 * k + 1], qi[2 * k]);
}

// The external blankers as the program calls them: in place on its I/Q.
class BlankerStage : public StageUnderTest {
public:
    explicit BlankerStage(bool second) : second_(second)
    {
        if (second_)
            create_nobEXT(0, 1, 0, kBlock, kRate, 1e-4, 1e-4, 1e-4, 0.05, 20.0);
        else
            create_anbEXT(0, 1, kBlock, kRate, 1e-4, 1e-4, 1e-4, 0.05, 20.0);
    }
    ~BlankerStage() override { second_ ? SetEXTNOBRun(0, 0) : SetEXTANBRun(0, 0); }
    void run(std::vector<cdouble> &block) override
    {
        to_qi(block, qi_);
        second_ ? xnobEXT(0, qi_.data(), qi_.data()) : xanbEXT(0, qi_.data(), qi_.data());
        from_qi(qi_, block);
    }

private:
    bool second_;
    std::vector<double> qi_ = std::vector<double>(2 * kBlock);
};

// The transmit chain in USB with the ALC, and the leveler when asked: the
// real part is the microphone's audio, the output the (Q, I) it makes.
class TxLevelStage : public StageUnderTest {
public:
    explicit TxLevelStage(bool leveler)
    {
        wdsp::tx_params(kTxChannel).update([](wdsp::TxSettings &s) { s = wdsp::TxSettings{}; });
        SetTXAMode(kTxChannel, 1);
        SetTXABandpassFreqs(kTxChannel, 150.0, 2850.0);
        SetTXAALCSt(kTxChannel, 1);
        SetTXALevelerSt(kTxChannel, leveler ? 1 : 0);
        chain_ = std::make_unique<wdsp::TxChain>(kRate, kBlock, kTxChannel);
    }
    ~TxLevelStage() override { wdsp::tx_params(kTxChannel).update([](wdsp::TxSettings &s) { s = wdsp::TxSettings{}; }); }
    void run(std::vector<cdouble> &block) override
    {
        for (size_t k = 0; k < block.size(); ++k)
            lr_[2 * k] = lr_[2 * k + 1] = block[k].real();
        chain_->process(lr_.data(), qi_.data(), kBlock);
        from_qi(qi_, block);
    }

private:
    std::unique_ptr<wdsp::TxChain> chain_;
    std::vector<double> lr_ = std::vector<double>(2 * kBlock), qi_ = std::vector<double>(2 * kBlock);
};

// A receive channel's input: the device's I/Q, the audio (left) out.
class RxInputStage : public StageUnderTest {
public:
    RxInputStage()
    {
        sig::restore_rx_defaults(kRxChannel);
        OpenChannel(kRxChannel, kBlock, kBlock, kRate, kRate, kRate, 0, 1, 0.0, 0.0, 0.0, 0.0, 1);
    }
    ~RxInputStage() override { CloseChannel(kRxChannel); }
    void run(std::vector<cdouble> &block) override
    {
        to_qi(block, qi_);
        int error = 0;
        fexchange0(kRxChannel, qi_.data(), lr_.data(), &error);
        for (size_t k = 0; k < block.size(); ++k)
            block[k] = lr_[2 * k];
    }

private:
    std::vector<double> qi_ = std::vector<double>(2 * kBlock), lr_ = std::vector<double>(2 * kBlock);
};

// The engine's test generator at an infinite magnitude puts non-finite
// samples past the channel's input, into the pass-band. In FM the stages
// after it have no guard of their own, and the check of what leaves the
// channel clears the chain; in AM with the squelch on they reach its level.
class RxGeneratorStage : public RxInputStage {
public:
    explicit RxGeneratorStage(int mode)
    {
        SetRXAMode(kRxChannel, mode);
        RXASetPassband(kRxChannel, -5000.0, 5000.0);
        SetRXAAMSQRun(kRxChannel, mode == wdsp::kModeAm ? 1 : 0);
    }
    ~RxGeneratorStage() override { sig::restore_rx_defaults(kRxChannel); }
    void spoil(std::vector<cdouble> &) override
    {
        SetRXAPreGenMode(kRxChannel, 0);
        SetRXAPreGenToneMag(kRxChannel, std::numeric_limits<double>::infinity());
        SetRXAPreGenRun(kRxChannel, 1);
    }
    void mend() override { SetRXAPreGenRun(kRxChannel, 0); }
};

// A carrier that deviates 2.5 kHz at kToneHz, and one 50 % amplitude
// modulated at it: their audio is a tone at kToneHz.
sig::Source fm_tone()
{
    return [](long n) {
        const double t = static_cast<double>(n) / kRate;
        return std::polar(0.1, 2500.0 / kToneHz * std::sin(2.0 * sig::kPi * kToneHz * t));
    };
}
sig::Source am_tone()
{
    return [](long n) {
        const double t = static_cast<double>(n) / kRate;
        return cdouble(0.1 * (1.0 + 0.5 * std::cos(2.0 * sig::kPi * kToneHz * t)), 0.0);
    };
}

// A transmit channel's input: the microphone's audio, the (Q, I) out.
class TxInputStage : public StageUnderTest {
public:
    TxInputStage()
    {
        wdsp::tx_params(kTxChannel).update([](wdsp::TxSettings &s) { s = wdsp::TxSettings{}; });
        SetTXAMode(kTxChannel, 1);
        SetTXABandpassFreqs(kTxChannel, 150.0, 2850.0);
        OpenChannel(kTxChannel, kBlock, kBlock, kRate, kRate, kRate, 1, 1, 0.0, 0.0, 0.0, 0.0, 1);
    }
    ~TxInputStage() override
    {
        CloseChannel(kTxChannel);
        wdsp::tx_params(kTxChannel).update([](wdsp::TxSettings &s) { s = wdsp::TxSettings{}; });
    }
    void run(std::vector<cdouble> &block) override
    {
        for (size_t k = 0; k < block.size(); ++k)
            lr_[2 * k] = lr_[2 * k + 1] = block[k].real();
        int error = 0;
        fexchange0(kTxChannel, lr_.data(), qi_.data(), &error);
        from_qi(qi_, block);
    }

private:
    std::vector<double> lr_ = std::vector<double>(2 * kBlock), qi_ = std::vector<double>(2 * kBlock);
};

// The post-generator comes after every guarded stage of the transmit chain:
// at an infinite magnitude only the check of what leaves the channel sees it.
class TxOutputStage : public TxInputStage {
public:
    void spoil(std::vector<cdouble> &) override
    {
        SetTXAPostGenMode(kTxChannel, 0);
        SetTXAPostGenToneFreq(kTxChannel, kToneHz);
        SetTXAPostGenToneMag(kTxChannel, std::numeric_limits<double>::infinity());
        SetTXAPostGenRun(kTxChannel, 1);
    }
    void mend() override { SetTXAPostGenRun(kTxChannel, 0); }
};

struct StageCase {
    const char *stage;  // as its log line names it
    std::function<std::unique_ptr<StageUnderTest>()> make;
    // The notch takes the tone out: what it passes is the noise, measured
    // as the output's level.
    bool level_not_tone = false;
    sig::Source source = {};  // none: the tone in noise
};

void PrintTo(const StageCase &c, std::ostream *os) { *os << c.stage; }

std::string case_name(const ::testing::TestParamInfo<StageCase> &info)
{
    std::string name;
    for (const char c : std::string(info.param.stage))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class StageRecovers : public ::testing::TestWithParam<StageCase> {};

TEST_P(StageRecovers, FromANonFiniteBlockSilentlyAndTheToneComesBack)
{
    const StageCase &c = GetParam();
    std::unique_ptr<StageUnderTest> stage = c.make();
    const sig::Source input = c.source ? c.source : sig::sum(sig::tone(kToneHz, 0.1, kRate), sig::noise(1e-4));
    long next = 0;
    std::vector<double> out;
    std::vector<cdouble> block(kBlock);
    const auto run = [&](double seconds, bool spoiled = false) {
        for (int b = 0; b < static_cast<int>(seconds * kRate / kBlock); ++b) {
            for (cdouble &z : block)
                z = input(next++);
            if (spoiled)
                stage->spoil(block);
            stage->run(block);
            for (const cdouble &z : block)
                out.push_back(z.real());
        }
        return out.size();
    };
    const auto measure = [&](size_t end) {
        const size_t from = end - kRate;
        return sig::db(c.level_not_tone ? sig::rms(out, from, end) : sig::tone_amplitude(out, kRate, kToneHz, from, end));
    };

    const double before = measure(run(3.0));
    StderrCapture log;
    // A few blocks: the transmit chain works on blocks longer than the caller's.
    run(4.0 * kBlock / kRate, true);
    stage->mend();
    // NR2's noise floor is a minimum over 1.5 s: it needs that long to come back.
    const double after = measure(run(4.0));
    EXPECT_EQ(log.count(fault_line(c.stage)), 1);
    EXPECT_EQ(non_finite_count(out), 0u);
    EXPECT_NEAR(after, before, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    EachStage, StageRecovers,
    ::testing::Values(
        StageCase{"ANF", [] { return std::make_unique<LmsStage>(wdsp::LeakyLms::kError, "ANF"); }, true},
        StageCase{"NR", [] { return std::make_unique<LmsStage>(wdsp::LeakyLms::kPrediction, "NR"); }},
        StageCase{"NR2", [] { return std::make_unique<Nr2Stage>(); }},
        StageCase{"AGC", [] { return std::make_unique<AgcStage>(); }},
        StageCase{"SNB", [] { return std::make_unique<SnbStage>(); }},
        StageCase{"ANB", [] { return std::make_unique<BlankerStage>(false); }},
        StageCase{"NOB", [] { return std::make_unique<BlankerStage>(true); }},
        StageCase{"leveler", [] { return std::make_unique<TxLevelStage>(true); }},
        StageCase{"ALC", [] { return std::make_unique<TxLevelStage>(false); }},
        StageCase{"receive input", [] { return std::make_unique<RxInputStage>(); }},
        StageCase{"transmit input", [] { return std::make_unique<TxInputStage>(); }},
        StageCase{"squelch", [] { return std::make_unique<RxGeneratorStage>(wdsp::kModeAm); }, false, am_tone()},
        StageCase{"receive output", [] { return std::make_unique<RxGeneratorStage>(wdsp::kModeFm); }, false, fm_tone()},
        StageCase{"transmit output", [] { return std::make_unique<TxOutputStage>(); }}),
    case_name);

}  // namespace
