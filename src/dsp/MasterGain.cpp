#include "dsp/MasterGain.h"
#include "dsp/StereoLanes.h"

#include <algorithm>
#include <cmath>

void MasterGain::process (juce::AudioBuffer<double>& buffer, int channel) noexcept
{
    const auto target = newGain.load();
    const auto n = buffer.getNumSamples();

    if (n > 0 && ! buffer.hasBeenCleared())
    {
        // Both ends are single-precision values: the gains are set from float parameters.
        const auto g0 = (double) ((float) lastGain.load() * trim);
        const auto g1 = (double) ((float) target * trim);
        const auto step = (g1 - g0) / (double) (float) n;

        const auto first = channel < 0 ? 0 : channel;
        const auto end = channel < 0 ? buffer.getNumChannels() : std::min (channel + 1, buffer.getNumChannels());

        for (int c = first; c < end; ++c)
            applyRamp (buffer.getWritePointer (c), n, g0, step);
    }

    lastGain.store (target);
}

// Two neighbouring samples side by side, each with the gain start + k * step
// worked out as for one sample alone: the lanes' k are exact whole numbers.
void MasterGain::applyRamp (double* samples, int numSamples, double start, double step) noexcept
{
    // A ramp that does not move: each gain start + k * 0 is start itself
    // (short of a negative start, where +0 would turn -0 into +0). Even a
    // gain of 1 multiplies: under flush-to-zero that flushes subnormal samples.
    if (step == 0.0 && ! std::signbit (start))
    {
        applyConstant (samples, numSamples, start);
        return;
    }

    const auto starts = StereoLanes::both (start), steps = StereoLanes::both (step);
    const auto two = StereoLanes::both (2.0);
    auto positions = StereoLanes::of (0.0, 1.0);
    int k = 0;

    for (; k + 1 < numSamples; k += 2)
    {
        const auto gains = starts + positions * steps;
        (StereoLanes::loadPair (samples + k) * gains).storePair (samples + k);
        positions += two;
    }

    for (; k < numSamples; ++k)
        samples[k] *= start + (double) k * step;
}

void MasterGain::applyConstant (double* samples, int numSamples, double gain) noexcept
{
    const auto gains = StereoLanes::both (gain);
    int k = 0;

    for (; k + 1 < numSamples; k += 2)
        (StereoLanes::loadPair (samples + k) * gains).storePair (samples + k);

    for (; k < numSamples; ++k)
        samples[k] *= gain;
}
