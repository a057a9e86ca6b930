#include "dsp/MCompressor.h"
#include "support/ReferenceForms.h"
#include "support/SignalTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    using Compressor = MCompressor<double>;
    using Mode = Compressor::OpMode;

    constexpr double sampleRate = 48000.0;
    constexpr double defaultRangeDb = 50.0;

    juce::dsp::ProcessSpec stereoSpec (double rate = sampleRate, int blockSize = 512)
    {
        return { rate, (juce::uint32) blockSize, 2 };
    }

    // The detector follows the key at once, so the gain is the static curve's.
    void makeInstant (Compressor& compressor)
    {
        compressor.setAttack (0.0);
        compressor.setRelease (0.0);
    }

    struct CurveCase
    {
        const char* name;
        Mode mode;
        double thresholdDb, ratio, kneeDb, levelDb;
    };

    void PrintTo (const CurveCase& c, std::ostream* os) { *os << c.name; }

    // The gain law in dB: a hard knee acts above (compressor) or below
    // (expander) the threshold with slope 1/ratio - 1 or 1 - 1/ratio; a soft
    // knee is the straight line between the hard curve's values at
    // threshold -+ knee/2; the range bounds the reduction.
    struct ExpectedGain
    {
        double gainDb;
        int rangeActive;
    };

    ExpectedGain expectedGain (const CurveCase& c)
    {
        const auto expanding = c.mode == Mode::expander;
        const auto slope = expanding ? 1.0 - 1.0 / c.ratio : 1.0 / c.ratio - 1.0;
        const auto hard = [&] (double level)
        {
            return expanding ? (level < c.thresholdDb ? slope * (level - c.thresholdDb) : 0.0)
                             : (level > c.thresholdDb ? slope * (level - c.thresholdDb) : 0.0);
        };

        const auto kneeStart = c.thresholdDb - c.kneeDb / 2.0;
        const auto kneeEnd = c.thresholdDb + c.kneeDb / 2.0;
        auto gainDb = hard (c.levelDb);

        if (c.kneeDb > 0.0 && c.levelDb > kneeStart && c.levelDb < kneeEnd)
            gainDb = hard (kneeStart) + (c.levelDb - kneeStart) / c.kneeDb * (hard (kneeEnd) - hard (kneeStart));

        if (gainDb < -defaultRangeDb)
            return { -defaultRangeDb, 1 };

        return { gainDb, 0 };
    }

    class DynCompressorCurve : public ::testing::TestWithParam<CurveCase> {};
}

