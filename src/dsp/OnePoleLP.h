#pragma once

#include "dsp/DSPClient.h"
#include "dsp/OnePoleKernels.h"
#include "dsp/Stk.h"

#include <atomic>
#include <cassert>
#include <cmath>

/** A one-pole low-pass in single precision: the running mean that a saturation
    stage subtracts to block the DC its even-order shaping creates.

    It reads its rate from its owner's sample-rate holder when it has one. The
    pole may be set from any thread (it is atomic); the state belongs to the
    audio thread. */
class OnePoleLP : public stk::DSPClient
{
public:
    explicit OnePoleLP (const stk::Stk* rateSource = nullptr) noexcept;

    void setRateSource (const stk::Stk* source) noexcept { rateSource = source; }

    /** The pole for a corner of fcHz at the rate source's rate, or at
        rateWithoutSource when there is no rate source. */
    float poleFor (float fcHz, double rateWithoutSource) const noexcept;

    void setPole (float newPole) noexcept { pole.store (newPole, std::memory_order_relaxed); }
    float getPole() const noexcept        { return pole.load (std::memory_order_relaxed); }

    void setState (float newState) noexcept { state = newState; }
    float getState() const noexcept         { return state; }

    /** One step; returns the low-passed value. A non-finite input passes
        through and leaves the state as it was, so it cannot latch. */
    float process (float input) noexcept { return step ((double) getPole(), state, input); }

    /** process() over a run: lowPassed[i] gets what process (input[i]) would
        return, bit for bit (see OnePoleKernels). */
    void processRun (const float* input, float* lowPassed, int numSamples) noexcept
    {
        OnePoleLP* const filters[] { this };
        const float* const inputs[] { input };
        float* const outputs[] { lowPassed };
        processRuns (filters, inputs, outputs, numSamples);
    }

    /** processRun() on two filters at once: the recursion of one runs while
        the other's waits, so the pair costs little more than one. */
    static void processRunPair (OnePoleLP& first, OnePoleLP& second, const float* firstInput,
                                const float* secondInput, float* firstLowPassed, float* secondLowPassed,
                                int numSamples) noexcept
    {
        OnePoleLP* const filters[] { &first, &second };
        const float* const inputs[] { firstInput, secondInput };
        float* const outputs[] { firstLowPassed, secondLowPassed };
        processRuns (filters, inputs, outputs, numSamples);
    }

    /** processRun() on up to eight filters at once, their recursions side by side. */
    template <size_t NumFilters>
    static void processRuns (OnePoleLP* const (&filters)[NumFilters], const float* const (&inputs)[NumFilters],
                             float* const (&lowPassed)[NumFilters], int numSamples) noexcept
    {
        static_assert (NumFilters <= (size_t) OnePoleKernels::maxFilters);
        processRuns (filters, inputs, lowPassed, (int) NumFilters, numSamples);
    }

    /** processRuns() on numFilters filters, at most OnePoleKernels::maxFilters. */
    static void processRuns (OnePoleLP* const* filters, const float* const* inputs, float* const* lowPassed,
                             int numFilters, int numSamples) noexcept
    {
        assert (numFilters <= OnePoleKernels::maxFilters);
        float poles[OnePoleKernels::maxFilters], states[OnePoleKernels::maxFilters];

        for (int k = 0; k < numFilters; ++k)
        {
            poles[k] = filters[k]->getPole();
            states[k] = filters[k]->state;
        }

        OnePoleKernels::lowPassRuns (poles, states, inputs, lowPassed, numFilters, numSamples);

        for (int k = 0; k < numFilters; ++k)
            filters[k]->state = states[k];
    }

private:
    // One step of the state s; returns the low-passed value. A non-finite
    // input passes through and leaves the state as it was, so it cannot latch.
    static float step (double p, float& s, float input) noexcept
    {
        if (! std::isfinite (input))
            return input;

        s = (float) (p * (double) s + (1.0 - p) * (double) input);
        return s;
    }

    const stk::Stk* rateSource;
    std::atomic<float> pole { 1.0f };
    float state = 0.0f;
};
