/*
 * Checks API5500<double> bands against reference arithmetic. The reference results are measured
 * impulse-response magnitudes set against the state-variable outputs, a hand-run state-variable
 * recurrence, exact ramp landing counts, seeded jitter draws, timer periods across threads, and a
 * processSample loop that the block paths must match bit for bit. makeBand prepares first, then
 * sets the mode, jitter depth 0 and raw gain, and then frequency, Q, gain and mix, so responses
 * depend on the settings alone; jitter tests raise the depth or turn smoothing back on afterwards.
 * New jitter targets come from timerCallback with timerId and from period changes, and the tests
 * call beginBlock before reading getJitteredGain or running processSample. Every compared pair of
 * bands gets snapToZero after channel-by-channel blocks alike.
 */
#include "dsp/API5500.h"
#include "FilterTestHelpers.h"
#include "support/ReferenceForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>

using namespace FilterTestHelpers;

namespace
{
using Band = API5500<double>;

// One parameterised response case: mode takes Band's mode constants, gain is the linear factor G
// on the filter output, and mixDb sets the dry term, which expectedResponse drops to 0 at -100 dB
// or below.
struct BandCase
{
    int mode;
    double sampleRate, frequency, Q, gain, mixDb;
};

// Lets gtest print a failing case by its settings.
std::ostream& operator<< (std::ostream& os, const BandCase& c)
{
    return os << "mode " << c.mode << " at " << c.frequency << " Hz, Q " << c.Q << ", gain " << c.gain
              << ", mix " << c.mixDb << " dB, " << c.sampleRate << " Hz";
}

// The state-variable filter's analog outputs, pre-warped to the cut-off, and
// the band's output modes built from them.
Complex expectedResponse (const BandCase& c, double f)
{
    const auto s = warpedS (f, c.frequency, c.sampleRate);
    const auto lp = lowPass2 (s, c.Q), bp = bandPass2 (s, c.Q), hp = highPass2 (s, c.Q);
    // Dry term as a linear factor: 0 dB gives 1, -5.65 dB about 0.522, and anything at or below
    // -100 dB gives 0, as the band's own mix gain does.
    const auto dry = c.mixDb > -100.0 ? std::pow (10.0, c.mixDb / 20.0) : 0.0;
    const auto G = c.gain;

    // Pass modes scale the plain output by G with no dry term; shelves add the dry term to G times
    // lp or hp over Q; the default branch is the bell, whose band-pass term is divided by Q when G
    // is 0 or above and by 3Q for a cut. With G = -1, Q = 1 and dry 1 the centre gives 1 - 1/3 =
    // 2/3, as CutDividesByThreeQ checks.
    switch (c.mode)
    {
        case Band::lowPassMode:   return G * lp;
        case Band::highPassMode:  return G * hp;
        case Band::lowShelfMode:  return dry + G * lp / c.Q;
        case Band::highShelfMode: return dry + G * hp / c.Q;
        case Band::bandPassMode:  return G * bp;
        default:                  return dry + G * bp / (G >= 0.0 ? c.Q : 3.0 * c.Q);
    }
}

// A band with the jitter out of the way: depth 0 and the raw (unsmoothed) gain.
std::unique_ptr<Band> makeBand (const BandCase& c, int numChannels = 2)
{
    auto band = std::make_unique<Band> ("Test");
    band->prepare ({ c.sampleRate, 512, (juce::uint32) numChannels });
    band->setType (c.mode);
    // Depth 0 leaves no room for a draw to raise the gain, and the raw gain removes the ramp, so
    // later timer draws cannot move the response.
    band->setRandDepth (0.0);
    band->setSmoothRandom (false);
    band->setFreq (c.frequency);
    band->setQ (c.Q);
    band->setGain (c.gain);
    band->setdBandMixGain (c.mixDb);
    return band;
}

// Impulse response of one channel, 65536 samples by default, with snapToZero after every block as
// the other channel-by-channel runs do.
std::vector<double> impulseResponseOf (Band& band, int length = 1 << 16, int channel = 0)
{
    return impulseResponse ([&] (juce::AudioBuffer<double>& b)
                            {
                                band.processChannelByChannel (juce::dsp::AudioBlock<double> (b));
                                band.snapToZero();
                            },
                            length, 2, 512, channel);
}

// Calls of processSample until the smoothed gain lands on its target.
int callsToLand (double sampleRate)
{
    // Steps per call are fs * 1e-5 truncated, at least 1, and the count is a ceiling division:
    // 44100 and 96000 Hz give one step per call, so jitterRampSteps calls; 352800 Hz gives 3.528,
    // truncated to 3, so jitterRampSteps / 3 rounded up.
    const auto stepsPerCall = (int) std::max (1.0, sampleRate * 1.0e-5);
    return (Band::jitterRampSteps + stepsPerCall - 1) / stepsPerCall;
}

class FilterAPI5500Response : public ::testing::TestWithParam<BandCase> {};
} // namespace