TEST_P (DynCompressorCurve, SteadyLevelGetsTheGainLaw)
{
    const auto& c = GetParam();
    Compressor compressor;
    compressor.setThreshold (c.thresholdDb);
    compressor.setRatio (c.ratio);
    compressor.setKnee (c.kneeDb);
    compressor.setOpMode (c.mode);
    makeInstant (compressor);
    compressor.prepare (stereoSpec());

    const auto expected = expectedGain (c);
    const auto key = SignalTestUtils::fromDb (c.levelDb);

    for (int channel = 0; channel < 2; ++channel)
    {
        int rangeActive = -1;
        const auto out = compressor.processSampleWithSideChain (channel, -key, 0.5, rangeActive);

        EXPECT_NEAR (SignalTestUtils::toDb (out / 0.5), expected.gainDb, 1.0e-3) << c.name;
        EXPECT_EQ (rangeActive, expected.rangeActive) << c.name;
        EXPECT_NEAR (SignalTestUtils::toDb (compressor.getGainFactor()), expected.gainDb, 1.0e-3) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, DynCompressorCurve, ::testing::Values (
    CurveCase { "hardAbove",          Mode::compressor, -20.0, 4.0,  0.0,  -6.0206 },
    CurveCase { "hardBelow",          Mode::compressor, -20.0, 4.0,  0.0, -30.0 },
    CurveCase { "hardFarAbove",       Mode::compressor, -40.0, 2.0,  0.0,  -1.0 },
    CurveCase { "softBelowKnee",      Mode::compressor, -20.0, 4.0, 10.0, -26.0 },
    CurveCase { "softKneeLow",        Mode::compressor, -20.0, 4.0, 10.0, -24.0 },
    CurveCase { "softKneeMiddle",     Mode::compressor, -20.0, 4.0, 10.0, -20.0 },
    CurveCase { "softKneeHigh",       Mode::compressor, -20.0, 4.0, 10.0, -16.0 },
    CurveCase { "softKneeFarEdge",    Mode::compressor, -20.0, 4.0, 10.0, -15.0 },
    CurveCase { "softAboveKnee",      Mode::compressor, -20.0, 4.0, 10.0,  -5.0 },
    CurveCase { "expanderBelow",      Mode::expander,   -40.0, 2.0,  0.0, -60.0 },
    CurveCase { "expanderAbove",      Mode::expander,   -40.0, 2.0,  0.0, -30.0 },
    CurveCase { "expanderKneeLow",    Mode::expander,   -40.0, 2.0, 10.0, -44.0 },
    CurveCase { "expanderKneeHigh",   Mode::expander,   -40.0, 2.0, 10.0, -37.0 },
    CurveCase { "expanderBelowKnee",  Mode::expander,   -40.0, 3.0, 10.0, -50.0 },
    CurveCase { "rangeFloor",         Mode::compressor, -60.0, 10.0, 0.0,   0.0 },
    CurveCase { "expanderRangeFloor", Mode::expander,   -40.0, 2.0,  0.0, -160.0 }),
    [] (const ::testing::TestParamInfo<CurveCase>& param) { return std::string (param.param.name); });

TEST (DynCompressor, RatioOneLeavesEverySampleUntouched)
{
    for (const auto mode : { Mode::compressor, Mode::expander })
    {
        Compressor compressor;
        compressor.setThreshold (-60.0);
        compressor.setKnee (6.0);
        compressor.setOpMode (mode);
        compressor.prepare (stereoSpec());

        const auto signal = SignalTestUtils::sine (997.0, sampleRate, 4800, 0.9);

        for (int channel = 0; channel < 2; ++channel)
        {
            for (const auto x : signal)
            {
                int rangeActive = -1;
                ASSERT_EQ (compressor.processSampleWithSideChain (channel, x, x, rangeActive), x);
                ASSERT_EQ (compressor.getGainFactor(), 1.0f);
                ASSERT_EQ (rangeActive, 0);
            }
        }

        // The run form as well.
        auto block = signal;
        std::vector<float> gains (block.size());
        compressor.processBlockWithSideChain (1, block.data(), block.data(), (int) block.size(), gains.data());
        EXPECT_EQ (block, signal);
        EXPECT_EQ (gains, std::vector<float> (gains.size(), 1.0f));
    }
}

// With the knee's top above 0 dBFS the knee ends at 0 dBFS and still meets the
// hard curve there, so the curve has no step anywhere.
TEST (DynCompressor, KneeReachingPastFullScaleKeepsTheCurveContinuous)
{
    for (const auto mode : { Mode::compressor, Mode::expander })
    {
        const auto ratio = 4.0, threshold = -2.0, knee = 10.0;
        Compressor compressor;
        compressor.setThreshold (threshold);
        compressor.setRatio (ratio);
        compressor.setKnee (knee);
        compressor.setOpMode (mode);
        compressor.prepare (stereoSpec());

        const auto slope = std::abs (1.0 - 1.0 / ratio);
        const auto step = 0.01;
        int rangeActive = 0;
        auto previous = SignalTestUtils::toDb (compressor.getStaticGain (SignalTestUtils::fromDb (-15.0), rangeActive));

        for (auto level = -15.0 + step; level <= 8.0; level += step)
        {
            const auto gainDb = SignalTestUtils::toDb (compressor.getStaticGain (SignalTestUtils::fromDb (level), rangeActive));
            ASSERT_LE (std::abs (gainDb - previous), slope * step + 1.0e-3) << "at " << level << " dB";
            previous = gainDb;
        }

        // Outside the knee the curve is the hard one.
        const auto hardAt = [&] (double level)
        {
            return mode == Mode::compressor ? (level > threshold ? (1.0 / ratio - 1.0) * (level - threshold) : 0.0)
                                            : (level < threshold ? (1.0 - 1.0 / ratio) * (level - threshold) : 0.0);
        };

        for (const auto level : { -10.0, -7.0, 0.0, 3.0, 6.0 })
            EXPECT_NEAR (SignalTestUtils::toDb (compressor.getStaticGain (SignalTestUtils::fromDb (level), rangeActive)),
                         hardAt (level), 1.0e-3) << "at " << level << " dB";
    }
}

// The range is a double setting: its floor is 10^(-range/20) worked out in
// double precision and rounded once, where the gain becomes single precision.
TEST (DynCompressor, RangeFloorIsTheRangeGainRoundedOnceToSinglePrecision)
{
    for (const auto range : { 2.2, 6.1, 12.3, 37.3, 50.0, 53.9 })
    {
        const auto expected = (float) std::pow (10.0, -range / 20.0);

        // Valid gain below the floor: 0 dBFS into -60 dB at 10:1 asks for -54 dB.
        Compressor compressor;
        compressor.setThreshold (-60.0);
        compressor.setRatio (10.0);
        compressor.setRange (range);
        makeInstant (compressor);
        compressor.prepare (stereoSpec());

        int rangeActive = 0;
        const auto out = compressor.processSampleWithSideChain (0, 1.0, 0.5, rangeActive);
        EXPECT_EQ (compressor.getGainFactor(), expected) << range;
        EXPECT_EQ (out, 0.5 * (double) expected) << range;
        EXPECT_EQ (rangeActive, 1) << range;

        // No valid gain at all (an expander keyed by silence): the floor as well.
        Compressor expander;
        expander.setThreshold (-40.0);
        expander.setRatio (2.0);
        expander.setOpMode (Mode::expander);
        expander.setRange (range);
        makeInstant (expander);
        expander.prepare (stereoSpec());

        expander.processSampleWithSideChain (1, 0.0, 0.5, rangeActive);
        EXPECT_EQ (expander.getGainFactor(), expected) << range;
        EXPECT_EQ (rangeActive, 1) << range;
    }
}

TEST (DynCompressor, SettingsMadeBeforePrepareSurviveIt)
{
    Compressor compressor;
    compressor.setThreshold (-30.0);
    compressor.setRatio (3.0);
    compressor.setRange (12.0);
    makeInstant (compressor);
    compressor.prepare (stereoSpec());

    int rangeActive = 0;
    const auto out = compressor.processSampleWithSideChain (1, 1.0, 1.0, rangeActive);
    EXPECT_NEAR (SignalTestUtils::toDb (out), -12.0, 1.0e-3); // -20 dB by the ratio, held at the 12 dB range
    EXPECT_EQ (rangeActive, 1);
}

// Knee, range and the random switches are simply read; only threshold, ratio,
// times and mode put the set times back into the detector.
TEST (DynCompressor, KneeRangeAndRandomSwitchesKeepTheDetectorTimes)
{
    Compressor compressor;
    compressor.setThreshold (-30.0);
    compressor.setRatio (4.0);
    compressor.setAttack (20.0);
    compressor.setRelease (200.0);
    compressor.prepare (stereoSpec());

    auto& detector = compressor.getDetector();
    detector.setAutoAttack (true);
    detector.setAutoRelease (true);
    const auto key = SignalTestUtils::sine (1000.0, sampleRate, 4800, 0.5);
    compressor.beginBlock();
    detector.processCrestFactor (key.data(), (int) key.size());

    const auto attack = detector.getAttackTime();
    const auto release = detector.getReleaseTime();
    ASSERT_NE (attack, 20.0);
    ASSERT_NE (release, 200.0);

    compressor.setKnee (6.0);
    compressor.setRange (30.0);
    compressor.setRandomAttack (true);
    compressor.setRandomRelease (true);

    int rangeActive = 0;
    compressor.processSampleWithSideChain (0, 0.5, 0.5, rangeActive);
    EXPECT_EQ (detector.getAttackTime(), attack);
    EXPECT_EQ (detector.getReleaseTime(), release);

    compressor.setThreshold (-30.0);
    compressor.processSampleWithSideChain (0, 0.5, 0.5, rangeActive);
    EXPECT_EQ (detector.getAttackTime(), 20.0);
    EXPECT_EQ (detector.getReleaseTime(), 200.0);
}

// A threshold that another thread flips while the audio thread runs is seen
// whole: every gain belongs to one of the two curves.
TEST (DynCompressor, ThresholdWrittenFromAnotherThreadIsTakenWhole)
{
    Compressor compressor;
    compressor.setRatio (2.0);
    compressor.setThreshold (-10.0);
    makeInstant (compressor);
    compressor.prepare (stereoSpec());

    std::atomic<bool> done { false };
    std::thread writer ([&]
    {
        for (int i = 0; ! done.load(); ++i)
            compressor.setThreshold (i % 2 == 0 ? -30.0 : -10.0);
    });

    const auto gainFor = [] (double threshold) { return SignalTestUtils::fromDb (0.5 * threshold); };

    for (int block = 0; block < 2000; ++block)
    {
        compressor.beginBlock();

        for (int i = 0; i < 64; ++i)
        {
            int rangeActive = 0;
            const auto gain = compressor.processSampleWithSideChain (0, 1.0, 1.0, rangeActive);
            ASSERT_TRUE (std::abs (gain - gainFor (-10.0)) < 1.0e-5 || std::abs (gain - gainFor (-30.0)) < 1.0e-5)
                << gain;
        }
    }

    done.store (true);
    writer.join();
}

TEST (DynCompressor, BadChannelsAndNonFiniteKeysLeaveTheCompressorWorking)
{
    Compressor compressor;
    compressor.setThreshold (-20.0);
    compressor.setRatio (4.0);
    makeInstant (compressor);
    compressor.prepare (stereoSpec());

    int rangeActive = 0;
    EXPECT_EQ (compressor.processSampleWithSideChain (2, 1.0, 0.25, rangeActive), 0.25);
    EXPECT_EQ (compressor.processSampleWithSideChain (-1, 1.0, 0.25, rangeActive), 0.25);

    const auto expected = SignalTestUtils::fromDb (-0.75 * (SignalTestUtils::toDb (0.5) + 20.0));

    for (const auto bad : { std::nan (""), (double) INFINITY, (double) -INFINITY })
    {
        compressor.processSampleWithSideChain (0, bad, 1.0, rangeActive);
        EXPECT_NEAR (compressor.processSampleWithSideChain (0, 0.5, 1.0, rangeActive), expected, 1.0e-5);
    }

    // A NaN sample to be compressed comes out as NaN; the gain is not affected.
    EXPECT_TRUE (std::isnan (compressor.processSampleWithSideChain (0, 0.5, std::nan (""), rangeActive)));
    EXPECT_NEAR (compressor.getGainFactor(), expected, 1.0e-5);
}

TEST (DynCompressor, ProcessesAtEveryRateWithoutBreaking)
{
    for (const auto rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        Compressor compressor;
        compressor.setThreshold (-30.0);
        compressor.setRatio (8.0);
        compressor.setAttack (5.0);
        compressor.setRelease (80.0);
        compressor.prepare (stereoSpec (rate, 1));

        const auto signal = SignalTestUtils::sine (440.0, rate, (int) rate / 10, 1.0);

        for (const auto x : signal)
        {
            int rangeActive = 0;
            compressor.beginBlock();
            const auto y = compressor.processSampleWithSideChain (0, x, x, rangeActive);
            ASSERT_TRUE (std::isfinite (y));
            ASSERT_LE (std::abs (y), std::abs (x));
        }
    }
}

//==============================================================================
namespace
{
    // Drives the level up and down across whole dB steps so the rounded level
    // turns often; returns the detector's times after every turn.
    struct VariationRun
    {
        std::vector<double> attacks, releases;
    };

    VariationRun runVariation (juce::int64 seed, bool randomAttack, bool randomRelease)
    {
        Compressor compressor;
        compressor.setThreshold (-30.0);
        compressor.setRatio (4.0);
        compressor.setAttack (20.0);
        compressor.setRelease (200.0);
        compressor.setRandomAttack (randomAttack);
        compressor.setRandomRelease (randomRelease);
        compressor.setRandomSeed (seed);
        compressor.prepare (stereoSpec());

        VariationRun run;
        int rangeActive = 0;

        for (int cycle = 0; cycle < 40; ++cycle)
        {
            for (const auto levelDb : { -40.0, -10.0 })
            {
                for (int i = 0; i < 2400; ++i)
                    compressor.processSampleWithSideChain (0, SignalTestUtils::fromDb (levelDb), 1.0, rangeActive);

                run.attacks.push_back (compressor.getDetector().getAttackTime());
                run.releases.push_back (compressor.getDetector().getReleaseTime());
            }
        }

        return run;
    }
}

TEST (DynCompressor, RandomVariationShortensTimesWithinItsBounds)
{
    const auto run = runVariation (1234, true, true);
    int shortenedAttacks = 0, shortenedReleases = 0;

    for (size_t i = 0; i < run.attacks.size(); ++i)
    {
        EXPECT_LE (run.attacks[i], 20.0);
        EXPECT_GE (run.attacks[i], 20.0 * (1.0 - 0.01 - 1.0e-6));
        EXPECT_LE (run.releases[i], 200.0);
        EXPECT_GE (run.releases[i], 200.0 * (1.0 - 0.10 - 1.0e-6));
        shortenedAttacks += run.attacks[i] < 20.0 ? 1 : 0;
        shortenedReleases += run.releases[i] < 200.0 ? 1 : 0;
    }

    EXPECT_GT (shortenedAttacks, 10);
    EXPECT_GT (shortenedReleases, 10);
}

TEST (DynCompressor, RandomVariationRepeatsWithItsSeedAndSwitchesOff)
{
    const auto first = runVariation (99, true, true);
    const auto again = runVariation (99, true, true);
    const auto other = runVariation (100, true, true);

    EXPECT_EQ (first.attacks, again.attacks);
    EXPECT_EQ (first.releases, again.releases);
    EXPECT_NE (first.releases, other.releases);

    const auto off = runVariation (99, false, false);

    for (size_t i = 0; i < off.attacks.size(); ++i)
    {
        EXPECT_EQ (off.attacks[i], 20.0);
        EXPECT_EQ (off.releases[i], 200.0);
    }
}

//==============================================================================
namespace
{
    struct TimeConstantCase
    {
        float tauFactor;
        double attackMs, releaseMs;
    };

    void PrintTo (const TimeConstantCase& c, std::ostream* os)
    {
        *os << "tau " << c.tauFactor << ", attack " << c.attackMs << " ms, release " << c.releaseMs << " ms";
    }

    class DynDetectorTimeConstant : public ::testing::TestWithParam<TimeConstantCase> {};

    // Samples until the detector, keyed with a constant, has covered 1 - 1/e
    // of the way from its current level.
    int samplesToCover (Compressor& compressor, double key)
    {
        const auto start = compressor.getDetector().getLevel (0);
        int rangeActive = 0;

        for (int n = 1; n < 1000000; ++n)
        {
            compressor.processSampleWithSideChain (0, key, 1.0, rangeActive);

            if (std::abs (compressor.getDetector().getLevel (0) - key) <= std::abs (start - key) * std::exp (-1.0))
                return n;
        }

        return -1;
    }
}

// The coefficient for a time t is exp (-2 pi tau / (fs t)), so a step covers
// 1 - 1/e after fs t / (2 pi tau) samples (t in ms, scaled by 1000 / ms).
TEST_P (DynDetectorTimeConstant, StepResponseFollowsTheTauLaw)
{
    const auto& c = GetParam();
    Compressor compressor;
    compressor.setAttack (c.attackMs);
    compressor.setRelease (c.releaseMs);
    compressor.getDetector().setTauFactor (c.tauFactor);
    compressor.prepare (stereoSpec());

    const auto expectedSamples = [&] (double timeMs)
    {
        return sampleRate * timeMs / (juce::MathConstants<double>::twoPi * (double) c.tauFactor);
    };

    EXPECT_NEAR (samplesToCover (compressor, 1.0), expectedSamples (c.attackMs), 1.0);
    EXPECT_NEAR (samplesToCover (compressor, 0.0), expectedSamples (c.releaseMs), 1.0);
}

INSTANTIATE_TEST_SUITE_P (TauFactors, DynDetectorTimeConstant, ::testing::Values (
    TimeConstantCase { 100.0f, 10.0, 50.0 },
    TimeConstantCase { 1000.0f, 10.0, 50.0 },
    TimeConstantCase { 178.3f, 2.0, 300.0 }),
    [] (const ::testing::TestParamInfo<TimeConstantCase>& param)
    {
        return "Tau" + std::to_string ((int) param.param.tauFactor) + "Attack" + std::to_string ((int) param.param.attackMs);
    });

TEST (DynDetector, TauFactorIsClampedAndChangesAtTheNextBlock)
{
    Compressor compressor;
    auto& detector = compressor.getDetector();
    compressor.setAttack (10.0);
    compressor.prepare (stereoSpec());

    detector.setTauFactor (5.0f);
    EXPECT_EQ (detector.getTauFactor(), 10.0f);
    detector.setTauFactor (2000.0f);
    EXPECT_EQ (detector.getTauFactor(), 1000.0f);
    detector.setTauFactor (std::nanf (""));
    EXPECT_EQ (detector.getTauFactor(), 1000.0f);

    const auto before = detector.getAttackCoefficient();
    compressor.beginBlock();
    EXPECT_NE (detector.getAttackCoefficient(), before);
    EXPECT_DOUBLE_EQ (detector.getAttackCoefficient(),
                      std::exp (1000.0 * -juce::MathConstants<double>::twoPi / sampleRate / 10.0));
}

//==============================================================================
namespace
{
    struct AutoDetector
    {
        AutoDetector()
        {
            compressor.setAttack (10.0);
            compressor.setRelease (50.0);
            compressor.prepare (stereoSpec());
            detector().setAutoAttack (true);
            detector().setAutoRelease (true);
        }

        MBallisticsFilter<double>& detector() { return compressor.getDetector(); }

        void analyse (const std::vector<double>& key, int blockSize = 512)
        {
            for (size_t start = 0; start < key.size(); start += (size_t) blockSize)
                detector().processCrestFactor (key.data() + start,
                                               (int) std::min ((size_t) blockSize, key.size() - start));
        }

        Compressor compressor;
    };
}

// A sine's crest factor squared is 2: attack 2 * 0.08 s / 2, doubled and
// scaled by 0.9 = 144 ms; release (2 * 1 s / 2 - 0.08 s) * 0.9 = 828 ms.
TEST (DynDetector, AutomaticTimesFollowTheCrestFactorOfASine)
{
    AutoDetector fixture;
    fixture.analyse (SignalTestUtils::sine (1000.0, sampleRate, 3 * (int) sampleRate, 0.5));

    EXPECT_NEAR (fixture.detector().getCrestSquared(), 2.0, 0.02);
    EXPECT_NEAR (fixture.detector().getAttackTime(), 0.9 * (2.0 * 80.0 / 2.0) * 2.0, 2.0);
    EXPECT_NEAR (fixture.detector().getReleaseTime(), 0.9 * (2.0 * 1000.0 / 2.0 - 80.0), 10.0);

    // The factors scale the automatic times.
    fixture.detector().setAutoAttackFactor (0.45f);
    fixture.detector().setAutoReleaseFactor (1.8f);
    fixture.analyse (SignalTestUtils::sine (1000.0, sampleRate, 512, 0.5));
    EXPECT_NEAR (fixture.detector().getAttackTime(), 0.45 * 80.0 * 2.0, 1.0);
    EXPECT_NEAR (fixture.detector().getReleaseTime(), 1.8 * 920.0, 20.0);
}

//==============================================================================
namespace
{
    // The crest analysis written out step by step: envelopes of the squared key
    // seeded with the first sample's magnitude when empty, a 0.2 s window, each
    // sample's crest c = peak / mean giving 2 * 0.08 / c and 2 * 1 / c minus that,
    // the sums divided by the block length, then scaled by 0.9 (the attack also
    // doubled) into ms.
    // A block in which no sample gives c > 0 keeps the times it had.
    struct CrestReference
    {
        explicit CrestReference (double rate, double attackMs, double releaseMs)
            : alpha (std::exp (-1.0 / (0.2 * rate))), attack (attackMs), release (releaseMs) {}

        void analyse (const double* key, int n)
        {
            const auto clean = [] (double x) { return std::isfinite (x) ? x : 0.0; };

            if (peak == 0.0)
                peak = std::abs (clean (key[0]));

            if (mean == 0.0)
                mean = std::abs (clean (key[0]));

            double attackSum = 0.0, releaseSum = 0.0;
            bool any = false;

            for (int i = 0; i < n; ++i)
            {
                const auto q = clean (key[i]) * clean (key[i]);
                peak = std::max (alpha * peak + (1.0 - alpha) * q, q);
                mean = alpha * mean + (1.0 - alpha) * q;
                const auto c = peak / mean;

                if (c > 0.0)
                {
                    attackSum += 2.0 * 0.08 / c;
                    releaseSum += 2.0 * 1.0 / c - 2.0 * 0.08 / c;
                    any = true;
                }
            }

            if (any)
            {
                attack = factor * (attackSum / n * 1000.0) * 2.0;
                release = factor * (releaseSum / n * 1000.0);
            }
        }

        static constexpr double factor = (double) 0.9f; // the automatic factors are single precision
        double alpha, peak = 0.0, mean = 0.0, attack, release;
    };

    std::vector<double> tone (int numSamples, double startDegrees = 0.0)
    {
        std::vector<double> out ((size_t) numSamples);

        for (size_t i = 0; i < out.size(); ++i)
            out[i] = 0.5 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) i / sampleRate
                                     + juce::degreesToRadians (startDegrees));

        return out;
    }

    std::vector<double> silence (double seconds) { return std::vector<double> ((size_t) (seconds * sampleRate), 0.0); }

    std::vector<double> joined (std::initializer_list<std::vector<double>> parts)
    {
        std::vector<double> out;

        for (const auto& part : parts)
            out.insert (out.end(), part.begin(), part.end());

        return out;
    }

    struct CrestCase
    {
        const char* name;
        std::vector<double> key;
        // Where the figures are known from a measurement by hand: the times of
        // the last block, or 0 where there is none.
        double approxAttackMs, approxReleaseMs;
    };

    void PrintTo (const CrestCase& c, std::ostream* os) { *os << c.name; }

    class DynDetectorCrest : public ::testing::TestWithParam<CrestCase> {};
}

