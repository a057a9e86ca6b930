/*
 * Checks HalfBandOversampler against juce::dsp::Oversampling built with the same equiripple
 * half-band FIR design at a factor of two. The tests compare latency and tap symmetry, and they
 * run both oversamplers over the same blocks, shaping the high-rate block between the two filter
 * passes. Both the up and the down outputs must match bit for bit across several signals, channel
 * counts and block sizes. Further tests cover reset, a factor of one, and calls made before
 * initProcessing.
 */
#include "dsp/HalfBandOversampler.h"

#include "support/ReferenceForms.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ReferenceForms;

namespace
{
using FrameworkOversampler = juce::dsp::Oversampling<double>;

std::unique_ptr<FrameworkOversampler> makeFramework (size_t channels, size_t exponent)
{
    // The arguments are the channel count, the exponent (a factor of 2 to the exponent, so 1 gives
    // 2), the filter type, maximum quality on, and integer latency off.
    return std::make_unique<FrameworkOversampler> (channels, exponent, FrameworkOversampler::filterHalfBandFIREquiripple,
                                                   true, false);
}

struct RoundTripCase
{
    Signal signal;
    int numChannels;
    int blockSize;
};

std::ostream& operator<< (std::ostream& os, const RoundTripCase& c)
{
    return os << nameOf (c.signal) << ", " << c.numChannels << " channel(s), blocks of " << c.blockSize;
}

// Something for the high-rate block to do between the two filters, so the
// way down sees a signal the way up did not make.
void shapeHighRate (juce::dsp::AudioBlock<double>& block)
{
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const auto x = block.getSample ((int) ch, (int) i);
            // A cubic plus a small per-channel offset, so the channels differ: x = 1 on channel 1
            // gives 1 - 0.2 + 0.001 = 0.801.
            block.setSample ((int) ch, (int) i, x - 0.2 * x * x * x + (double) ch * 1.0e-3);
        }
}

class HalfBandRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};
} // namespace

TEST (HalfBandOversampler, KeepsTheFrameworksDesignAndLatency)
{
    HalfBandOversampler fast (2, 1);
    auto framework = makeFramework (2, 1);

    EXPECT_EQ (fast.getLatencyInSamples(), framework->getLatencyInSamples());
    // The latency is measured in input-rate samples.
    EXPECT_EQ (fast.getLatencyInSamples(), 49.0);
    EXPECT_EQ (fast.getOversamplingFactor(), 2u);

    // Half-band filters: symmetric, every second tap zero but the centre one.
    for (const auto* taps : { &fast.getUpCoefficients(), &fast.getDownCoefficients() })
    {
        const auto N = taps->size();
        // An odd number of taps gives a single centre tap for the symmetry and zero checks.
        ASSERT_EQ (N % 2, 1u);
        for (size_t k = 0; k < N; ++k)
        {
            EXPECT_EQ ((*taps)[k], (*taps)[N - 1 - k]) << "tap " << k;
            if (k % 2 == 1 && k != N / 2)
            {
                EXPECT_EQ ((*taps)[k], 0.0) << "tap " << k;
            }
        }
        // A half-band filter's centre tap sits near one half.
        EXPECT_NEAR ((*taps)[N / 2], 0.5, 1.0e-3);
    }
}

