/*
 * Keeps the filter's derived gains in step with its rate, cut-off and resonance, and clears or
 * flushes the state of both channels.
 */
#include "dsp/StateVariableTPT.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
}

StateVariableTPT::StateVariableTPT (Type initialType) noexcept : type (initialType)
{
    update();
}

void StateVariableTPT::prepare (double newSampleRate) noexcept
{
    // An invalid rate keeps the previous one, which is 44100 at first.
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
        sampleRate = newSampleRate;

    update();
    reset();
}

void StateVariableTPT::reset() noexcept
{
    state1 = {};
    state2 = {};
}

void StateVariableTPT::setCutoffFrequency (double hz) noexcept
{
    if (! std::isfinite (hz))
        return;

    cutoff = hz;
    update();
}

void StateVariableTPT::setResonance (double newResonance) noexcept
{
    if (! std::isfinite (newResonance))
        return;

    resonance = newResonance;
    update();
}

double StateVariableTPT::getEffectiveCutoff() const noexcept
{
    return std::clamp (cutoff, minimumFrequency, maximumFrequencyRatio * sampleRate);
}

void StateVariableTPT::update() noexcept
{
    // At 44100 Hz and 1000 Hz, g = tan(0.0712), about 0.0714. The clamp caps the cut-off at 0.476
    // × 44100, about 20992 Hz.
    g = std::tan (pi * getEffectiveCutoff() / sampleRate);
    // The resonance floor caps R2 at 100; the default resonance gives R2 of about 1.414.
    R2 = 1.0 / std::max (resonance, minimumResonance);
    h = 1.0 / (1.0 + R2 * g + g * g);
}

void StateVariableTPT::snapToZero() noexcept
{
    const auto snap = [] (double& s)
    {
        // Each value is handled alone: a non-finite one becomes 0 without clearing the others.
        if (! std::isfinite (s) || std::abs (s) <= snapThreshold)
            s = 0.0;
    };

    for (size_t ch = 0; ch < 2; ++ch)
    {
        snap (state1[ch]);
        snap (state2[ch]);
    }
}
