#include "dsp/SmacoreFilter.h"

#include <cmath>

namespace smacore
{
namespace
{
// Single-precision 1e-8: state values this small are flushed after each block.
constexpr double snapThreshold = (double) 1.0e-8f;
} // namespace

void Filter::reset() noexcept
{
    stateOrder = coefficients.getFilterOrder();
    stateSize = std::max<size_t> (stateOrder, 3) + 1;
    state.fill (0.0);
}

void Filter::processInternal (const juce::dsp::ProcessContextReplacing<double>& context) noexcept
{
    auto& block = context.getOutputBlock();
    jassert (block.getNumChannels() == 1);

    if (coefficients.getFilterOrder() != stateOrder)
        reset();

    auto* samples = block.getChannelPointer (0);
    const auto numSamples = block.getNumSamples();

    switch (stateOrder)
    {
        case 1:  processFirstOrder (samples, numSamples); break;
        case 2:  processSecondOrder (samples, numSamples); break;
        default: processHigherOrder (samples, numSamples, stateOrder); break;
    }

    snapToZero();
}

void Filter::processFirstOrder (double* samples, size_t numSamples) noexcept
{
    const auto* c = coefficients.getRawCoefficients();
    const auto b0 = c[0], b1 = c[1], a1 = c[2];
    auto s1 = state[0];

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        const auto y = b0 * x + s1;
        s1 = b1 * x - a1 * y;
        samples[i] = y;
    }

    state[0] = s1;
}

void Filter::processSecondOrder (double* samples, size_t numSamples) noexcept
{
    const auto* c = coefficients.getRawCoefficients();
    const auto b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    auto s1 = state[0], s2 = state[1];

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        const auto y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        samples[i] = y;
    }

    state[0] = s1;
    state[1] = s2;
}

void Filter::processHigherOrder (double* samples, size_t numSamples, size_t order) noexcept
{
    const auto* c = coefficients.getRawCoefficients();

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        const auto y = c[0] * x + state[0];

        for (size_t j = 0; j + 1 < order; ++j)
            state[j] = c[j + 1] * x - c[order + j + 1] * y + state[j + 1];

        state[order - 1] = c[order] * x - c[2 * order] * y;
        samples[i] = y;
    }
}

void Filter::snapToZero() noexcept
{
    // Non-finite input leaves NaN in the state for good; start the section afresh.
    for (size_t i = 0; i < stateSize; ++i)
        if (! std::isfinite (state[i]))
            return reset();

    for (size_t i = 0; i < stateSize; ++i)
        if (std::abs (state[i]) <= snapThreshold)
            state[i] = 0.0;
}
} // namespace smacore