// After every 512-sample block the detector's times are those of the steps
// above, from preparation on.
TEST_P (DynDetectorCrest, AutomaticTimesFollowTheCrestStepsBlockByBlock)
{
    const auto& c = GetParam();
    AutoDetector fixture;
    CrestReference reference (sampleRate, 10.0, 50.0);
    constexpr int blockSize = 512;

    for (size_t start = 0; start < c.key.size(); start += blockSize)
    {
        const auto n = (int) std::min ((size_t) blockSize, c.key.size() - start);
        fixture.detector().processCrestFactor (c.key.data() + start, n);
        reference.analyse (c.key.data() + start, n);

        ASSERT_NEAR (fixture.detector().getAttackTime(), reference.attack, 1.0e-9 * reference.attack) << start;
        ASSERT_NEAR (fixture.detector().getReleaseTime(), reference.release, 1.0e-9 * reference.release) << start;
    }

    EXPECT_TRUE (std::isfinite (fixture.detector().getAttackTime()));
    EXPECT_TRUE (std::isfinite (fixture.detector().getReleaseTime()));

    if (c.approxAttackMs > 0.0)
    {
        EXPECT_NEAR (fixture.detector().getAttackTime(), c.approxAttackMs, 0.01 * c.approxAttackMs);
        EXPECT_NEAR (fixture.detector().getReleaseTime(), c.approxReleaseMs, 0.01 * c.approxReleaseMs);
    }
}

