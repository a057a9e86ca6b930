/*
 * Tests the two-stage limiter from outside and against a reference. The first group checks that a
 * loud sine stays under the ceiling across rates, ceilings and block sizes. It also checks that a
 * steady level above the first stage's threshold is compressed 4:1, that a new threshold applies
 * from the next block, and that bypassed, empty, extra-channel and NaN blocks leave the output
 * sane. The second group builds two MCompressor stages by hand and requires the fused series
 * routine, and the limiter itself, to match ReferenceForms' plain stage-after-stage form bit for
 * bit. Every test feeds audio as consecutive sub-blocks of one buffer, and the last sub-block may
 * be shorter.
 */
#include "dsp/MLimiter.h"
#include "support/ReferenceForms.h"
#include "support/SignalTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using Limiter = MLimiter<double>;

    // One parameter set; blockSize is both the maximum passed to prepare and the slice length used
    // when processing.
    struct CeilingCase
    {
        double sampleRate;
        double ceilingDb;
        int blockSize;
    };

    // gtest finds this overload by argument-dependent lookup, so a failing case prints its rate,
    // ceiling and block size instead of raw bytes.
    void PrintTo (const CeilingCase& c, std::ostream* os)
    {
        *os << c.sampleRate << " Hz, ceiling " << c.ceilingDb << " dB, blocks of " << c.blockSize;
    }

    class DynLimiterCeiling : public ::testing::TestWithParam<CeilingCase> {};

    // Each slice is an AudioBlock over the buffer's own channel pointers at an offset, so the
    // limiter writes in place. For example, 11025 samples in blocks of 512 give 21 full blocks and
    // a last one of 273.
    void processInBlocks (Limiter& limiter, juce::AudioBuffer<double>& buffer, int blockSize)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            // Clips the final slice so it never runs past the end of the buffer.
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
    // Half a second of audio per channel.
    juce::AudioBuffer<double> buffer (2, (int) (c.sampleRate / 2));
    SignalTestUtils::fillSine (buffer, 997.0, c.sampleRate, amplitude);
    processInBlocks (limiter, buffer, c.blockSize);

    const auto ceiling = SignalTestUtils::fromDb (c.ceilingDb);
    // At a -6 dB ceiling: 0.501 * (4 / 0.501)^(1/1000) ≈ 0.502, and the 0.05 dB margin raises that
    // to about 0.505, leaving room for the attack lag.
    const auto bound = ceiling * std::pow (amplitude / ceiling, 1.0 / 1000.0) * SignalTestUtils::fromDb (0.05);
    // Ten milliseconds, for example 441 samples at 44100 Hz; peaks before this are not checked.
    const auto attackEnd = (int) (0.01 * c.sampleRate);
    auto peak = 0.0;

    // Takes the largest absolute sample over both channels.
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
        // Names use only the integer rate and block size, so two cases sharing both would get the
        // same name; here every rate differs.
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

    // The same limiter runs both levels without a reset, so the 0.5 check relies on the full
    // second of audio for the gain to recover.
    for (const auto level : { 1.0, 0.5 })
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), level, buffer.getNumSamples());

        processInBlocks (limiter, buffer, 512);

        const auto levelDb = SignalTestUtils::toDb (level);
        // For level 1.0 (0 dB): -1 + (0 + 1) / 4 = -0.75 dB. For 0.5 (about -6.02 dB), which is
        // below -1, the level is expected unchanged.
        const auto expectedDb = levelDb > -1.0 ? -1.0 + (levelDb + 1.0) / 4.0 : levelDb;
        // The last sample of the buffer is read, after the gain has had the whole second to
        // settle.
        EXPECT_NEAR (SignalTestUtils::toDb (buffer.getSample (1, buffer.getNumSamples() - 1)), expectedDb, 1.0e-3);
    }
}

TEST (DynLimiter, ThresholdSetWhileRunningTakesEffectAtTheNextBlock)
{
    Limiter limiter;
    // No threshold is set before the first run, so the default must leave a -6 dB level untouched.
    limiter.prepare ({ 48000.0, 64, 1 });

    juce::AudioBuffer<double> buffer (1, 4800);
    // Refills every time because processing overwrites the buffer. 4800 samples in blocks of 64
    // make 75 blocks, and the result is the level of the final sample.
    const auto run = [&]
    {
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5, buffer.getNumSamples());
        processInBlocks (limiter, buffer, 64);
        return SignalTestUtils::toDb (buffer.getSample (0, buffer.getNumSamples() - 1));
    };

    EXPECT_NEAR (run(), SignalTestUtils::toDb (0.5), 1.0e-6);
    limiter.setThreshold (-12.0);
    // Only the second stage acts here: about 5.98 dB of excess at 1000:1 leaves roughly 0.006 dB
    // over -12, well inside 0.05.
    EXPECT_NEAR (run(), -12.0, 0.05);
    EXPECT_EQ (limiter.getThreshold(), -12.0);
}