TEST_P (HalfBandRoundTrip, GivesTheFrameworksOutputBitForBit)
{
    // The framework's own oversampler is the reference; both run the same
    // blocks, with the same work done at the high rate.
    const auto c = GetParam();
    // 4000 is not a multiple of most of the block sizes, so the last block is shorter; the sizes
    // 1, 3 and 13 carry filter state across many calls.
    constexpr int maxBlock = 512, total = 4000;
    HalfBandOversampler fast ((size_t) c.numChannels, 1);
    auto framework = makeFramework ((size_t) c.numChannels, 1);
    fast.initProcessing (maxBlock);
    framework->initProcessing (maxBlock);

    juce::AudioBuffer<double> source (c.numChannels, total);
    fill (source, c.signal, 11);

    for (int start = 0; start < total; start += c.blockSize)
    {
        const auto n = std::min (c.blockSize, total - start);
        juce::AudioBuffer<double> a (c.numChannels, n), b (c.numChannels, n);
        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            a.copyFrom (ch, 0, source, ch, start, n);
            b.copyFrom (ch, 0, source, ch, start, n);
        }

        juce::dsp::AudioBlock<double> blockA (a), blockB (b);
        // The high-rate block holds 2n samples, which is why the failure message reports start * 2
        // + i.
        auto highA = fast.processSamplesUp (blockA);
        auto highB = framework->processSamplesUp (blockB);
        ASSERT_EQ (highA.getNumSamples(), highB.getNumSamples());

        for (int ch = 0; ch < c.numChannels; ++ch)
            for (size_t i = 0; i < highA.getNumSamples(); ++i)
                ASSERT_TRUE (sameBits (highA.getSample (ch, (int) i), highB.getSample (ch, (int) i)))
                    << "up, channel " << ch << ", sample " << start * 2 + (int) i;

        shapeHighRate (highA);
        shapeHighRate (highB);
        // Down filters the shaped high-rate data back into blockA, overwriting the input samples.
        fast.processSamplesDown (blockA);
        framework->processSamplesDown (blockB);

        for (int ch = 0; ch < c.numChannels; ++ch)
            ASSERT_EQ (firstDifference (a, b, ch), -1) << "down, channel " << ch << ", block at " << start;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Signals, HalfBandRoundTrip,
    ::testing::Values (RoundTripCase { Signal::noise, 2, 512 }, RoundTripCase { Signal::noise, 2, 1 },
                       RoundTripCase { Signal::noise, 1, 37 }, RoundTripCase { Signal::sines, 2, 480 },
                       RoundTripCase { Signal::sines, 2, 3 }, RoundTripCase { Signal::silence, 2, 512 },
                       RoundTripCase { Signal::denormals, 2, 100 }, RoundTripCase { Signal::fullScale, 2, 512 },
                       RoundTripCase { Signal::fullScale, 2, 13 }, RoundTripCase { Signal::nonFinite, 2, 64 }));

TEST (HalfBandOversampler, ResetForgetsThePast)
{
    HalfBandOversampler fast (2, 1);
    fast.initProcessing (64);
    juce::AudioBuffer<double> buffer (2, 64);
    fill (buffer, Signal::fullScale);
    juce::dsp::AudioBlock<double> block (buffer);
    fast.processSamplesUp (block);
    fast.processSamplesDown (block);

    // The latency of 49 is less than 64, so without reset the full-scale past would leak into the
    // silent block; after reset every output sample must be exactly zero.
    fast.reset();
    fill (buffer, Signal::silence);
    fast.processSamplesUp (block);
    fast.processSamplesDown (block);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), 0.0) << "channel " << ch << ", sample " << i;
}

TEST (HalfBandOversampler, FactorOneIsAPassThroughWithoutLatency)
{
    HalfBandOversampler fast (2, 0);
    fast.initProcessing (128);
    EXPECT_EQ (fast.getLatencyInSamples(), 0.0);
    EXPECT_EQ (fast.getOversamplingFactor(), 1u);

    juce::AudioBuffer<double> buffer (2, 128), original (2, 128);
    fill (buffer, Signal::noise, 5);
    original.makeCopyOf (buffer);
    juce::dsp::AudioBlock<double> block (buffer);

    auto high = fast.processSamplesUp (block);
    EXPECT_EQ (high.getNumSamples(), 128u);
    // A factor of one must hand back the input block itself, with no delay, so halving it halves
    // the output exactly.
    high.multiplyBy (0.5);
    fast.processSamplesDown (block);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 128; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), 0.5 * original.getSample (ch, i));
}

TEST (HalfBandOversampler, BeforeInitProcessingItLeavesTheBlockAlone)
{
    HalfBandOversampler fast (2, 1);
    juce::AudioBuffer<double> buffer (2, 32), original (2, 32);
    fill (buffer, Signal::noise, 6);
    original.makeCopyOf (buffer);
    juce::dsp::AudioBlock<double> block (buffer);

    // Before initProcessing, up returns an empty block and down leaves the buffer unchanged.
    EXPECT_EQ (fast.processSamplesUp (block).getNumSamples(), 0u);
    fast.processSamplesDown (block);
    EXPECT_EQ (firstDifference (buffer, original, 0), -1);
}
