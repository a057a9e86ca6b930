#include "dsp/O2.h"

O2::O2 (const stk::Stk* rateSource, DCBlockerCorner* corner)
    : sharedCorner (corner)
{
    for (auto& stage : stages)
        stage = std::make_unique<Losset> (rateSource, corner);
}

void O2::prepare (double sampleRate)
{
    for (auto& stage : stages)
        stage->prepare (sampleRate, dcBlockerFc);

    if (sharedCorner != nullptr)
        sharedCorner->set (dcBlockerFc);
}

Losset& O2::getStage (int index) noexcept
{
    jassert (juce::isPositiveAndBelow (index, numStages));
    return *stages[(size_t) juce::jlimit (0, numStages - 1, index)];
}

void O2::process (juce::AudioBuffer<double>& buffer) noexcept
{
    const auto gain = (double) outputGain.load();
    const auto numSamples = buffer.getNumSamples();

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* samples = buffer.getWritePointer (c);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            auto hot = x;
            stages[1]->render (hot, c);
            stages[3]->render (hot, c);
            auto cool = x;
            stages[0]->render (cool, c);
            stages[2]->render (cool, c);
            samples[i] = gain * ((hot - cool) + x);
        }
    }
}
