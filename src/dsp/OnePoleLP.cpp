/*
 * Computes the pole as exp(-2π fc / rate), taking the rate from the rate source when set, else the
 * caller's fallback rate.
 */
#include "dsp/OnePoleLP.h"

#include <juce_core/juce_core.h>

#include <cmath>

OnePoleLP::OnePoleLP (const stk::Stk* source) noexcept
    : rateSource (source)
{
}

float OnePoleLP::poleFor (float fcHz, double rateWithoutSource) const noexcept
{
    const auto rate = rateSource != nullptr ? rateSource->getSampleRate() : rateWithoutSource;
    return (float) std::exp (-juce::MathConstants<double>::twoPi * (double) fcHz / rate);
}