namespace
{
    std::vector<double> withBadSamples()
    {
        auto key = tone (4800);
        key[100] = std::nan ("");
        key[200] = INFINITY;
        key[700] = -INFINITY;
        return key;
    }

    std::vector<double> inverted (std::vector<double> key)
    {
        for (auto& x : key)
            x = -x;

        return key;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, DynDetectorCrest, ::testing::Values (
    // A sound starting near its peak gets long times, one starting at zero short ones.
    CrestCase { "afterPreparationAt15Degrees", tone (512, 15.0), 151.0, 867.0 },
    CrestCase { "afterPreparationAtZero",      tone (512),       3.77, 21.7 },
    CrestCase { "gatedTone",                   joined ({ silence (256.0 / sampleRate), tone (256) }), 0.95, 5.47 },
    CrestCase { "invertedFirstSample",         inverted (tone (4800, 15.0)), 0.0, 0.0 },
    CrestCase { "afterOneSecondOfSilence",     joined ({ tone (48000), silence (1.0), tone (2048, 90.0) }), 0.0, 0.0 },
    CrestCase { "afterThirtySecondsOfSilence", joined ({ tone (48000), silence (30.0), tone (2048, 90.0) }), 0.0, 0.0 },
    CrestCase { "nonFiniteSamplesAsSilence",   withBadSamples(), 0.0, 0.0 },
    // Nothing gives a crest factor: the set times stay.
    CrestCase { "silenceFromTheStart",         silence (0.5), 10.0, 50.0 }),
    [] (const ::testing::TestParamInfo<CrestCase>& param) { return std::string (param.param.name); });

TEST (DynDetector, BlockWithoutCrestKeepsTheTimesAndEmptyBlockChangesNothing)
{
    AutoDetector fixture;
    const auto key = tone (2048, 30.0);
    fixture.analyse (key);
    const auto attack = fixture.detector().getAttackTime();
    const auto release = fixture.detector().getReleaseTime();

    fixture.detector().processCrestFactor (key.data(), 0);
    EXPECT_EQ (fixture.detector().getAttackTime(), attack);

    // Only non-finite samples on an emptied analysis: no crest factor anywhere.
    fixture.compressor.prepare (stereoSpec());
    fixture.detector().setAttackTime (attack);
    fixture.detector().setReleaseTime (release);
    const std::vector<double> bad { std::nan (""), INFINITY, -INFINITY, std::nan ("") };
    fixture.detector().processCrestFactor (bad.data(), (int) bad.size());
    EXPECT_EQ (fixture.detector().getAttackTime(), attack);
    EXPECT_EQ (fixture.detector().getReleaseTime(), release);
    EXPECT_EQ (fixture.detector().getCrestSquared(), 0.0);
}

// A re-preparation in the middle of a rise is not a new turn of the level: no
// release is drawn for it, and the next fall still draws an attack.
TEST (DynCompressor, PrepareKeepsTheLevelDirectionMemory)
{
    constexpr double attackMs = 0.001, releaseMs = 200.0;
    Compressor compressor;
    compressor.setThreshold (-30.0);
    compressor.setRatio (4.0);
    compressor.setAttack (attackMs);
    compressor.setRelease (releaseMs);
    compressor.setRandomAttack (true);
    compressor.setRandomRelease (true);
    compressor.setRandomSeed (7);
    compressor.prepare (stereoSpec());
    const auto& detector = compressor.getDetector();

    int rangeActive = 0;
    const auto feed = [&] (double levelDb)
    {
        compressor.processSampleWithSideChain (0, SignalTestUtils::fromDb (levelDb), 1.0, rangeActive);
    };

    feed (-40.0); // the first rise draws a release
    ASSERT_LT (detector.getReleaseTime(), releaseMs);
    feed (-10.0);

    compressor.prepare (stereoSpec());
    ASSERT_EQ (detector.getReleaseTime(), releaseMs);

    feed (-5.0); // still rising: nothing drawn
    EXPECT_EQ (detector.getReleaseTime(), releaseMs);
    EXPECT_EQ (detector.getAttackTime(), attackMs);

    for (int i = 0; i < 4800; ++i)
        feed (-50.0); // the release lets the level fall: an attack is drawn

    EXPECT_LT (detector.getAttackTime(), attackMs);
    EXPECT_GE (detector.getAttackTime(), attackMs * 0.99 - 1.0e-12);
}

//==============================================================================
// The run form against the per-sample form, which stays the reference.
namespace
{
    enum class Key { noise, sine, silence, denormals, fullScale, bursts };

