#pragma once

#include "dsp/SmacoreCoefficients.h"
#include "dsp/StereoSectionSeries.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace smacore
{
/** One channel of a transposed direct form II section. The state lives in a
    fixed array, so neither a new set of coefficients nor a change of order
    allocates on the audio thread. */
class Filter
{
public:
    Coefficients coefficients;

    /** Filters the context's single channel in place, then flushes tiny state. */
    void processInternal (const juce::dsp::ProcessContextReplacing<double>& context) noexcept;

    /** Two channels' filters in one loop, each on its own samples, then each
        one's flush: the same output, bit for bit, as processInternal() on
        each, left and right side by side in two lanes. */
    static void processPair (Filter& left, Filter& right, double* leftSamples, double* rightSamples,
                             size_t numSamples) noexcept;

    /** Adds a left and a right second-order section to a series (after the
        state has followed a change of order). False, and nothing added, for
        sections of another order or a full series. After the series has run,
        each section's snapToZero() finishes the block as processPair() does. */
    static bool addPairTo (StereoSectionSeries& series, Filter& left, Filter& right) noexcept;

    /** Flushes tiny state to 0, and starts afresh from state that non-finite
        input has reached. */
    void snapToZero() noexcept;

    /** Clears the state (and sizes it for the current order). */
    void reset() noexcept;

    const double* getState() const noexcept { return state.data(); }
    size_t getStateSize() const noexcept    { return stateSize; }

private:
    static constexpr size_t maxOrder = (Coefficients::capacity - 1) / 2;

    static void runFirstOrderPair (Filter& left, Filter& right, double* leftSamples, double* rightSamples,
                                   size_t numSamples) noexcept;
    void processFirstOrder (double* samples, size_t numSamples) noexcept;
    void processSecondOrder (double* samples, size_t numSamples) noexcept;
    void processHigherOrder (double* samples, size_t numSamples, size_t order) noexcept;
    void processBlock (double* samples, size_t numSamples) noexcept;

    std::array<double, maxOrder + 1> state {};
    size_t stateSize = 4;
    size_t stateOrder = 1;
};
} // namespace smacore
