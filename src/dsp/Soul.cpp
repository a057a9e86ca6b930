#include "dsp/Soul.h"

#include <cmath>

Soul::Soul (const stk::Stk* rateSource, DCBlockerCorner* corner)
    : sharedCorner (corner),
      first (std::make_unique<Losset> (rateSource, corner)),
      second (std::make_unique<Losset> (rateSource, corner)),
      outputTrim (std::pow (10.0f, outputTrimDb / 20.0f))
{
}

void Soul::prepare (double sampleRate)
{
    first->prepare (sampleRate, dcBlockerFc);
    second->prepare (sampleRate, dcBlockerFc);

    if (sharedCorner != nullptr)
        sharedCorner->set (dcBlockerFc);
}

void Soul::process (juce::AudioBuffer<double>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    for (auto* stage : { second.get(), first.get() })
    {
        if (buffer.getNumChannels() >= 2)
            stage->renderBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
        else if (buffer.getNumChannels() == 1)
            stage->renderBlock (buffer.getWritePointer (0), numSamples, 0);
    }

    buffer.applyGain ((double) outputTrim);
}
