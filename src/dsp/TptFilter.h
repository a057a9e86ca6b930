#pragma once

#include "dsp/StereoLanes.h"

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
        return step (x, state1[channel], state2[channel], g, h, g + R2, type);
    }

    /** Filters one channel's run of samples in place. */
    void process (double* samples, size_t numSamples, size_t channel) noexcept;

    /** Filters channels 0 and 1 in place in one loop, side by side in two
        lanes: each channel's output is what process() gives it, bit for bit. */
    void processStereo (double* left, double* right, size_t numSamples) noexcept;

    /** Both channels' states and the coefficients in locals, for a loop that
        runs the filter beside other per-sample work: step() is
        processSample() on channels 0 and 1 at once (the same operations in the
        same order on each lane), and finish() hands the states back. The
        filter must not change while a run is open. */
    class StereoRun
    {
    public:
        explicit StereoRun (TptFilter& f) noexcept
            : filter (f), type (f.type), g (StereoLanes::both (f.g)), h (StereoLanes::both (f.h)),
              gR2 (StereoLanes::both (f.g + f.R2)), s1 (StereoLanes::of (f.state1[0], f.state1[1])),
              s2 (StereoLanes::of (f.state2[0], f.state2[1]))
        {
        }

        StereoLanes step (StereoLanes x) noexcept { return TptFilter::step (x, s1, s2, g, h, gR2, type); }

        void finish() noexcept
        {
            s1.store (&filter.state1[0], &filter.state1[1]);
            s2.store (&filter.state2[0], &filter.state2[1]);
        }

    private:
        TptFilter& filter;
        const Type type;
        const StereoLanes g, h, gR2;
        StereoLanes s1, s2;
    };

private:
    // The framework's per-sample equations, on one value or on two lanes.
    template <typename Value>
    static Value step (Value x, Value& z1, Value& z2, Value gain, Value scale, Value gainPlusR2, Type response) noexcept
    {
        const auto yHP = scale * (x - z1 * gainPlusR2 - z2);
        const auto yBP = yHP * gain + z1;
        z1 = yHP * gain + yBP;
        const auto yLP = yBP * gain + z2;
        z2 = yBP * gain + yLP;

        switch (response)
        {
            case Type::lowPass:  return yLP;
            case Type::bandPass: return yBP;
            case Type::highPass: return yHP;
        }

        return yLP;
    }

    void update() noexcept;

    Type type = Type::lowPass;
    double sampleRate = 44100.0;
    double cutoff = 1000.0;
    double resonance = 1.0 / std::sqrt (2.0);
    double g = 0.0, h = 0.0, R2 = 0.0;
    std::array<double, maximumChannels> state1 {}, state2 {};
};