    double keySample (Key key, juce::Random& random, double rate, int i, int channel)
    {
        const auto phase = juce::MathConstants<double>::twoPi * 440.0 * (double) i / rate + channel;

        switch (key)
        {
            case Key::noise:     return random.nextDouble() * 2.0 - 1.0;
            case Key::sine:      return 0.5 * std::sin (phase);
            case Key::silence:   return 0.0;
            case Key::denormals: return (random.nextBool() ? 1.0 : -1.0) * 1.0e-310 * random.nextDouble();
            case Key::fullScale: return std::sin (phase) > 0.0 ? 1.0 : -1.0;
            case Key::bursts:    return (i / 4800) % 2 == 0 ? 0.9 * std::sin (phase) : 1.0e-4 * std::sin (phase);
        }

        return 0.0;
    }

    struct Setting
    {
        const char* name;
        Mode mode;
        double thresholdDb, ratio, kneeDb, rangeDb;
        bool automaticTimes, random;
        // Switches the random variation on halfway: the level-direction memory
        // built up without it then decides when the first times are drawn.
        bool randomFromHalfway = false;
    };

    struct RunCase
    {
        Setting setting;
        Key key;
        double rate;
        int blockSize;
    };

    void PrintTo (const RunCase& c, std::ostream* os)
    {
        *os << c.setting.name << ", key " << (int) c.key << " at " << c.rate << " Hz, blocks of " << c.blockSize;
    }

