#pragma once

#include <array>
#include <cmath>
#include <cstddef>

/** The topology-preserving-transform state-variable filter of the framework
    (juce::dsp::StateVariableTPTFilter: the same per-sample equations and the
    same coefficient formula, so the same output to the last bit) for one or
    two channels, with the per-sample step inline so that several of them can
    run in one loop, and a cut-off that is kept where the filter is stable.

    Not thread-safe: set it up where it is processed. */
class TptFilter
{
public:
    enum class Type { lowPass, bandPass, highPass };

    /** Cut-offs are limited to this fraction of the rate, as the biquads are:
        at half the rate the coefficient formula has a pole. */
    static constexpr double maximumFrequencyRatio = 0.476;
    static constexpr double minimumFrequency = 1.0;
    static constexpr int maximumChannels = 2;

    void setType (Type newType) noexcept { type = newType; }
    Type getType() const noexcept        { return type; }

    /** Keeps the cut-off and clears the state. */
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    /** Limited to minimumFrequency .. maximumFrequencyRatio x the rate; NaN is ignored. */
    void setCutoffFrequency (double hz) noexcept;
    /** The framework's default is 1 / sqrt 2; values not above 0 are ignored. */
    void setResonance (double newResonance) noexcept;
    double getCutoffFrequency() const noexcept { return cutoff; }
    double getSampleRate() const noexcept      { return sampleRate; }

    /** Flushes state values too small to matter. */
    void snapToZero() noexcept;

    /** One sample of channel 0 or 1 through the filter; the response of the type. */
    double processSample (size_t channel, double x) noexcept
    {
        auto& s1 = state1[channel];
        auto& s2 = state2[channel];
        const auto yHP = h * (x - s1 * (g + R2) - s2);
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

    /** Filters one channel's run of samples in place. */
    void process (double* samples, size_t numSamples, size_t channel) noexcept;

private:
    void update() noexcept;

    Type type = Type::lowPass;
    double sampleRate = 44100.0;
    double cutoff = 1000.0;
    double resonance = 1.0 / std::sqrt (2.0);
    double g = 0.0, h = 0.0, R2 = 0.0;
    std::array<double, maximumChannels> state1 {}, state2 {};
};
