/*
 * Tests the master gain stage. setGain sets a target that process reaches by a linear ramp across
 * the next block, and the gain then holds flat; setGainImmediately skips the ramp. Expected values
 * use the gains rounded to float, since the ramp runs between single-precision values. One test
 * checks the result bit for bit against a plain per-sample multiply, with zeros, denormals,
 * infinities and NaN mixed into the input. Other cases cover processing one chosen channel, blocks
 * with nothing to multiply, NaN samples, and a second thread writing targets while blocks run.
 */
#include "dsp/MasterGain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <thread>
#include <utility>

namespace
{
// Fills every channel with ones, so after process each sample equals the gain applied at its
// position.
juce::AudioBuffer<double> ones (int channels, int samples)
{
    juce::AudioBuffer<double> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0, samples);
    return b;
}

// The gains are single-precision values: the ramp runs between them as floats.
double asFloat (double g)
{
    // For example, 0.1 becomes 0.100000001490116119384765625, which is why the expected values use
    // the rounded g0 and g1 and not the raw case values.
    return (double) (float) g;
}

// One ramp to check: the starting gain, the target and the block length.
struct RampCase
{
    double from;
    double to;
    int numSamples;
};

std::ostream& operator<< (std::ostream& os, const RampCase& c)
{
    return os << c.from << " -> " << c.to << " over " << c.numSamples;
}
} // namespace

// The gain starts at 1, so the step is (0.5 - 1) / 4 = -0.125 a sample. The block reads 1, 0.875,
// 0.75, 0.625 and stops one step short of 0.5.
TEST (GainRamp, OneToHalfOverFourSamples)
{
    MasterGain gain;
    gain.setGain (0.5);

    auto b = ones (1, 4);
    gain.process (b);

    EXPECT_EQ (b.getSample (0, 0), 1.0);
    EXPECT_EQ (b.getSample (0, 1), 0.875);
    EXPECT_EQ (b.getSample (0, 2), 0.75);
    EXPECT_EQ (b.getSample (0, 3), 0.625);
}

class GainRampCases : public ::testing::TestWithParam<RampCase> {};

// Sample k gets from + k * (to - from) / n, so the last sample is one step short of the target.
// The second channel must get the same gain, and the block that follows must be flat at the
// target.
TEST_P (GainRampCases, RampsLinearlyAcrossTheBlockThenHoldsTheTarget)
{
    const auto c = GetParam();
    MasterGain gain;
    gain.setGainImmediately (c.from);
    gain.setGain (c.to);

    auto b = ones (2, c.numSamples);
    gain.process (b);

    const auto g0 = asFloat (c.from), g1 = asFloat (c.to);
    for (int k = 0; k < c.numSamples; ++k)
    {
        const auto expected = g0 + (double) k * (g1 - g0) / c.numSamples;
        ASSERT_NEAR (b.getSample (0, k), expected, 1e-12) << "sample " << k;
        ASSERT_EQ (b.getSample (1, k), b.getSample (0, k)) << "sample " << k;
    }

    // getCurrentGain reports the double that was set, not its float rounding.
    EXPECT_EQ (gain.getCurrentGain(), c.to);

    auto next = ones (1, 8);
    gain.process (next);
    for (int k = 0; k < 8; ++k)
        ASSERT_EQ (next.getSample (0, k), g1) << "sample " << k;
}

// The cases include a flat ramp (3 to 3), a one-sample block, a rise from zero and a 4096-sample
// fall from 100.
INSTANTIATE_TEST_SUITE_P (GainRamp, GainRampCases,
                          ::testing::Values (RampCase { 1.0, 0.5, 4 },
                                             RampCase { 0.0, 2.0, 7 },
                                             RampCase { 1.2589254117941673, 0.1, 512 },
                                             RampCase { 3.0, 3.0, 16 },
                                             RampCase { 0.7, 0.0, 1 },
                                             RampCase { 100.0, 0.0, 4096 }));

// The ramp's plain form: each sample times the gain of its position alone.
TEST (GainRampExactness, GivesEachSampleItsOwnGainBitForBit)
{
    // These values are planted at every 13th sample starting at index 5, cycling through the list,
    // so each special value meets a different ramp position.
    const double specials[] = { 0.0, -0.0, 1e-310, -3e-320, 1.0, -1.0, 1e300,
                                std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };
    const std::pair<double, double> ramps[] = { { 1.0, 1.0 }, { 1.0, 0.5 }, { 0.0, 2.0 }, { 1.2589254117941673, 0.1 },
                                                { 100.0, 0.0 }, { 0.0, 0.0 }, { 1e-30, 3.0 },
                                                // Steady gains take the constant pass, a negative zero the ramp.
                                                { 0.5, 0.5 }, { -0.0, -0.0 }, { -2.0, -2.0 }, { 1e30, 1e30 } };
    juce::Random random (99);

    for (const auto& [from, to] : ramps)
        for (const int n : { 1, 2, 3, 16, 511, 512, 1025 })
        {
            MasterGain gain;
            gain.setGainImmediately (from);
            gain.setGain (to);

            juce::AudioBuffer<double> b (2, n);
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < n; ++k)
                    b.setSample (c, k, k % 13 == 5 ? specials[(size_t) (k / 13) % std::size (specials)]
                                                   : random.nextDouble() * 4.0 - 2.0);

            auto expected = b;
            const auto g0 = asFloat (from), g1 = asFloat (to);
            // This follows the ramp's own arithmetic: the difference of the float gains divided by
            // n, with n taken through float.
            const auto step = (g1 - g0) / (double) (float) n;
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < n; ++k)
                    expected.setSample (c, k, expected.getSample (c, k) * (g0 + (double) k * step));

            gain.process (b);

            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < n; ++k)
                {
                    const auto got = b.getSample (c, k), want = expected.getSample (c, k);
                    // memcmp makes the sign of zero and denormal bits count. NaN is accepted on
                    // both sides by isnan, since NaN never compares equal and its bits are not
                    // checked.
                    ASSERT_TRUE (std::memcmp (&got, &want, sizeof (double)) == 0 || (std::isnan (got) && std::isnan (want)))
                        << from << " -> " << to << " over " << n << ", channel " << c << ", sample " << k
                        << ": " << got << " against " << want;
                }
        }
}