    class DynCompressorRuns : public ::testing::TestWithParam<RunCase> {};

    void configure (Compressor& compressor, const RunCase& c)
    {
        const auto& s = c.setting;
        compressor.setOpMode (s.mode);
        compressor.setThreshold (s.thresholdDb);
        compressor.setRatio (s.ratio);
        compressor.setKnee (s.kneeDb);
        compressor.setRange (s.rangeDb);
        compressor.setAttack (3.0);
        compressor.setRelease (60.0);
        compressor.setRandomAttack (s.random);
        compressor.setRandomRelease (s.random);
        compressor.setRandomSeed (5);
        compressor.getDetector().setAutoAttack (s.automaticTimes);
        compressor.getDetector().setAutoRelease (s.automaticTimes);
        compressor.getDetector().setTauFactor (178.3f);
        compressor.prepare (stereoSpec (c.rate, c.blockSize));
    }

    struct Rendered
    {
        std::vector<double> inputs[2], samples[2];
        std::vector<float> gains[2];
    };

    // process (compressor, keys, samples, gains, n) renders both channels of a block.
    template <typename Process>
    Rendered renderRuns (const RunCase& c, Process&& process)
    {
        Compressor compressor;
        configure (compressor, c);

        const auto total = (int) (0.5 * c.rate);
        Rendered out;
        std::vector<double> keys[2];

        for (int ch = 0; ch < 2; ++ch)
        {
            juce::Random random (3 + ch);

            for (int i = 0; i < total; ++i)
                keys[ch].push_back (keySample (c.key, random, c.rate, i, ch));

            out.inputs[ch] = out.samples[ch] = SignalTestUtils::sine (1000.0, c.rate, total, 0.8);
            out.gains[ch].resize ((size_t) total);
        }

        for (int start = 0; start < total; start += c.blockSize)
        {
            const auto n = std::min (c.blockSize, total - start);

            if (c.setting.randomFromHalfway && start >= total / 2)
            {
                compressor.setRandomAttack (true);
                compressor.setRandomRelease (true);
            }

            compressor.beginBlock();
            compressor.getDetector().processCrestFactor (keys[0].data() + start, n);

            const double* blockKeys[] { keys[0].data() + start, keys[1].data() + start };
            double* blockSamples[] { out.samples[0].data() + start, out.samples[1].data() + start };
            float* blockGains[] { out.gains[0].data() + start, out.gains[1].data() + start };
            process (compressor, blockKeys, blockSamples, blockGains, n);
        }

        return out;
    }

