#include "dsp/MasterGain.h"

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

void MasterGain::applyRamp (double* samples, int numSamples, double start, double step) noexcept
{
    for (int k = 0; k < numSamples; ++k)
        samples[k] *= start + (double) k * step;
}
