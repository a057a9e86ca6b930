#pragma once

#include "dsp/DSPClient.h"
#include "dsp/Stk.h"

#include <atomic>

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
    float process (float input) noexcept;

private:
    const stk::Stk* rateSource;
    std::atomic<float> pole { 1.0f };
    float state = 0.0f;
};