// Each channel is measured on its own and compared at 0.3, 1 and 3 times the cut-off, within 1e-4
// dB.
TEST_P (FilterAPI5500Response, MatchesTheBilinearStateVariableResponse)
{
    const auto c = GetParam();
    auto band = makeBand (c);

    for (int channel : { 0, 1 })
    {
        const auto h = impulseResponseOf (*band, 1 << 16, channel);
        // Clears what the first measurement left in the filter, so the second channel starts from
        // rest.
        band->reset();

        for (auto ratio : { 0.3, 1.0, 3.0 })
        {
            // Keeps the probe below Nyquist: the 15100.415 Hz low-pass at 44100 Hz would probe
            // 45301 Hz at ratio 3, capped to 19845 Hz.
            const auto f = std::min (ratio * c.frequency, 0.45 * c.sampleRate);
            EXPECT_NEAR (toDb (magnitudeAt (h, f, c.sampleRate)), toDb (std::abs (expectedResponse (c, f))), 1.0e-4)
                << "channel " << channel << " at " << f << " Hz";
        }
    }
}

// Cases cover all six modes, rates from 44100 to 192000 Hz, negative gains on both shelves and on
// a bell (the bell one taking the 3Q branch), and a non-zero mix on the high shelf.
INSTANTIATE_TEST_SUITE_P (
    FilterModes, FilterAPI5500Response,
    ::testing::Values (BandCase { Band::lowPassMode, 44100.0, 15100.415, 0.51, 1.0, 0.0 },
                       BandCase { Band::highPassMode, 48000.0, 70.0, 0.82, 1.0, 0.0 },
                       BandCase { Band::lowShelfMode, 88200.0, 3206.81, 0.159, 0.042, 0.0 },
                       BandCase { Band::lowShelfMode, 96000.0, 8370.349, 0.0652, -0.0332, 0.0 },
                       BandCase { Band::highShelfMode, 88200.0, 410.01, 0.2215, -0.136, -5.65 },
                       BandCase { Band::bandPassMode, 44100.0, 1000.0, 2.0, 1.5, 0.0 },
                       BandCase { Band::bellMode, 88200.0, 240.0, 0.71, 1.8, 0.0 },
                       BandCase { Band::bellMode, 96000.0, 5000.0, 0.55, -0.9, 0.0 },
                       BandCase { Band::bellMode, 192000.0, 12500.0, 1.24, 2.5, 0.0 }));

// Two bands with equal settings must give the same output whether the signal arrives in whole
// blocks or in other slicings.
TEST (FilterAPI5500, GivesTheSameOutputForAnySlicing)
{
    const BandCase c { Band::bellMode, 44100.0, 700.0, 0.8, 1.4, 0.0 };
    auto whole = makeBand (c);
    auto sliced = makeBand (c);

    EXPECT_TRUE (sameOutputForAnySlicing (
        [&] (juce::AudioBuffer<double>& b) { whole->processChannelByChannel (juce::dsp::AudioBlock<double> (b)); },
        [&] (juce::AudioBuffer<double>& b) { sliced->processChannelByChannel (juce::dsp::AudioBlock<double> (b)); },
        2));
}

