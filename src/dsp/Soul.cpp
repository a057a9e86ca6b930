/*
 * Runs two saturation stages in series, followed by a fixed output trim. Other entry points
 * prepend another stage, or hand the whole series and the trim to an O2 pair, so that their
 * recursions run together.
 */
#include "dsp/Soul.h"

#include <cmath>

// outputTrim is 10^(-0.1 / 20), about 0.9886: a gain of -0.1 dB.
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

void Soul::reset() noexcept
{
    first->reset();
    second->reset();
}

void Soul::process (juce::AudioBuffer<double>& buffer) noexcept
{
    // The second stage is listed before the first, so the second stage sees the input first.
    Losset::renderSeries ({ second.get(), first.get() }, juce::dsp::AudioBlock<double> (buffer));
    buffer.applyGain ((double) outputTrim);
}

void Soul::processAfter (Losset& stage, juce::AudioBuffer<double>& buffer) noexcept
{
    Losset::renderSeries ({ &stage, second.get(), first.get() }, juce::dsp::AudioBlock<double> (buffer));
    buffer.applyGain ((double) outputTrim);
}

void Soul::processAfterThen (Losset& stage, O2& pair, juce::AudioBuffer<double>& buffer) noexcept
{
    pair.processAfterSeries ({ &stage, second.get(), first.get() }, (double) outputTrim, buffer);
}
