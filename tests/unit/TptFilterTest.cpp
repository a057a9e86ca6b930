/*
 * Checks TptFilter against the framework's StateVariableTPTFilter for identical output, that the
 * kept cutoff stays within limits where the filter does not blow up, and that snapToZero clears
 * bad state. Each case configures a fresh filter with setType, prepare, setCutoffFrequency and
 * setResonance, then feeds it samples per channel.
 */
#include "dsp/TptFilter.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>

namespace
{
using FrameworkType = juce::dsp::StateVariableTPTFilterType;
}

TEST (TptFilter, MatchesTheFrameworksFilterToTheLastBit)
{
    struct Case { TptFilter::Type type; FrameworkType frameworkType; double rate, cutoff, resonance; };
    const Case cases[] {
        { TptFilter::Type::lowPass, FrameworkType::lowpass, 44100.0, 133.0, 1.0 / std::sqrt (2.0) },
        { TptFilter::Type::highPass, FrameworkType::highpass, 48000.0, 12150.0, 1.0 / std::sqrt (2.0) },
        { TptFilter::Type::bandPass, FrameworkType::bandpass, 96000.0, 2250.0, 3.0 },
        { TptFilter::Type::highPass, FrameworkType::highpass, 192000.0, 15.0, 0.5 },
    };

    for (const auto& c : cases)
    {
        TptFilter ours;
        ours.setType (c.type);
        ours.prepare (c.rate);
        ours.setCutoffFrequency (c.cutoff);
        ours.setResonance (c.resonance);

        juce::dsp::StateVariableTPTFilter<double> theirs;
        theirs.setType (c.frameworkType);
        theirs.prepare ({ c.rate, 512, 2 });
        theirs.setCutoffFrequency (c.cutoff);
        theirs.setResonance (c.resonance);

        // The fixed seed makes the input the same on every run, and each value x goes to both
        // filters.
        juce::Random random (5);
        for (int i = 0; i < 4000; ++i)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                const auto x = random.nextDouble() * 2.0 - 1.0;
                // ASSERT_EQ compares exactly, so any difference in arithmetic fails, and it stops
                // at the first mismatch.
                ASSERT_EQ (ours.processSample ((size_t) channel, x), theirs.processSample (channel, x))
                    << c.cutoff << " sample " << i;
            }
        }
    }
}

TEST (TptFilter, CutoffStaysWhereTheFilterIsStable)
{
    struct Case { double rate, requested, kept; };
    // The kept cutoff lies between 1 Hz and 0.476 times the rate: 14690 at 22050 exceeds 10495.8
    // and is clamped to it, while at 44100 the limit is 20991.6 and 14690 stays. Zero and negative
    // values become 1, and infinity becomes the upper limit.
    const Case cases[] {
        { 22050.0, 14690.0, 0.476 * 22050.0 },
        { 22050.0, 11025.0, 0.476 * 22050.0 },
        { 44100.0, 14690.0, 14690.0 },
        { 44100.0, 0.0, 1.0 },
        { 44100.0, -50.0, 1.0 },
        { 44100.0, std::numeric_limits<double>::infinity(), 0.476 * 44100.0 },
    };

    for (const auto& c : cases)
    {
        TptFilter filter;
        filter.setType (TptFilter::Type::highPass);
        filter.prepare (c.rate);
        filter.setCutoffFrequency (c.requested);
        EXPECT_DOUBLE_EQ (filter.getCutoffFrequency(), c.kept) << c.requested << " at " << c.rate;

        double peak = 0.0;
        // Alternating plus and minus one is a tone at half the sample rate, which a high-pass
        // passes, so an unstable coefficient would drive the peak up.
        for (int i = 0; i < 20000; ++i)
            peak = std::max (peak, std::abs (filter.processSample (0, i % 2 == 0 ? 1.0 : -1.0)));
        EXPECT_TRUE (std::isfinite (peak));
        EXPECT_LT (peak, 10.0);
    }

    // A rate change keeps the requested corner inside the new range.
    TptFilter filter;
    filter.prepare (96000.0);
    filter.setCutoffFrequency (30000.0);
    // 30000 was within the 45696 limit at 96000, but re-preparing at 44100 clamps it to 20991.6.
    filter.prepare (44100.0);
    EXPECT_DOUBLE_EQ (filter.getCutoffFrequency(), 0.476 * 44100.0);
}

TEST (TptFilter, SnapToZeroClearsTinyAndNonFiniteStates)
{
    TptFilter filter;
    filter.prepare (48000.0);
    filter.setCutoffFrequency (1000.0);
    filter.processSample (0, std::numeric_limits<double>::quiet_NaN());
    filter.processSample (1, 1.0e-12);
    filter.snapToZero();

    // Zero input gives exactly zero, so both the NaN and the tiny state were cleared.
    EXPECT_EQ (filter.processSample (0, 0.0), 0.0);
    EXPECT_EQ (filter.processSample (1, 0.0), 0.0);
    // A nonzero response shows the filter still processes input after the reset.
    EXPECT_GT (std::abs (filter.processSample (0, 1.0)), 0.0);
}
