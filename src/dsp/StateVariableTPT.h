#pragma once

#include <array>
#include <cstddef>

/** A two-channel topology-preserving-transform state-variable filter (the
    trapezoidal integration of the analog state-variable filter, pre-warped at
    its cut-off), giving a low-pass, band-pass or high-pass output. Small and
    inline so that an owner can run both channels in one loop.

    The cut-off is kept below Nyquist: past it the pre-warping turns the
    integrator gain negative and the filter unstable.

    Threads: setters and processing belong to the processing thread (or to the
    preparation while processing is stopped). */
class StateVariableTPT
{
public:
    enum class Type
    {
        lowPass,
        bandPass,
        highPass
    };

    static constexpr double defaultResonance = 0.70710678118654752440;
    static constexpr double maximumFrequencyRatio = 0.476;
    static constexpr double minimumFrequency = 1.0e-3;
    static constexpr double minimumResonance = 0.01;
    /** State values at or below this magnitude are flushed after each block. */
    static constexpr double snapThreshold = (double) 1.0e-8f;

    explicit StateVariableTPT (Type initialType = Type::lowPass) noexcept;

    /** Sets the rate, keeps the settings and clears the state. */
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    void setType (Type newType) noexcept { type = newType; }
    /** Non-finite values are ignored. */
    void setCutoffFrequency (double hz) noexcept;
    void setResonance (double newResonance) noexcept;

    Type getType() const noexcept               { return type; }
    double getCutoffFrequency() const noexcept  { return cutoff; }
    /** The cut-off the filter runs at, after the limit below Nyquist. */
    double getEffectiveCutoff() const noexcept;
    double getResonance() const noexcept        { return resonance; }

    /** One sample of channel 0 or 1. */
    double processSample (size_t channel, double x) noexcept
    {
        auto& s1 = state1[channel];
        auto& s2 = state2[channel];
        const auto yHP = h * (x - (g + R2) * s1 - s2);
        const auto yBP = yHP * g + s1;
        s1 = yHP * g + yBP;
        const auto yLP = yBP * g + s2;
        s2 = yBP * g + yLP;

        switch (type)
        {
            case Type::lowPass:  return yLP;
            case Type::bandPass: return yBP;
            case Type::highPass: return yHP;
        }

        return yLP;
    }

    /** Flushes tiny state values to zero, and clears a state that non-finite
        input has poisoned. Call after each block. */
    void snapToZero() noexcept;

private:
    void update() noexcept;

    Type type;
    double sampleRate = 44100.0;
    double cutoff = 1000.0;
    double resonance = defaultResonance;
    double g = 0.0, R2 = 0.0, h = 0.0;
    std::array<double, 2> state1 {}, state2 {};
};