    // Distance in single-precision units in the last place (same sign assumed).
    int64_t ulpDistance (float a, float b)
    {
        int32_t ia, ib;
        std::memcpy (&ia, &a, sizeof ia);
        std::memcpy (&ib, &b, sizeof ib);
        return std::abs ((int64_t) ia - (int64_t) ib);
    }
}

// The vector logarithm and power round differently from the plain ones in
// the last places of double precision; the gain is rounded to single
// precision twice on its way (the power, then back from its dB value), and
// one unit of difference in the dB value (single precision, up to 100 dB)
// moves the gain by up to some 12 units: allow 16. The stereo form runs the
// same arithmetic as the one-channel run form, only the two channels' steps
// interleaved: it must match that form bit for bit.
TEST_P (DynCompressorRuns, RunFormsGiveThePerSampleGains)
{
    const auto& c = GetParam();

    const auto reference = renderRuns (c, [] (Compressor& compressor, const double* const* keys,
                                              double* const* samples, float* const* gains, int n)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < n; ++i)
            {
                int rangeActive = 0;
                samples[ch][i] = compressor.processSampleWithSideChain (ch, keys[ch][i], samples[ch][i], rangeActive);
                gains[ch][i] = compressor.getGainFactor();
            }
        }
    });

    const auto fast = renderRuns (c, [] (Compressor& compressor, const double* const* keys,
                                         double* const* samples, float* const* gains, int n)
    {
        for (int ch = 0; ch < 2; ++ch)
            compressor.processBlockWithSideChain (ch, keys[ch], samples[ch], n, gains[ch]);
    });

    const auto stereo = renderRuns (c, [] (Compressor& compressor, const double* const* keys,
                                           double* const* samples, float* const* gains, int n)
    {
        compressor.processStereoBlockWithSideChain (keys, samples, n, gains);
    });

    const auto unity = c.setting.ratio == 1.0;
    int64_t largest = 0;

    for (int ch = 0; ch < 2; ++ch)
    {
        for (size_t i = 0; i < reference.gains[ch].size(); ++i)
        {
            const auto distance = ulpDistance (reference.gains[ch][i], fast.gains[ch][i]);
            largest = std::max (largest, distance);
            ASSERT_LE (distance, unity ? 0 : 16) << ch << ", " << i << ": " << reference.gains[ch][i] << " vs " << fast.gains[ch][i];
            ASSERT_EQ (fast.samples[ch][i], fast.inputs[ch][i] * (double) fast.gains[ch][i]) << ch << ", " << i;
            ASSERT_EQ (stereo.gains[ch][i], fast.gains[ch][i]) << ch << ", " << i;
            ASSERT_EQ (stereo.samples[ch][i], fast.samples[ch][i]) << ch << ", " << i;
        }
    }

    RecordProperty ("largestGainDifferenceInUnits", std::to_string (largest));
}

