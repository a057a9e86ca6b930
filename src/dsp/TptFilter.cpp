/*
 * Every setter clamps or rejects its input, then recomputes g, R2 and h through update(). The
 * block loops run the inline step once per sample: for one channel directly, or for both channels
 * through a StereoRun.
 */
#include "dsp/TptFilter.h"
#include "dsp/StateSnap.h"

#include <algorithm>

void TptFilter::prepare (double newSampleRate) noexcept
{
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;

    // Clamps the kept cut-off again against the new rate and recomputes the coefficients.
    setCutoffFrequency (cutoff);
    reset();
}

void TptFilter::reset() noexcept
{
    state1.fill (0.0);
    state2.fill (0.0);
}

void TptFilter::setCutoffFrequency (double hz) noexcept
{
    if (std::isnan (hz))
        return;

    cutoff = std::clamp (hz, minimumFrequency, maximumFrequencyRatio * sampleRate);
    update();
}

void TptFilter::setResonance (double newResonance) noexcept
{
    if (! (newResonance > 0.0))
        return;

    resonance = newResonance;
    update();
}

void TptFilter::update() noexcept
{
    // A cut-off at a quarter of the rate gives g = tan(pi / 4) = 1.
    g = std::tan (3.141592653589793238 * cutoff / sampleRate);
    R2 = 1.0 / resonance;
    h = 1.0 / (1.0 + R2 * g + g * g);
}

void TptFilter::snapToZero() noexcept
{
    // The test below also clears a state that NaN has reached.
    constexpr auto threshold = stateSnapThreshold;

    for (auto* states : { &state1, &state2 })
        for (auto& s : *states)
            if (! (s < -threshold || s > threshold))
                s = 0.0;
}

void TptFilter::process (double* samples, size_t numSamples, size_t channel) noexcept
{
    for (size_t i = 0; i < numSamples; ++i)
        samples[i] = processSample (channel, samples[i]);
}

void TptFilter::processStereo (double* left, double* right, size_t numSamples) noexcept
{
    StereoRun run (*this);

    for (size_t i = 0; i < numSamples; ++i)
        run.step (StereoLanes::load (left + i, right + i)).store (left + i, right + i);

    // Writes the lanes' states back into the filter; without this the next block would start from
    // the old state.
    run.finish();
}