TEST (FilterAPI5500, CutDividesByThreeQ)
{
    // Bell with gain -1, dry term 1 and Q 1: 1 - 1/3 at the centre, not 0.
    auto band = makeBand ({ Band::bellMode, 48000.0, 1000.0, 1.0, -1.0, 0.0 });
    const auto h = impulseResponseOf (*band);

    // The linear magnitude must be 2/3, not the 1 - 1/1 = 0 that a cut divided by Q alone would
    // give.
    EXPECT_NEAR (magnitudeAt (h, 1000.0, 48000.0), 2.0 / 3.0, 1.0e-6);
}

TEST (FilterAPI5500, MixGainOfMinus100dBRemovesTheDryTerm)
{
    // -100 dB sits at the cap, so the dry term is 0 and the output is G times the band-pass over
    // Q.
    auto band = makeBand ({ Band::bellMode, 48000.0, 1000.0, 2.0, 1.0, -100.0 });
    const auto h = impulseResponseOf (*band);

    // Far from the centre only the dry term would remain.
    EXPECT_LT (magnitudeAt (h, 20.0, 48000.0), 0.02);
    // At the centre the band-pass over Q has magnitude 1, so G = 1 gives 1 with no dry term added.
    EXPECT_NEAR (magnitudeAt (h, 1000.0, 48000.0), 1.0, 1.0e-6);
}

TEST (FilterAPI5500, OutOfRangeModeIsIgnored)
{
    auto band = makeBand ({ Band::lowPassMode, 48000.0, 1000.0, 0.7, 1.0, 0.0 });
    // Both 6 and -1 are rejected, leaving the mode that makeBand set.
    band->setType (6);
    band->setType (-1);
    EXPECT_EQ (band->getType(), Band::lowPassMode);
}

namespace
{
class FilterAPI5500Ramp : public ::testing::TestWithParam<double> {};
} // namespace

// Two gain changes at the same rate must each land exactly on their target after callsToLand
// calls, not one sooner.
TEST_P (FilterAPI5500Ramp, SmoothedGainReachesANewGainAfterItsNumberOfCalls)
{
    const auto fs = GetParam();
    auto band = makeBand ({ Band::bellMode, fs, 1000.0, 1.0, 1.0, 0.0 }, 1);
    band->setSmoothRandom (true);
    // Takes the gain 1 as the ramp's target before the first call.
    band->beginBlock();

    // The ramp starts from 0 at construction; let it land on 1 first.
    const auto calls = callsToLand (fs);
    for (int i = 0; i < calls; ++i)
        band->processSample (0, 0.0);
    // Exact equality: the ramp ends on the target value itself, not a rounding step away from it.
    ASSERT_EQ (band->getJitteredGain(), 1.0);

    band->setGain (2.0);
    band->beginBlock();
    for (int i = 0; i < calls - 1; ++i)
        band->processSample (0, 0.0);
    // One call short, the ramp is still under the new target.
    EXPECT_LT (band->getJitteredGain(), 2.0);
    band->processSample (0, 0.0);
    EXPECT_EQ (band->getJitteredGain(), 2.0);
}

TEST_P (FilterAPI5500Ramp, GainOneRoundingStepAwayKeepsTheRunningRamp)
{
    // A jitter target equal to the ramp's target to rounding must not
    // restart the ramp: it lands after its number of calls from the first.
    const auto fs = GetParam();
    auto band = makeBand ({ Band::bellMode, fs, 1000.0, 1.0, 1.0, 0.0 }, 1);
    band->setSmoothRandom (true);
    band->beginBlock();

    const auto calls = callsToLand (fs);
    band->processSample (0, 0.0);
    // One unit in the last place above 1, which the band must treat as the target it already heads
    // for.
    band->setGain (std::nextafter (1.0, 2.0));
    band->beginBlock();
    // Starts at 1 because one call already ran before the setter, so the total is exactly the
    // landing count.
    for (int i = 1; i < calls; ++i)
        band->processSample (0, 0.0);

    // The ramp lands on the first target, 1, not on the new value.
    EXPECT_EQ (band->getJitteredGain(), 1.0);
}

