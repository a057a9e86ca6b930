/*
 * Runs transposed direct form II filter sections on one channel, or on a left and right pair side
 * by side. processInternal(), processPair() and addPairTo() first check whether the coefficients'
 * order still matches the order the state was sized for, and clear the state if it does not. They
 * then pick a loop by order: dedicated first- and second-order steps, a general loop above that,
 * and two-lane paths for matching stereo pairs. Each block ends with snapToZero(), which flushes
 * tiny state or restarts a section that non-finite values have reached.
 */
#include "dsp/SmacoreFilter.h"
#include "dsp/StateSnap.h"
#include "dsp/StereoLanes.h"

#include <cmath>

namespace smacore
{
namespace
{

// One sample of a transposed direct form II section.
struct FirstOrder
{
    double b0, b1, a1;

    explicit FirstOrder (const double* c) noexcept : b0 (c[0]), b1 (c[1]), a1 (c[2]) {}

    double step (double x, double& s1) const noexcept
    {
        const auto y = b0 * x + s1;
        s1 = b1 * x - a1 * y;
        return y;
    }
};

struct SecondOrder
{
    double b0, b1, b2, a1, a2;

    explicit SecondOrder (const double* c) noexcept : b0 (c[0]), b1 (c[1]), b2 (c[2]), a1 (c[3]), a2 (c[4]) {}

    double step (double x, double& s1, double& s2) const noexcept
    {
        const auto y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};
} // namespace

void Filter::reset() noexcept
{
    // Order 1 gives stateSize max(1, 3) + 1 = 4, and order 5 gives 6; snapToZero() scans this many
    // entries.
    stateOrder = coefficients.getFilterOrder();
    stateSize = std::max<size_t> (stateOrder, 3) + 1;
    state.fill (0.0);
}

void Filter::processInternal (const juce::dsp::ProcessContextReplacing<double>& context) noexcept
{
    auto& block = context.getOutputBlock();
    jassert (block.getNumChannels() == 1);

    // State laid out for the old order would be misread by coefficients of a new order, so the
    // state is cleared and resized before any sample runs.
    if (coefficients.getFilterOrder() != stateOrder)
        reset();

    processBlock (block.getChannelPointer (0), block.getNumSamples());
    snapToZero();
}

void Filter::processBlock (double* samples, size_t numSamples) noexcept
{
    switch (stateOrder)
    {
        case 1:  processFirstOrder (samples, numSamples); break;
        case 2:  processSecondOrder (samples, numSamples); break;
        default: processHigherOrder (samples, numSamples, stateOrder); break;
    }
}

void Filter::processPair (Filter& left, Filter& right, double* leftSamples, double* rightSamples,
                          size_t numSamples) noexcept
{
    // Both filters follow an order change before their orders are compared, so the path chosen
    // matches freshly sized state.
    for (auto* filter : { &left, &right })
        if (filter->coefficients.getFilterOrder() != filter->stateOrder)
            filter->reset();

    // A single-section series on each side; run() writes both states back before the flushes
    // below.
    if (left.stateOrder == 2 && right.stateOrder == 2)
    {
        StereoSectionSeries series;
        addPairTo (series, left, right);
        series.run (leftSamples, rightSamples, numSamples);
    }
    else if (left.stateOrder == 1 && right.stateOrder == 1)
    {
        runFirstOrderPair (left, right, leftSamples, rightSamples, numSamples);
    }
    else
    {
        // With mixed orders, each channel is filtered alone, one after the other.
        left.processBlock (leftSamples, numSamples);
        right.processBlock (rightSamples, numSamples);
    }

    left.snapToZero();
    right.snapToZero();
}

void Filter::runFirstOrderPair (Filter& left, Filter& right, double* leftSamples, double* rightSamples,
                                size_t numSamples) noexcept
{
    const auto* l = left.coefficients.getRawCoefficients();
    const auto* r = right.coefficients.getRawCoefficients();
    // Left sits in the low lane. The multiplies and adds come in the same order as
    // FirstOrder::step, so each channel matches processFirstOrder() bit for bit.
    const auto b0 = StereoLanes::of (l[0], r[0]), b1 = StereoLanes::of (l[1], r[1]), a1 = StereoLanes::of (l[2], r[2]);
    auto s1 = StereoLanes::of (left.state[0], right.state[0]);

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto x = StereoLanes::load (leftSamples + i, rightSamples + i);
        const auto y = b0 * x + s1;
        s1 = b1 * x - a1 * y;
        y.store (leftSamples + i, rightSamples + i);
    }

    // A first-order section only changes state[0].
    s1.store (&left.state[0], &right.state[0]);
}

bool Filter::addPairTo (StereoSectionSeries& series, Filter& left, Filter& right) noexcept
{
    for (auto* filter : { &left, &right })
        if (filter->coefficients.getFilterOrder() != filter->stateOrder)
            filter->reset();

    if (left.stateOrder != 2 || right.stateOrder != 2)
        return false;

    // The series keeps references to state[0] and state[1] of each filter and writes them when it
    // runs.
    return series.add (left.coefficients.getRawCoefficients(), right.coefficients.getRawCoefficients(),
                       left.state[0], left.state[1], right.state[0], right.state[1]);
}

void Filter::processFirstOrder (double* samples, size_t numSamples) noexcept
{
    const FirstOrder section (coefficients.getRawCoefficients());
    auto s1 = state[0];

    for (size_t i = 0; i < numSamples; ++i)
        samples[i] = section.step (samples[i], s1);

    state[0] = s1;
}

void Filter::processSecondOrder (double* samples, size_t numSamples) noexcept
{
    const SecondOrder section (coefficients.getRawCoefficients());
    auto s1 = state[0], s2 = state[1];

    for (size_t i = 0; i < numSamples; ++i)
        samples[i] = section.step (samples[i], s1, s2);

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

        // Ascending j reads the old state[j + 1] before overwriting it. For order 3, c holds
        // b0..b3 at 0..3 and a1..a3 at 4..6, so state[0] = b1 x - a1 y + state[1] and state[2] =
        // b3 x - a3 y.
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

    // Reached only when every state value is finite.
    for (size_t i = 0; i < stateSize; ++i)
        if (std::abs (state[i]) <= stateSnapThreshold)
            state[i] = 0.0;
}
} // namespace smacore
