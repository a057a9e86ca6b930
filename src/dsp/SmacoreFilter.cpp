#include "dsp/SmacoreFilter.h"

#include <cmath>

namespace smacore
{
namespace
{
// Single-precision 1e-8: state values this small are flushed after each block.
constexpr double snapThreshold = (double) 1.0e-8f;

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
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    SecondOrder() = default;
    explicit SecondOrder (const double* c) noexcept : b0 (c[0]), b1 (c[1]), b2 (c[2]), a1 (c[3]), a2 (c[4]) {}

    double step (double x, double& s1, double& s2) const noexcept
    {
        const auto y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};
// K second-order sections per channel in one loop, their states in locals.
template <size_t K>
struct SecondOrderSeries
{
    SecondOrder left[K], right[K];
    double leftState[K][2], rightState[K][2];

    void run (double* leftSamples, double* rightSamples, size_t numSamples) noexcept
    {
        for (size_t i = 0; i < numSamples; ++i)
        {
            auto l = leftSamples[i], r = rightSamples[i];

            for (size_t k = 0; k < K; ++k)
            {
                l = left[k].step (l, leftState[k][0], leftState[k][1]);
                r = right[k].step (r, rightState[k][0], rightState[k][1]);
            }

            leftSamples[i] = l;
            rightSamples[i] = r;
        }
    }
};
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
    for (auto* filter : { &left, &right })
        if (filter->coefficients.getFilterOrder() != filter->stateOrder)
            filter->reset();

    if (left.stateOrder == 2 && right.stateOrder == 2)
    {
        const SecondOrder l (left.coefficients.getRawCoefficients());
        const SecondOrder r (right.coefficients.getRawCoefficients());
        auto l1 = left.state[0], l2 = left.state[1];
        auto r1 = right.state[0], r2 = right.state[1];

        for (size_t i = 0; i < numSamples; ++i)
        {
            leftSamples[i] = l.step (leftSamples[i], l1, l2);
            rightSamples[i] = r.step (rightSamples[i], r1, r2);
        }

        left.state[0] = l1;
        left.state[1] = l2;
        right.state[0] = r1;
        right.state[1] = r2;
    }
    else if (left.stateOrder == 1 && right.stateOrder == 1)
    {
        const FirstOrder l (left.coefficients.getRawCoefficients());
        const FirstOrder r (right.coefficients.getRawCoefficients());
        auto l1 = left.state[0], r1 = right.state[0];

        for (size_t i = 0; i < numSamples; ++i)
        {
            leftSamples[i] = l.step (leftSamples[i], l1);
            rightSamples[i] = r.step (rightSamples[i], r1);
        }

        left.state[0] = l1;
        right.state[0] = r1;
    }
    else
    {
        left.processBlock (leftSamples, numSamples);
        right.processBlock (rightSamples, numSamples);
    }

    left.snapToZero();
    right.snapToZero();
}

template <size_t K>
void Filter::runSecondOrderSeries (Filter* const* lefts, Filter* const* rights, double* leftSamples,
                                   double* rightSamples, size_t numSamples) noexcept
{
    SecondOrderSeries<K> series;

    for (size_t k = 0; k < K; ++k)
    {
        series.left[k] = SecondOrder (lefts[k]->coefficients.getRawCoefficients());
        series.right[k] = SecondOrder (rights[k]->coefficients.getRawCoefficients());
        series.leftState[k][0] = lefts[k]->state[0];
        series.leftState[k][1] = lefts[k]->state[1];
        series.rightState[k][0] = rights[k]->state[0];
        series.rightState[k][1] = rights[k]->state[1];
    }

    series.run (leftSamples, rightSamples, numSamples);

    for (size_t k = 0; k < K; ++k)
    {
        lefts[k]->state[0] = series.leftState[k][0];
        lefts[k]->state[1] = series.leftState[k][1];
        rights[k]->state[0] = series.rightState[k][0];
        rights[k]->state[1] = series.rightState[k][1];
        lefts[k]->snapToZero();
        rights[k]->snapToZero();
    }
}

void Filter::processPairSeries (Filter* const* lefts, Filter* const* rights, size_t count, double* leftSamples,
                                double* rightSamples, size_t numSamples) noexcept
{
    // Three sections a channel keep the loop's states and most coefficients in registers.
    constexpr size_t groupSize = 3;

    for (size_t k = 0; k < count;)
    {
        const auto group = std::min (groupSize, count - k);

        for (size_t j = 0; j < group; ++j)
            for (auto* filter : { lefts[k + j], rights[k + j] })
                if (filter->coefficients.getFilterOrder() != filter->stateOrder)
                    filter->reset();

        // Sections of another order run one at a time, in their place.
        size_t secondOrder = 0;

        while (secondOrder < group && lefts[k + secondOrder]->stateOrder == 2
               && rights[k + secondOrder]->stateOrder == 2)
            ++secondOrder;

        switch (secondOrder)
        {
            case 3:  runSecondOrderSeries<3> (lefts + k, rights + k, leftSamples, rightSamples, numSamples); break;
            case 2:  runSecondOrderSeries<2> (lefts + k, rights + k, leftSamples, rightSamples, numSamples); break;
            default: processPair (*lefts[k], *rights[k], leftSamples, rightSamples, numSamples); break;
        }

        k += std::max<size_t> (secondOrder, 1);
    }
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
