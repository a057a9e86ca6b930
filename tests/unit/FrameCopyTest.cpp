/*
 * Checks FrameCopy's widening, narrowing, copying and non-finite zeroing against plain per-sample
 * casts and std::isfinite. Samples come from seeded generators that put a special value at every
 * third index, so each run sees the same data. Each test body runs twice through
 * withAndWithoutFlushing, and results are compared byte for byte through sameBits.
 */
#include "dsp/FrameCopy.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// The frame's two-at-a-time passes against the one-sample forms, bit for bit:
// with and without flushing of denormals (the processor runs with it), on
// values that round, overflow, underflow or are not finite, at odd lengths.
namespace
{
template <typename T>
bool sameBits (T a, T b)
{
    // Comparing bytes rather than with == makes -0.0 differ from 0.0 and lets a NaN match an
    // identical NaN, so sign and payload changes are caught.
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

std::vector<double> doubles (int n)
{
    const double specials[] = { 0.0, -0.0, 1.0, -1.0, 1e-310, -4e-320, 1e-40, -1.4e-45, 3.4028235677973366e38,
                                1e300, -1e300, 1.0000000596046448, 0.1,
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN() };
    // A fixed seed makes every call with the same n return the same vector, so a failure repeats
    // with the same sample.
    juce::Random random (5);
    std::vector<double> v ((size_t) n);

    for (size_t i = 0; i < v.size(); ++i)
        v[i] = i % 3 == 1 ? specials[(i / 3) % std::size (specials)] : random.nextDouble() * 4.0 - 2.0;

    return v;
}

std::vector<float> floats (int n)
{
    const float specials[] = { 0.0f, -0.0f, 1e-40f, -1.4e-45f, std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
    juce::Random random (6);
    std::vector<float> v ((size_t) n);

    for (size_t i = 0; i < v.size(); ++i)
        v[i] = i % 3 == 1 ? specials[(i / 3) % std::size (specials)] : random.nextFloat() * 4.0f - 2.0f;

    return v;
}

template <typename Body>
void withAndWithoutFlushing (Body&& body)
{
    body();
    // The second body() runs with denormal flushing on; the mode lasts until the function returns.
    const juce::ScopedNoDenormals flushing;
    body();
}
} // namespace

TEST (FrameCopyExactness, ConversionsGiveTheOneSampleFormsBitForBit)
{
    withAndWithoutFlushing ([]
    {
        // Zero checks the empty call, and the odd lengths leave one sample after the pairs are
        // done.
        for (const int n : { 0, 1, 2, 7, 64, 513 })
        {
            const auto in = floats (n);
            std::vector<double> widened ((size_t) n);
            FrameCopy::toDouble (in.data(), widened.data(), n);

            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_TRUE (sameBits (widened[i], (double) in[i])) << "to double, sample " << i << " of " << n;

            const auto wide = doubles (n);
            std::vector<float> narrowed ((size_t) n);
            FrameCopy::fromDouble (wide.data(), narrowed.data(), n);

            for (size_t i = 0; i < wide.size(); ++i)
                ASSERT_TRUE (sameBits (narrowed[i], (float) wide[i])) << "to float, sample " << i << " of " << n
                                                                      << ": " << wide[i];

            // Here fromDouble writes into a double destination, so the expected result is an
            // unchanged copy.
            std::vector<double> copied ((size_t) n);
            FrameCopy::fromDouble (wide.data(), copied.data(), n);

            for (size_t i = 0; i < wide.size(); ++i)
                ASSERT_TRUE (sameBits (copied[i], wide[i])) << "copy, sample " << i << " of " << n;
        }
    });
}

TEST (FrameCopyExactness, OnlyNonFiniteSamplesBecomeSilence)
{
    withAndWithoutFlushing ([]
    {
        for (const int n : { 1, 2, 5, 512 })
        {
            auto samples = doubles (n);
            const auto original = samples;
            FrameCopy::zeroNonFinite (samples.data(), n);

            for (size_t i = 0; i < samples.size(); ++i)
            {
                // A non-finite sample must become +0.0 exactly, while a finite -0.0 must keep its
                // sign.
                const auto expected = std::isfinite (original[i]) ? original[i] : 0.0;
                ASSERT_TRUE (sameBits (samples[i], expected)) << "sample " << i << " of " << n << ": " << original[i];
            }
        }
    });
}
