#include "dsp/MLimiter.h"
#include "support/SignalTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using Limiter = MLimiter<double>;

    struct CeilingCase
    {
        double sampleRate;
        double ceilingDb;
        int blockSize;
    };

    void PrintTo (const CeilingCase& c, std::ostream* os)
    {
        *os << c.sampleRate << " Hz, ceiling " << c.ceilingDb << " dB, blocks of " << c.blockSize;
    }

    class DynLimiterCeiling : public ::testing::TestWithParam<CeilingCase> {};

    void processInBlocks (Limiter& limiter, juce::AudioBuffer<double>& buffer, int blockSize)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto n = std::min (blockSize, buffer.getNumSamples() - start);
            juce::dsp::AudioBlock<double> block (buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels(),
                                                 (size_t) start, (size_t) n);
            limiter.process (juce::dsp::ProcessContextReplacing<double> (block));
        }
    }
}

// A sine 12 dB over full scale stays at the ceiling once the attack has passed.
// The second stage's 1000:1 ratio lets a peak through by (peak / ceiling)^(1/1000)
// at most, and its 0.001 ms attack lags a little at the highest rates.
TEST_P (DynLimiterCeiling, LoudSineNeverPassesTheCeilingAfterTheAttack)
{
    const auto& c = GetParam();
    Limiter limiter;
    limiter.setThreshold (c.ceilingDb);
    limiter.setRelease (10.0);
    limiter.prepare ({ c.sampleRate, (juce::uint32) c.blockSize, 2 });

    const auto amplitude = 4.0;
    juce::AudioBuffer<double> buffer (2, (int) (c.sampleRate / 2));
    SignalTestUtils::fillSine (buffer, 997.0, c.sampleRate, amplitude);
    processInBlocks (limiter, buffer, c.blockSize);

    const auto ceiling = SignalTestUtils::fromDb (c.ceilingDb);
    const auto bound = ceiling * std::pow (amplitude / ceiling, 1.0 / 1000.0) * SignalTestUtils::fromDb (0.05);
    const auto attackEnd = (int) (0.01 * c.sampleRate);
    auto peak = 0.0;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = attackEnd; i < buffer.getNumSamples(); ++i)
            peak = std::max (peak, std::abs (buffer.getSample (ch, i)));

    EXPECT_LE (peak, bound);
    EXPECT_GE (peak, ceiling * SignalTestUtils::fromDb (-0.5)); // it limits, it does not mute
}

INSTANTIATE_TEST_SUITE_P (RatesAndCeilings, DynLimiterCeiling, ::testing::Values (
    CeilingCase { 22050.0, -6.0, 512 },
    CeilingCase { 44100.0, -3.0, 1 },
    CeilingCase { 48000.0, -1.0, 512 },
    CeilingCase { 96000.0, -0.1, 333 },
    CeilingCase { 192000.0, -3.0, 2048 }),
    [] (const ::testing::TestParamInfo<CeilingCase>& param)
    {
        return std::to_string ((int) param.param.sampleRate) + "HzBlock" + std::to_string (param.param.blockSize);
    });

// A steady full-scale level sits 1 dB over the first stage's threshold, which
// takes 3/4 of that away; the second stage at 0 dBFS leaves the rest alone.
TEST (DynLimiter, FirstStageCompressesFourToOneAboveMinusOneDecibel)
{
    Limiter limiter;
    limiter.setThreshold (0.0);
    limiter.prepare ({ 48000.0, 512, 2 });

    juce::AudioBuffer<double> buffer (2, 48000);

    for (const auto level : { 1.0, 0.5 })
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), level, buffer.getNumSamples());

        processInBlocks (limiter, buffer, 512);

        const auto levelDb = SignalTestUtils::toDb (level);
        const auto expectedDb = levelDb > -1.0 ? -1.0 + (levelDb + 1.0) / 4.0 : levelDb;
        EXPECT_NEAR (SignalTestUtils::toDb (buffer.getSample (1, buffer.getNumSamples() - 1)), expectedDb, 1.0e-3);
    }
}

TEST (DynLimiter, ThresholdSetWhileRunningTakesEffectAtTheNextBlock)
{
    Limiter limiter;
    limiter.prepare ({ 48000.0, 64, 1 });

    juce::AudioBuffer<double> buffer (1, 4800);
    const auto run = [&]
    {
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5, buffer.getNumSamples());
        processInBlocks (limiter, buffer, 64);
        return SignalTestUtils::toDb (buffer.getSample (0, buffer.getNumSamples() - 1));
    };

    EXPECT_NEAR (run(), SignalTestUtils::toDb (0.5), 1.0e-6);
    limiter.setThreshold (-12.0);
    EXPECT_NEAR (run(), -12.0, 0.05);
    EXPECT_EQ (limiter.getThreshold(), -12.0);
}

TEST (DynLimiter, BypassedEmptyAndOddBlocksAreSafe)
{
    Limiter limiter;
    limiter.setThreshold (-20.0);
    limiter.prepare ({ 44100.0, 16, 2 });

    juce::AudioBuffer<double> buffer (3, 16);
    SignalTestUtils::fillSine (buffer, 1000.0, 44100.0, 1.0);
    juce::AudioBuffer<double> original (buffer);

    juce::dsp::AudioBlock<double> block (buffer);
    juce::dsp::ProcessContextReplacing<double> bypassed (block);
    bypassed.isBypassed = true;
    limiter.process (bypassed);

    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));

    // An empty block, then a block with a channel more than prepared: the extra
    // channel passes untouched, NaN input does not stick.
    auto empty = block.getSubBlock (0, 0);
    limiter.process (juce::dsp::ProcessContextReplacing<double> (empty));
    buffer.setSample (0, 3, std::nan (""));
    limiter.process (juce::dsp::ProcessContextReplacing<double> (block));

    for (int i = 0; i < 16; ++i)
        ASSERT_EQ (buffer.getSample (2, i), original.getSample (2, i));

    SignalTestUtils::fillSine (buffer, 1000.0, 44100.0, 1.0);
    limiter.process (juce::dsp::ProcessContextReplacing<double> (block));
    EXPECT_TRUE (SignalTestUtils::allFinite (buffer));
}