// 44100 and 96000 Hz run one step per call, 352800 Hz three, so both outcomes of the step count
// are covered.
INSTANTIATE_TEST_SUITE_P (FilterRates, FilterAPI5500Ramp, ::testing::Values (44100.0, 96000.0, 352800.0));

TEST (FilterAPI5500, RampCountsEveryChannelsCalls)
{
    // Two channels share the ramp: it lands after half as many sample periods.
    auto band = makeBand ({ Band::bellMode, 44100.0, 1000.0, 1.0, 1.0, 0.0 });
    band->setSmoothRandom (true);
    // Half the ramp's steps in sample periods; with both channels' calls counted, this block stops
    // short of landing and one more call on channel 0 lands it.
    juce::AudioBuffer<double> buffer (2, Band::jitterRampSteps / 2);
    buffer.clear();

    band->processSampleBySample (juce::dsp::AudioBlock<double> (buffer));
    EXPECT_LT (band->getJitteredGain(), 1.0);
    band->processSample (0, 0.0);
    EXPECT_EQ (band->getJitteredGain(), 1.0);
}

TEST (FilterAPI5500, SmoothedBandStartsSilentUntilItsFirstTarget)
{
    // A fresh bell with the smoothed gain outputs its dry term alone.
    Band band ("Fresh");
    band.prepare ({ 48000.0, 512, 2 });
    // Smoothing is on before any block, so the ramp's starting gain of 0 is what the first blocks
    // use.
    band.setSmoothRandom (true);

    EXPECT_TRUE (leavesNoiseUntouched ([&] (juce::AudioBuffer<double>& b)
                                       { band.processChannelByChannel (juce::dsp::AudioBlock<double> (b)); },
                                       2, 256));
}

