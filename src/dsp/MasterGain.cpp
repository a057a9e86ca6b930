#include "dsp/MasterGain.h"
#include "dsp/StereoLanes.h"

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

        if (channel < 0)
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                applyRamp (buffer.getWritePointer (c), n, g0, step);
        }
        else if (channel < buffer.getNumChannels())
        {
            applyRamp (buffer.getWritePointer (channel), n, g0, step);
        }
    }

    lastGain.store (target);
}

// Two neighbouring samples side by side, each with the gain start + k * step
// worked out as for one sample alone: the lanes' k are exact whole numbers.
void MasterGain::applyRamp (double* samples, int numSamples, double start, double step) noexcept
{
    const auto starts = StereoLanes::both (start), steps = StereoLanes::both (step);
    const auto two = StereoLanes::both (2.0);
    auto positions = StereoLanes::of (0.0, 1.0);
    int k = 0;

    for (; k + 1 < numSamples; k += 2)
    {
        const auto gains = starts + positions * steps;
        (StereoLanes::load (samples + k, samples + k + 1) * gains).store (samples + k, samples + k + 1);
        positions += two;
    }

    for (; k < numSamples; ++k)
        samples[k] *= start + (double) k * step;
}
