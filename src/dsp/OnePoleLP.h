#pragma once

#include "dsp/DSPClient.h"
#include "dsp/Stk.h"

#include <atomic>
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
        return. Inline, so the one-sample recursion is not a call. */
    void processRun (const float* input, float* lowPassed, int numSamples) noexcept
    {
        const auto p = (double) getPole();
        auto s = state;

        for (int i = 0; i < numSamples; ++i)
            lowPassed[i] = step (p, s, input[i]);

        state = s;
    }

    /** processRun() on two filters at once: the recursion of one runs while
        the other's waits, so the pair costs little more than one. */
    static void processRunPair (OnePoleLP& first, OnePoleLP& second, const float* firstInput,
                                const float* secondInput, float* firstLowPassed, float* secondLowPassed,
                                int numSamples) noexcept
    {
        const auto p1 = (double) first.getPole(), p2 = (double) second.getPole();
        auto s1 = first.state, s2 = second.state;

        for (int i = 0; i < numSamples; ++i)
        {
            firstLowPassed[i] = step (p1, s1, firstInput[i]);
            secondLowPassed[i] = step (p2, s2, secondInput[i]);
        }

        first.state = s1;
        second.state = s2;
    }

    /** processRun() on several filters at once, their recursions side by side. */
    template <size_t NumFilters>
    static void processRuns (OnePoleLP* const (&filters)[NumFilters], const float* const (&inputs)[NumFilters],
                             float* const (&lowPassed)[NumFilters], int numSamples) noexcept
    {
        double poles[NumFilters];
        float states[NumFilters];

        for (size_t k = 0; k < NumFilters; ++k)
        {
            poles[k] = (double) filters[k]->getPole();
            states[k] = filters[k]->state;
        }

        for (int i = 0; i < numSamples; ++i)
            for (size_t k = 0; k < NumFilters; ++k)
                lowPassed[k][i] = step (poles[k], states[k], inputs[k][i]);

        for (size_t k = 0; k < NumFilters; ++k)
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