TEST (FilterAPI5500, RestartedGlideRunsAsInANewBand)
{
    // A band that glided to a bell's gain, then prepared for a shelf and
    // restarted, gives a new shelf band's output bit for bit.
    const BandCase shelf { Band::lowShelfMode, 44100.0, 200.0, 0.3, -0.4, 0.0 };
    // The used band first glides to a bell gain of 3; fresh is the reference shelf with the same
    // smoothing.
    auto used = makeBand ({ Band::bellMode, 44100.0, 1000.0, 1.0, 3.0, 0.0 });
    auto fresh = makeBand (shelf);
    used->setSmoothRandom (true);
    fresh->setSmoothRandom (true);

    juce::AudioBuffer<double> silence (2, Band::jitterRampSteps);
    silence.clear();
    // jitterRampSteps samples on each channel are enough for the ramp to land on 3 before the
    // restart.
    used->processChannelByChannel (juce::dsp::AudioBlock<double> (silence));
    used->snapToZero();
    ASSERT_EQ (used->getJitteredGain(), 3.0);

    used->setType (shelf.mode);
    used->setFreq (shelf.frequency);
    used->setQ (shelf.Q);
    used->setGain (shelf.gain);
    // prepare and restart come after the new settings; the bit-for-bit comparison requires that
    // together they return the glide and filter state to those of a newly made band, whose
    // smoothed gain starts from 0.
    used->prepare ({ shelf.sampleRate, 512, 2 });
    used->restart();

    // Fixed seed 3 gives both bands the same noise in [-0.5, 0.5): 30 blocks of 512 samples per
    // channel.
    juce::Random random (3);
    for (int block = 0; block < 30; ++block)
    {
        juce::AudioBuffer<double> a (2, 512), b (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                a.setSample (ch, i, random.nextDouble() - 0.5);
        b.makeCopyOf (a);

        used->processChannelByChannel (juce::dsp::AudioBlock<double> (a));
        fresh->processChannelByChannel (juce::dsp::AudioBlock<double> (b));
        // Both bands snap after every block, so neither keeps state the other lacks.
        used->snapToZero();
        fresh->snapToZero();

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "block " << block << ", sample " << i;
    }
}

TEST (FilterAPI5500, BeforePreparationRunsAt1kHzWithAQualityOfOneOverRootTwo)
{
    // A fresh band filters with g, R2 and h from 1000 Hz, Q = 1/sqrt 2 and
    // 44100 Hz, while its output term already divides by the stored Q of 0.5.
    const auto g = std::tan (pi * 1000.0 / 44100.0);
    const auto R2 = 1.0 / (1.0 / std::sqrt (2.0));
    const auto h = 1.0 / (g * g + R2 * g + 1.0);
    double s1 = 0.0, s2 = 0.0;

    Band band ("Fresh");
    // beginBlock without prepare: the test reads the defaults the band is constructed with.
    band.beginBlock();
    for (int n = 0; n < 64; ++n)
    {
        const auto x = n == 0 ? 1.0 : 0.0;
        // One sample of the recurrence; s1 and s2 each end as the old state plus 2 * g times the
        // stage input, written here as g times that input plus the output just formed.
        const auto yHP = h * (x - (g + R2) * s1 - s2);
        const auto yBP = g * yHP + s1;
        s1 = g * yHP + yBP;
        const auto yLP = g * yBP + s2;
        s2 = g * yBP + yLP;

        // Exact comparison: the input plus the band-pass over 0.5 must match the band's rounding
        // on each of the 64 samples, from the impulse on.
        ASSERT_EQ (band.processSample (0, x), x + yBP / 0.5) << "sample " << n;
    }
}

TEST (FilterAPI5500, JitterRaisesTheGainByUpToItsDepth)
{
    // The raw gain from makeBand lets each drawn target show at once after beginBlock.
    auto band = makeBand ({ Band::bellMode, 48000.0, 1000.0, 1.0, 0.8, 0.0 });
    band->setRandomSeed (42);
    // Depth 10 raises the gain by less than 10 percent, so targets fall in [0.8, 0.88).
    band->setRandDepth (10.0);

    std::set<double> gains;
    for (int i = 0; i < 50; ++i)
    {
        band->timerCallback (Band::timerId);
        band->beginBlock();
        const auto G = band->getJitteredGain();
        EXPECT_GE (G, 0.8);
        EXPECT_LT (G, 0.8 * 1.1);
        gains.insert (G);
    }

    // More than 10 distinct values among 50 draws rules out a draw that repeats or sticks.
    EXPECT_GT (gains.size(), 10u);
}

TEST (FilterAPI5500, SameSeedGivesTheSameJitter)
{
    auto a = makeBand ({ Band::bellMode, 48000.0, 1000.0, 1.0, -0.5, 0.0 });
    auto b = makeBand ({ Band::bellMode, 48000.0, 1000.0, 1.0, -0.5, 0.0 });

    for (auto* band : { a.get(), b.get() })
    {
        // Equal seeds must give equal draws and so identical smoothed outputs, sample for sample.
        band->setRandomSeed (7);
        band->setRandDepth (5.0);
        band->setSmoothRandom (true);
    }

    for (int i = 0; i < 20; ++i)
    {
        a->timerCallback (Band::timerId);
        b->timerCallback (Band::timerId);
        a->beginBlock();
        b->beginBlock();
        for (int n = 0; n < 100; ++n)
            ASSERT_EQ (a->processSample (0, 0.1), b->processSample (0, 0.1));
    }
}

TEST (FilterAPI5500, JitterSwitchedOffGivesExactlyTheGain)
{
    auto band = makeBand ({ Band::bellMode, 48000.0, 1000.0, 1.0, 1.7, 0.0 });
    band->setRandDepth (50.0);
    // With the jitter off the set gain stays exact, even at depth 50 and after repeated draws.
    band->setJitterEnabled (false);

    for (int i = 0; i < 10; ++i)
    {
        band->timerCallback (Band::timerId);
        band->beginBlock();
        ASSERT_EQ (band->getJitteredGain(), 1.7);
    }
}

TEST (FilterAPI5500, OtherTimerIdsDrawNothing)
{
    auto band = makeBand ({ Band::bellMode, 48000.0, 1000.0, 1.0, 1.0, 0.0 });
    band->setRandDepth (50.0);
    band->setRandomSeed (3);
    band->beginBlock();
    const auto before = band->getJitteredGain();

    // An id other than timerId must leave the targets alone.
    band->timerCallback (Band::timerId + 1);
    band->beginBlock();
    EXPECT_EQ (band->getJitteredGain(), before);

    // timerId draws, and at depth 50 with seed 3 the gain moves off its earlier value.
    band->timerCallback (Band::timerId);
    band->beginBlock();
    EXPECT_NE (band->getJitteredGain(), before);
}

TEST (FilterAPI5500, TimerRunsFromConstructionAndFollowsTheJitterPeriod)
{
    // The tests run on the message thread with no message loop: starting the
    // timer must be harmless, and it never fires here.
    Band band ("Timed");
    EXPECT_TRUE (band.isTimerRunning (Band::timerId));
    // A newly constructed band runs the jitter timer at 10000 ms.
    EXPECT_EQ (band.getTimerInterval (Band::timerId), 10000);

    band.setRandTime (60.0);
    // The period set becomes the timer interval in milliseconds, and getRandTime reads it back.
    EXPECT_EQ (band.getTimerInterval (Band::timerId), 60);
    EXPECT_EQ (band.getRandTime(), 60.0);

    band.setRandTime (0.0);
    // A period of 0 becomes the 1 ms minimum interval.
    EXPECT_EQ (band.getTimerInterval (Band::timerId), 1);
}

TEST (FilterAPI5500, PeriodSetOffTheMessageThreadIsHandedOverByTheShortTimer)
{
    // Off the message thread the timer cannot be restarted; the hand-over
    // timer's next tick (at most 50 ms later, on the message thread) does it,
    // instead of the old period's next tick up to 10 s later.
    Band band ("Timed");
    // The hand-over timer also runs from construction, at periodHandOverMs.
    ASSERT_TRUE (band.isTimerRunning (Band::periodHandOverTimerId));
    EXPECT_EQ (band.getTimerInterval (Band::periodHandOverTimerId), Band::periodHandOverMs);

    band.setRandDepth (50.0);
    band.setRandomSeed (5);
    band.beginBlock();
    const auto before = band.getJitteredGain();

    // Set from another thread: the jitter timer keeps its old 10000 ms interval.
    std::thread ([&] { band.setRandTime (120.0); }).join();
    EXPECT_EQ (band.getTimerInterval (Band::timerId), 10000);

    // Running the hand-over tick directly, as the message thread would, applies the pending 120
    // ms.
    band.timerCallback (Band::periodHandOverTimerId);
    EXPECT_EQ (band.getTimerInterval (Band::timerId), 120);

    // Like every period change it drew new jitter targets.
    band.beginBlock();
    EXPECT_NE (band.getJitteredGain(), before);

    // On the message thread the period changes at once.
    band.setRandTime (300.0);
    EXPECT_EQ (band.getTimerInterval (Band::timerId), 300);
}

TEST (FilterAPI5500, NonFiniteInputDoesNotPoisonLaterBlocks)
{
    // Runs once without and once with snapToZero between the blocks, so recovery from NaN and -inf
    // does not depend on the snap.
    for (auto withSnap : { false, true })
    {
        auto band = makeBand ({ Band::bellMode, 48000.0, 1000.0, 1.0, 2.0, 0.0 });
        juce::AudioBuffer<double> buffer (2, 64);
        fillNoise (buffer, 3);
        buffer.setSample (0, 5, std::numeric_limits<double>::quiet_NaN());
        buffer.setSample (1, 9, -std::numeric_limits<double>::infinity());
        // A block with NaN on channel 0 and -inf on channel 1; its output is not checked, only the
        // next block's.
        band->processSampleBySample (juce::dsp::AudioBlock<double> (buffer));
        if (withSnap)
            band->snapToZero();

        fillNoise (buffer, 4);
        band->processSampleBySample (juce::dsp::AudioBlock<double> (buffer));

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
}

TEST (FilterAPI5500, MixGainIsCappedForEveryInput)
{
    // 10^(dB/20) above -100 dB, 0 at or below it (NaN fails that test too),
    // and at most +100 dB.
    const auto inf = std::numeric_limits<double>::infinity();
    struct Case { double dB, expected; };
    // +100 dB is 10^(100/20) = 10^5, so 250 dB and +inf land on the same cap.
    const Case cases[] = {
        { 0.0, 1.0 },
        { -6.0, std::pow (10.0, -6.0 / 20.0) },
        { 12.5, std::pow (10.0, 12.5 / 20.0) },
        { -100.0, 0.0 },
        { -99.0, std::pow (10.0, -99.0 / 20.0) },
        { 100.0, 1.0e5 },
        { 250.0, 1.0e5 },
        { inf, 1.0e5 },
        { -inf, 0.0 },
        { std::numeric_limits<double>::quiet_NaN(), 0.0 },
    };

    for (const auto& c : cases)
    {
        // A new band for each case, so an earlier setting cannot carry over.
        Band band ("Mix");
        band.setdBandMixGain (c.dB);
        EXPECT_DOUBLE_EQ (band.getBandMixGain(), c.expected) << c.dB << " dB";
    }
}

TEST (FilterAPI5500, NonFiniteSettingsAreIgnored)
{
    auto band = makeBand ({ Band::lowPassMode, 48000.0, 1000.0, 0.7, 1.0, 0.0 });
    band->setFreq (std::numeric_limits<double>::quiet_NaN());
    band->setQ (std::numeric_limits<double>::infinity());
    band->setGain (std::numeric_limits<double>::quiet_NaN());

    // Each non-finite setter call is ignored, and the earlier frequency, Q and gain stay in place.
    EXPECT_EQ (band->getFrequency(), 1000.0);
    EXPECT_EQ (band->getQ(), 0.7);
    EXPECT_EQ (band->getGain(), 1.0);
}

//==============================================================================
namespace
{
// channelByChannel runs each channel's whole block before the next; sampleBySample runs both
// channels at each sample before moving on.
enum class Order { channelByChannel, sampleBySample };

// One fast-against-plain case: mode, rate, the reference signal, the processing order, whether the
// gain is smoothed, and the block length.
struct PairCase
{
    int mode;
    double sampleRate;
    ReferenceForms::Signal signal;
    Order order;
    bool smooth;
    int blockSize;
};

// Readable gtest names for failing cases.
std::ostream& operator<< (std::ostream& os, const PairCase& c)
{
    return os << "mode " << c.mode << " at " << c.sampleRate << " Hz, " << ReferenceForms::nameOf (c.signal)
              << (c.order == Order::channelByChannel ? ", channel by channel" : ", sample by sample")
              << (c.smooth ? ", smoothed" : ", raw") << " gain, blocks of " << c.blockSize;
}

// The plain form: every sample through processSample, in the order asked for.
void processPlain (Band& band, juce::AudioBuffer<double>& buffer, Order order)
{
    // One beginBlock per block before any processSample, so changes since the last block are taken
    // in once.
    band.beginBlock();
    const auto n = buffer.getNumSamples();

    if (order == Order::channelByChannel)
    {
        // Always two channels, as makeBand prepares the bands in stereo.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, band.processSample (ch, buffer.getSample (ch, i)));
    }
    else
    {
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, band.processSample (ch, buffer.getSample (ch, i)));
    }
}

// The block paths under test, chosen by the same order as the plain loop.
void processFast (Band& band, juce::AudioBuffer<double>& buffer, Order order)
{
    juce::dsp::AudioBlock<double> block (buffer);

    if (order == Order::channelByChannel)
        band.processChannelByChannel (block);
    else
        band.processSampleBySample (block);
}

class FilterAPI5500FastForm : public ::testing::TestWithParam<PairCase> {};
} // namespace

TEST_P (FilterAPI5500FastForm, TwoChannelLoopGivesThePlainOutputBitForBit)
{
    // Twin bands with the same settings and seed; the jitter is redrawn now
    // and then, so the shared ramp is caught running, landing and resting.
    const auto c = GetParam();
    // Bells get a cut of -1.3, taking the 3Q branch; other modes get a gain of 1.6; every case
    // uses a -2 dB mix.
    const BandCase settings { c.mode, c.sampleRate, 2500.0, 0.9, c.mode == Band::bellMode ? -1.3 : 1.6, -2.0 };
    auto fast = makeBand (settings);
    auto plain = makeBand (settings);

    for (auto* band : { fast.get(), plain.get() })
    {
        band->setRandomSeed (99);
        band->setRandDepth (20.0);
        band->setSmoothRandom (c.smooth);
    }

    // 30000 samples; a block size that does not divide it leaves a short last block, such as 5
    // samples after 4285 blocks of 7.
    constexpr int total = 30000;
    juce::AudioBuffer<double> source (2, total);
    ReferenceForms::fill (source, c.signal, 4);

    for (int start = 0, blockIndex = 0; start < total; start += c.blockSize, ++blockIndex)
    {
        // Draws new jitter on every seventh block and on any block that crosses a multiple of 9000
        // samples. With blocks of 512, blocks 0, 7 and 14 start at 0, 3584 and 7168, and the block
        // starting at 8704 crosses 9000.
        if (blockIndex % 7 == 0 || start / 9000 != (start + c.blockSize) / 9000)
            for (auto* band : { fast.get(), plain.get() })
                band->timerCallback (Band::timerId);

        // The last block takes the remainder.
        const auto n = std::min (c.blockSize, total - start);
        juce::AudioBuffer<double> a (2, n), b (2, n);
        for (int ch = 0; ch < 2; ++ch)
        {
            a.copyFrom (ch, 0, source, ch, start, n);
            b.copyFrom (ch, 0, source, ch, start, n);
        }

        processFast (*fast, a, c.order);
        processPlain (*plain, b, c.order);
        // Snapping follows only channel-by-channel blocks, in both twins alike.
        if (c.order == Order::channelByChannel)
        {
            fast->snapToZero();
            plain->snapToZero();
        }

        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (ReferenceForms::firstDifference (a, b, ch), -1) << "channel " << ch << ", block at " << start;
        // The twins' gains must agree too, so a ramp drifting apart is caught even when the
        // outputs still match.
        ASSERT_EQ (fast->getJitteredGain(), plain->getJitteredGain()) << "block at " << start;
    }
}

// Covers all six modes, rates 44100 to 352800 Hz, block sizes 1 to 1024, both orders, raw and
// smoothed gain, and silent, denormal, full-scale and non-finite signals.
INSTANTIATE_TEST_SUITE_P (
    Modes, FilterAPI5500FastForm,
    ::testing::Values (PairCase { Band::bellMode, 48000.0, ReferenceForms::Signal::noise, Order::channelByChannel, true, 512 },
                       PairCase { Band::bellMode, 96000.0, ReferenceForms::Signal::noise, Order::sampleBySample, true, 1024 },
                       PairCase { Band::bellMode, 44100.0, ReferenceForms::Signal::sines, Order::channelByChannel, false, 100 },
                       PairCase { Band::lowPassMode, 352800.0, ReferenceForms::Signal::sines, Order::sampleBySample, true, 7 },
                       PairCase { Band::highPassMode, 48000.0, ReferenceForms::Signal::fullScale, Order::channelByChannel, true, 1 },
                       PairCase { Band::lowShelfMode, 88200.0, ReferenceForms::Signal::denormals, Order::channelByChannel, true, 333 },
                       PairCase { Band::highShelfMode, 192000.0, ReferenceForms::Signal::silence, Order::sampleBySample, false, 512 },
                       PairCase { Band::bandPassMode, 44100.0, ReferenceForms::Signal::fullScale, Order::sampleBySample, true, 64 },
                       PairCase { Band::bellMode, 48000.0, ReferenceForms::Signal::nonFinite, Order::channelByChannel, true, 256 }));