TEST (DynLimiter, BypassedEmptyAndOddBlocksAreSafe)
{
    Limiter limiter;
    limiter.setThreshold (-20.0);
    limiter.prepare ({ 44100.0, 16, 2 });

    // Three channels against two prepared, with exactly the prepared block length of 16.
    juce::AudioBuffer<double> buffer (3, 16);
    SignalTestUtils::fillSine (buffer, 1000.0, 44100.0, 1.0);
    // An untouched copy to compare against bit for bit.
    juce::AudioBuffer<double> original (buffer);

    juce::dsp::AudioBlock<double> block (buffer);
    juce::dsp::ProcessContextReplacing<double> bypassed (block);
    // A bypassed context must leave all three channels exactly as they were.
    bypassed.isBypassed = true;
    limiter.process (bypassed);

    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));

    // An empty block, then a block with a channel more than prepared: the extra
    // channel passes untouched, NaN input does not stick.
    auto empty = block.getSubBlock (0, 0);
    // A zero-length sub-block must be accepted without touching state or data.
    limiter.process (juce::dsp::ProcessContextReplacing<double> (empty));
    // A single NaN goes into channel 0 at sample 3.
    buffer.setSample (0, 3, std::nan (""));
    limiter.process (juce::dsp::ProcessContextReplacing<double> (block));

    for (int i = 0; i < 16; ++i)
        ASSERT_EQ (buffer.getSample (2, i), original.getSample (2, i));

    // A fresh sine after the NaN block; every output must be finite, so the NaN must not persist
    // in the stages' state.
    SignalTestUtils::fillSine (buffer, 1000.0, 44100.0, 1.0);
    limiter.process (juce::dsp::ProcessContextReplacing<double> (block));
    EXPECT_TRUE (SignalTestUtils::allFinite (buffer));
}

//==============================================================================
namespace
{
    using ReferenceForms::Signal;
    using Stage = MCompressor<double>;

    // Describes one comparison: the signal shape, the rate, the block size, the two channel counts
    // and the second stage's ceiling.
    struct SeriesCase
    {
        Signal signal;
        double sampleRate;
        int blockSize;
        int channels;         // of the block
        int preparedChannels; // of the stages
        double ceilingDb;
    };

    void PrintTo (const SeriesCase& c, std::ostream* os)
    {
        *os << ReferenceForms::nameOf (c.signal) << ", " << c.sampleRate << " Hz, blocks of " << c.blockSize << ", "
            << c.channels << " channels (" << c.preparedChannels << " prepared), ceiling " << c.ceilingDb << " dB";
    }

    // The limiter's stages, set as the limiter sets them.
    void setUpStages (Stage& first, Stage& second, const SeriesCase& c)
    {
        // Stages are prepared with preparedChannels, which can be smaller than the block's channel
        // count.
        const juce::dsp::ProcessSpec spec { c.sampleRate, (juce::uint32) c.blockSize, (juce::uint32) c.preparedChannels };

        for (auto* stage : { &first, &second })
            stage->prepare (spec);

        // The first stage is fixed at -1 dB, 4:1, 2 ms attack and 200 ms release. The second stage
        // follows the case's ceiling at 1000:1 with a 0.001 ms attack and 10 ms release.
        first.setThreshold (-1.0);
        first.setRatio (4.0);
        first.setAttack (2.0);
        first.setRelease (200.0);
        second.setThreshold (c.ceilingDb);
        second.setRatio (1000.0);
        second.setAttack (0.001);
        second.setRelease (10.0);
    }

    // Six signals times two rates times three block sizes give 36 stereo cases, plus three
    // channel-layout cases. Noise gets a -12 dB ceiling and the other signals -3 dB.
    std::vector<SeriesCase> seriesCases()
    {
        std::vector<SeriesCase> cases;

        for (auto signal : { Signal::noise, Signal::sines, Signal::silence, Signal::denormals, Signal::fullScale,
                             Signal::nonFinite })
            for (auto rate : { 44100.0, 96000.0 })
                for (auto blockSize : { 1, 37, 512 })
                    cases.push_back ({ signal, rate, blockSize, 2, 2, signal == Signal::noise ? -12.0 : -3.0 });

        // One channel, and a block with more channels than the stages have.
        cases.push_back ({ Signal::noise, 48000.0, 64, 1, 1, -6.0 });
        cases.push_back ({ Signal::sines, 48000.0, 64, 3, 3, -6.0 });
        // Three block channels against two prepared drives the extra-channel path of both forms.
        cases.push_back ({ Signal::noise, 48000.0, 64, 3, 2, -6.0 });
        return cases;
    }