TEST (GainRamp, ImmediateGainAppliesFlatFromTheFirstSample)
{
    MasterGain gain;
    gain.setGainImmediately (0.25);

    auto b = ones (2, 16);
    gain.process (b);

    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 16; ++k)
            ASSERT_EQ (b.getSample (c, k), 0.25);
}

TEST (GainRamp, OneChannelIsRampedAndTheOtherLeftAlone)
{
    MasterGain gain;
    gain.setGain (0.5);

    auto b = ones (2, 4);
    // Only channel 1 is processed. Channel 0 keeps its ones, yet the gain still ends at the
    // target.
    gain.process (b, 1);

    for (int k = 0; k < 4; ++k)
        ASSERT_EQ (b.getSample (0, k), 1.0);
    EXPECT_EQ (b.getSample (1, 1), 0.875);
    EXPECT_EQ (gain.getCurrentGain(), 0.5);
}

TEST (GainRamp, NothingToMultiplyStillMovesTheGainToTheTarget)
{
    // An empty block, a channel the buffer lacks and a cleared buffer all skip
    // the multiplication; the next block then starts at the target, flat.
    auto checkNextBlockIsFlat = [] (MasterGain& gain, double target)
    {
        auto b = ones (1, 4);
        gain.process (b);
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ (b.getSample (0, k), target) << k;
    };

    MasterGain emptyBlock;
    emptyBlock.setGain (0.5);
    juce::AudioBuffer<double> empty (2, 0);
    emptyBlock.process (empty);
    checkNextBlockIsFlat (emptyBlock, 0.5);

    MasterGain missingChannel;
    missingChannel.setGain (2.0);
    auto mono = ones (1, 4);
    // A one-channel buffer has no channel 3, so no sample is touched.
    missingChannel.process (mono, 3);
    EXPECT_EQ (mono.getSample (0, 3), 1.0);
    checkNextBlockIsFlat (missingChannel, 2.0);

    MasterGain cleared;
    cleared.setGain (4.0);
    juce::AudioBuffer<double> silent (2, 8);
    silent.clear();
    cleared.process (silent);
    // The buffer is still flagged as cleared, so nothing was written into it.
    EXPECT_TRUE (silent.hasBeenCleared());
    checkNextBlockIsFlat (cleared, 4.0);
}

TEST (GainRamp, NonFiniteSamplesStayConfinedToTheirOwnPositions)
{
    MasterGain gain;
    gain.setGain (0.5);

    auto b = ones (1, 4);
    b.setSample (0, 1, std::numeric_limits<double>::quiet_NaN());
    gain.process (b);

    EXPECT_TRUE (std::isnan (b.getSample (0, 1)));
    // The NaN at sample 1 does not spread: sample 2 keeps its ramp value 1 - 2 × 0.125.
    EXPECT_EQ (b.getSample (0, 2), 0.75);
    EXPECT_EQ (gain.getCurrentGain(), 0.5);
}

// A target written while a block is being processed must not be lost or turn
// into a jump: every block has to start exactly where the previous one was
// heading. A second thread keeps writing targets while blocks run.
TEST (GainRamp, TargetWrittenDuringABlockBecomesTheNextRampNeverAStep)
{
    MasterGain gain;
    std::atomic<bool> running { true };
    std::atomic<unsigned> writes { 0 };

    std::thread writer ([&] {
        while (running.load())
        {
            gain.setGain ((writes.load() & 1u) != 0 ? 0.25 : 4.0);
            ++writes;
        }
    });

    // A failed assertion returns early; the writer must still be stopped.
    struct StopWriter
    {
        std::atomic<bool>& flag;
        std::thread& thread;
        // The destructor runs on every way out of the test. It clears the flag before joining, so
        // the writer's loop can end.
        ~StopWriter()
        {
            flag = false;
            thread.join();
        }
    } stopWriter { running, writer };

    // Blocks only count once the writer is busy, so the two really overlap.
    while (writes.load() == 0)
        std::this_thread::yield();

    // A block of 65536 samples makes it likely that a write lands while a block is running.
    constexpr int blockSize = 1 << 16;
    // The gain starts at 1, so the first block must start there.
    double previousEnd = 1.0;

    for (int block = 0; block < 600; ++block)
    {
        auto b = ones (1, blockSize);
        gain.process (b);

        // The ramp is linear, so the first two samples give the step. From the step comes the end
        // the block was heading for, one step past its last sample.
        const auto start = b.getSample (0, 0);
        const auto step = b.getSample (0, 1) - start;
        const auto end = start + blockSize * step;

        // The tolerance absorbs the rounding from extrapolating 65536 steps.
        ASSERT_NEAR (start, previousEnd, 1e-9) << "block " << block;

        // Each ramp heads for a value that was actually written (or the initial 1).
        const auto isWritten = [end] (double v) { return std::abs (end - v) < 1e-9; };
        ASSERT_TRUE (isWritten (0.25) || isWritten (4.0) || isWritten (1.0)) << "block " << block << " ends at " << end;
        previousEnd = end;
    }
}
