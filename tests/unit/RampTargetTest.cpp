/*
 * Checks that Ramp::setTarget keeps a running linear glide when the new target is one rounding
 * step away and restarts it otherwise, and which values Ramp::nearlyEqual counts as equal.
 */
#include "dsp/RampTarget.h"

#include <gtest/gtest.h>

namespace
{
using LinearRamp = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;

// A 100-step ramp from 0, skipped 50 steps, so exactly 50 remain.
LinearRamp rampHalfwayTo (double target)
{
    LinearRamp ramp;
    ramp.reset (100);
    ramp.setCurrentAndTargetValue (0.0);
    ramp.setTargetValue (target);
    ramp.skip (50);
    return ramp;
}

// Taken by value, so counting the steps leaves the caller's ramp where it was.
int stepsLeft (LinearRamp ramp)
{
    int steps = 0;
    while (ramp.isSmoothing())
    {
        ramp.getNextValue();
        ++steps;
    }
    return steps;
}
} // namespace

TEST (RampTarget, TargetOneRoundingStepAwayKeepsTheRunningRamp)
{
    auto ramp = rampHalfwayTo (1.0);
    Ramp::setTarget (ramp, std::nextafter (1.0, 2.0));

    EXPECT_EQ (stepsLeft (ramp), 50);
    EXPECT_EQ (ramp.getTargetValue(), 1.0);
}

TEST (RampTarget, NewTargetRestartsTheRamp)
{
    auto ramp = rampHalfwayTo (1.0);
    Ramp::setTarget (ramp, 0.9);

    // The restart counts all 100 steps again, not the 50 that were left.
    EXPECT_EQ (stepsLeft (ramp), 100);
    EXPECT_EQ (ramp.getTargetValue(), 0.9);
}

TEST (RampTarget, NearlyEqualTable)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case { float a, b; bool equal; };
    const Case cases[] = {
        { 1.0f, 1.0f, true },
        { 1.0f, std::nextafter (1.0f, 2.0f), true },
        { 1.0f, 1.001f, false },
        { 0.0f, std::numeric_limits<float>::denorm_min(), true },
        { -0.5f, 0.5f, false },
        { inf, inf, true },
        { inf, 1.0e38f, false },
        { nan, nan, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Ramp::nearlyEqual (c.a, c.b), c.equal) << c.a << " vs " << c.b;
}