namespace
{
    std::vector<RunCase> compressorRunCases()
    {
        const Setting settings[] {
            { "hardKnee",          Mode::compressor, -20.0, 4.0,    0.0, 50.0, false, false },
            { "softKneeAutomatic", Mode::compressor, -20.0, 1.8,    1.8, 50.0, true,  false },
            { "kneePastFullScale", Mode::compressor,  -2.0, 8.0,   10.0, 12.0, false, false },
            { "expanderKnee",      Mode::expander,   -40.0, 3.0,   10.0, 30.0, false, false },
            { "expanderNoRange",   Mode::expander,   -30.0, 2.0,    0.0, 120.0, false, false },
            { "ratioOne",          Mode::compressor, -60.0, 1.0,    6.0, 50.0, true,  false },
            { "noThreshold",       Mode::compressor, -250.0, 2.0,   0.0, 50.0, false, false },
            { "randomTimes",       Mode::compressor, -30.0, 4.0,    3.0, 50.0, false, true },
            { "randomFromHalfway", Mode::compressor, -30.0, 4.0,    3.0, 50.0, false, false, true },
        };

        std::vector<RunCase> cases;

        for (const auto& setting : settings)
            for (const auto key : { Key::noise, Key::sine, Key::silence, Key::denormals, Key::fullScale, Key::bursts })
                for (const auto& [rate, blockSize] : { std::pair { 48000.0, 512 }, std::pair { 44100.0, 1 },
                                                       std::pair { 96000.0, 333 } })
                    cases.push_back ({ setting, key, rate, blockSize });

        return cases;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, DynCompressorRuns, ::testing::ValuesIn (compressorRunCases()));

// The level-direction memory is shared by the channels: two one-channel calls
// track all of channel 0's levels, then channel 1's. Here channel 0 rises on
// its last sample and channel 1 falls after its first, so after the block the
// level is falling in that order, while tracking run by run, channel 1's
// last run after channel 0's, would leave it rising. A rise in the next block
// then draws a release only in the right order.
TEST (DynCompressor, StereoFormKeepsTheLevelDirectionOfTwoOneChannelCalls)
{
    constexpr int blockSize = 512;
    constexpr double timesMs = 0.001; // the level follows the key at once

    const auto makeCompressor = []
    {
        auto compressor = std::make_unique<Compressor>();
        compressor->setThreshold (-30.0);
        compressor->setRatio (4.0);
        compressor->setAttack (timesMs);
        compressor->setRelease (timesMs);
        compressor->setRandomSeed (11);
        compressor->prepare (stereoSpec (sampleRate, blockSize));
        return compressor;
    };

    auto twoCalls = makeCompressor();
    auto stereo = makeCompressor();

    std::vector<double> keys[2] { std::vector<double> (blockSize, SignalTestUtils::fromDb (-20.0)),
                                  std::vector<double> (blockSize, SignalTestUtils::fromDb (-10.0)) };
    keys[0].back() = SignalTestUtils::fromDb (-10.0);
    keys[1].front() = SignalTestUtils::fromDb (-3.0);
    std::vector<double> samples[2] { std::vector<double> (blockSize, 0.5), std::vector<double> (blockSize, 0.5) };

    for (int ch = 0; ch < 2; ++ch)
        twoCalls->processBlockWithSideChain (ch, keys[ch].data(), samples[ch].data(), blockSize);

    const double* keyPointers[] { keys[0].data(), keys[1].data() };
    double* samplePointers[] { samples[0].data(), samples[1].data() };
    stereo->processStereoBlockWithSideChain (keyPointers, samplePointers, blockSize);

    for (auto* compressor : { twoCalls.get(), stereo.get() })
    {
        compressor->setRandomRelease (true);
        int rangeActive = 0;
        compressor->processSampleWithSideChain (0, SignalTestUtils::fromDb (-3.0), 0.5, rangeActive);
    }

    ASSERT_NE (twoCalls->getDetector().getReleaseTime(), timesMs); // the rise was a turn
    EXPECT_EQ (stereo->getDetector().getReleaseTime(), twoCalls->getDetector().getReleaseTime());
}

//==============================================================================
// The vector scan for the last turn of the rounded level against the plain
// scan from the end: long steady stretches, quiet stretches below the floor,
// turns at the very start (against the level before the run) and NaN levels.
TEST (LevelTurnExactness, VectorScanFindsThePlainScansTurn)
{
    juce::Random random (41);
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    int turnsFound = 0;

    for (int trial = 0; trial < 3000; ++trial)
    {
        const auto n = random.nextInt (200);
        std::vector<double> levels ((size_t) n), rounded ((size_t) n);
        auto level = -30.0;

        // Steady stretches of random length, some below the floor, some NaN.
        for (int i = 0; i < n; ++i)
        {
            if (random.nextInt (1 + trial % 64) == 0)
                level = random.nextInt (20) == 0 ? nan : -80.0 + random.nextDouble() * 80.0;

            levels[(size_t) i] = level;
            rounded[(size_t) i] = std::round (level);
        }

        const auto before = random.nextBool() ? -999.0 : std::round (-80.0 + random.nextDouble() * 80.0);
        const auto expected = ReferenceForms::plainLastLevelTurn (levels.data(), rounded.data(), before, -60.0, n);
        ASSERT_EQ (CompressorKernels::lastLevelTurn (levels.data(), rounded.data(), before, -60.0, n), expected)
            << "trial " << trial << ", " << n << " levels";
        turnsFound += expected >= 0 ? 1 : 0;
    }

    EXPECT_GT (turnsFound, 1000); // the table holds turns as well as runs without one
}

// A vector whose every lane is left alone by the curve takes a short way to
// its gains. Each quiet envelope (unity for the compressor, loud for the
// expander) must get the same gain there as beside a sample the curve acts on,
// where the full computation runs on it: quiet runs against runs with every
// other envelope acting, for each mode, a knee or none and a range (negative
// ranges included, where the floor lies above unity).
TEST (UnityGainExactness, QuietVectorsGetTheFullComputationsGains)
{
    for (const auto expanding : { false, true })
        for (const auto knee : { false, true })
            for (const auto rangeDb : { 40.0, 0.0, -3.0 })
            {
                CompressorKernels::GainCurve curve {};
                curve.thresholdGain = 0.1;
                curve.thresholdInverse = 10.0;
                curve.exponent = expanding ? 0.75f : -0.75f;
                curve.expanding = expanding;
                curve.logThresholdInverse = std::log (10.0);
                curve.kneeActive = knee;
                curve.kneeStartDb = -23.0;
                curve.kneeEndDb = -17.0;
                curve.kneeBoundGain = expanding ? 0.1412538f : 0.0707946f;
                curve.kneeScale = expanding ? (double) curve.kneeBoundGain : (double) (1.0f / curve.kneeBoundGain);
                curve.logKneeScale = expanding ? -std::log (curve.kneeScale) : std::log (curve.kneeScale);
                curve.kneeExponent = 0.5f * curve.exponent;
                curve.rangeDb = rangeDb;
                curve.floorGain = (float) juce::Decibels::decibelsToGain (-rangeDb, -100.0);

                constexpr int n = 64;
                juce::Random random (5);
                double alone[n], mixed[n], levels[n], rounded[n];
                float aloneGains[n], mixedGains[n];

                for (int i = 0; i < n; ++i)
                {
                    // Unity: well below the knee (compressor) or above it (expander).
                    const auto quiet = expanding ? 0.2 + random.nextDouble() : random.nextDouble() * 0.05;
                    const auto acting = expanding ? random.nextDouble() * 0.05 : 0.2 + random.nextDouble();
                    alone[i] = quiet;
                    mixed[i] = i % 2 == 0 ? acting : quiet;
                }

                CompressorKernels::gainRun (curve, alone, aloneGains, levels, rounded, n);
                CompressorKernels::gainRun (curve, mixed, mixedGains, levels, rounded, n);

                for (int i = 1; i < n; i += 2)
                    ASSERT_EQ (std::memcmp (&aloneGains[i], &mixedGains[i], sizeof (float)), 0)
                        << expanding << knee << rangeDb << ", " << i << ": " << aloneGains[i] << " vs " << mixedGains[i];

                EXPECT_EQ (aloneGains[1], 1.0f); // a floor above unity still leaves at most 1
            }
}

// The run reports the first gain it leaves to the plain form (an envelope
// whose power lies beyond the vector form's range, or the part of a run too
// short for a whole vector), so the holder starts its plain pass there: no
// marked gain may lie before it, and it must be one.
TEST (PlainFormStartExactness, FirstMarkedGainIsTheOneReported)
{
    CompressorKernels::GainCurve curve {};
    curve.thresholdGain = 0.1;
    curve.thresholdInverse = 10.0;
    curve.exponent = -0.75f;
    curve.logThresholdInverse = std::log (10.0);
    curve.rangeDb = 100.0;
    curve.floorGain = 1.0e-5f;

    for (const int n : { 64, 61, 3, 0 })
        for (const int huge : { -1, 0, 5, 37, 60, 63 })
            for (const auto steady : { 0.5, 0.01 }) // acting, or unity everywhere else
            {
                std::vector<double> envelopes ((size_t) n, steady), levels ((size_t) n), rounded ((size_t) n);
                std::vector<float> gains ((size_t) n);

                if (huge >= 0 && huge < n)
                    envelopes[(size_t) huge] = 1.0e300;

                const auto reported = CompressorKernels::gainRun (curve, envelopes.data(), gains.data(), levels.data(),
                                                                  rounded.data(), n);
                int firstMarked = n;

                for (int i = n - 1; i >= 0; --i)
                    if (std::isnan (gains[(size_t) i]))
                        firstMarked = i;

                ASSERT_EQ (reported, firstMarked) << n << ", " << huge << ", " << steady;
            }
}