    class DynLimiterExactness : public ::testing::TestWithParam<SeriesCase> {};
}

// The two stages fused into one loop over the samples, two channels at a time,
// do the same operations per channel in the same order as the plain stage after
// stage: the samples and each stage's last gain are the same bit for bit.
TEST_P (DynLimiterExactness, FusedStagesGiveThePlainStagesResult)
{
    const auto& c = GetParam();
    // Two identically set pairs, so each form keeps its own state and neither can influence the
    // other.
    Stage plainFirst, plainSecond, fusedFirst, fusedSecond;
    setUpStages (plainFirst, plainSecond, c);
    setUpStages (fusedFirst, fusedSecond, c);

    juce::AudioBuffer<double> plain (c.channels, 2048);
    ReferenceForms::fill (plain, c.signal, 7);
    // Loud enough for both stages to act on most of the noise.
    if (c.signal == Signal::noise)
        plain.applyGain (2.0);

    // The fused side starts from an exact copy of the plain input.
    juce::AudioBuffer<double> fused (plain);

    for (int start = 0; start < plain.getNumSamples(); start += c.blockSize)
    {
        const auto n = std::min (c.blockSize, plain.getNumSamples() - start);
        // Every stage gets beginBlock at each block boundary, the same for both forms, so any
        // per-block setup matches.
        for (auto* stage : { &plainFirst, &plainSecond, &fusedFirst, &fusedSecond })
            stage->beginBlock();

        // Wraps the same channel pointers at offset start with length n, so the plain form also
        // writes into its buffer in place.
        juce::AudioBuffer<double> plainBlock (plain.getArrayOfWritePointers(), c.channels, start, n);
        ReferenceForms::plainHardKneeSeries (plainFirst, plainSecond, plainBlock);

        juce::dsp::AudioBlock<double> fusedBlock (fused.getArrayOfWritePointers(), (size_t) c.channels,
                                                  (size_t) start, (size_t) n);
        Stage::processHardKneeSeries (fusedFirst, fusedSecond, fusedBlock);

        // Gains are compared with exact equality, and the ASSERT stops at the first block where
        // the forms diverge.
        ASSERT_EQ (plainFirst.getGainFactor(), fusedFirst.getGainFactor()) << "block at " << start;
        ASSERT_EQ (plainSecond.getGainFactor(), fusedSecond.getGainFactor()) << "block at " << start;
    }

    // firstDifference must return -1 for every channel, meaning no sample differs.
    for (int ch = 0; ch < c.channels; ++ch)
        EXPECT_EQ (ReferenceForms::firstDifference (plain, fused, ch), -1) << "channel " << ch;

    // For noise the final gain must have dropped below 0.9, which proves limiting happened; other
    // signals only need a loose bound of 1.1.
    EXPECT_LT (plainSecond.getGainFactor(), c.signal == Signal::noise ? 0.9f : 1.1f); // the noise is limited
}

INSTANTIATE_TEST_SUITE_P (Table, DynLimiterExactness, ::testing::ValuesIn (seriesCases()));

// The limiter itself runs the fused form.
TEST (LimiterExactness, LimiterRunsItsStagesAsThePlainFormDoes)
{
    // A single block of 512 samples, equal to the size the limiter is prepared with.
    const SeriesCase c { Signal::noise, 48000.0, 512, 2, 2, -9.0 };
    Stage first, second;
    setUpStages (first, second, c);
    Limiter limiter;
    // The threshold and the 10 ms release match what setUpStages gives the second stage.
    limiter.setThreshold (c.ceilingDb);
    limiter.setRelease (10.0);
    limiter.prepare ({ c.sampleRate, 512, 2 });

    juce::AudioBuffer<double> plain (2, 512);
    ReferenceForms::fill (plain, Signal::noise, 3);
    juce::AudioBuffer<double> limited (plain);

    // The plain side needs explicit beginBlock calls; the limiter's process is given only the
    // block.
    first.beginBlock();
    second.beginBlock();
    ReferenceForms::plainHardKneeSeries (first, second, plain);
    juce::dsp::AudioBlock<double> block (limited);
    limiter.process (juce::dsp::ProcessContextReplacing<double> (block));

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (ReferenceForms::firstDifference (plain, limited, ch), -1) << "channel " << ch;

    // The limiter's exposed stage gains must equal the reference stages' gains exactly.
    EXPECT_EQ (limiter.getFirstStageGain(), first.getGainFactor());
    EXPECT_EQ (limiter.getSecondStageGain(), second.getGainFactor());
}
