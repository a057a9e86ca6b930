/*
 * Wraps the framework's dry/wet mixer so each block is cut to the channel and sample counts given
 * at preparation before it reaches the mixer. prepareToPlay must run first: until it sees at least
 * one channel and a positive sample rate, preparedChannels stays 0, and pushDrySamples and
 * mixWetSamples do nothing.
 */
#include "dsp/DSPMixer.h"

DSPMixer::DSPMixer()
{
    dryBuffer.clear();
}

void DSPMixer::prepareToPlay (const juce::dsp::ProcessSpec& spec)
{
    preparedChannels = (int) spec.numChannels;
    // Kept at 1 or more, so a zero maximumBlockSize still gives the dry buffer and the mixer a
    // nonempty block size.
    preparedBlockSize = juce::jmax (1, (int) spec.maximumBlockSize);

    dryBuffer.setSize (preparedChannels, preparedBlockSize);

    // Zero channels or a non-positive rate leave the mixer unprepared, and zeroing
    // preparedChannels makes fitsPrepared reject every later block.
    if (preparedChannels > 0 && spec.sampleRate > 0.0)
        mixer.prepare ({ spec.sampleRate, (juce::uint32) preparedBlockSize, spec.numChannels });
    else
        preparedChannels = 0;

    reset();
}

void DSPMixer::reset()
{
    dryBuffer.clear();
    mixer.reset();
}

void DSPMixer::setWetMixProportion (double proportion) noexcept
{
    // Clamped into range, so 1.5 becomes 1 and -0.2 becomes 0.
    mixer.setWetMixProportion (juce::jlimit (0.0, 1.0, proportion));
}

void DSPMixer::setMixingRule (juce::dsp::DryWetMixingRule rule) noexcept
{
    mixer.setMixingRule (rule);
}

namespace
{
// The mixer's own storage holds only what it was prepared for.
template <typename Sample>
juce::dsp::AudioBlock<Sample> leadingPart (juce::dsp::AudioBlock<Sample> block, int channels, int samples) noexcept
{
    return block.getSubsetChannelBlock (0, (size_t) juce::jmin ((int) block.getNumChannels(), channels))
                .getSubBlock (0, (size_t) juce::jmin ((int) block.getNumSamples(), samples));
}
} // namespace

bool DSPMixer::fitsPrepared (int numChannels, int numSamples) const noexcept
{
    jassert (numSamples <= preparedBlockSize);
    return preparedChannels > 0 && numChannels > 0 && numSamples > 0;
}

void DSPMixer::pushDrySamples (const juce::AudioBuffer<double>& dry) noexcept
{
    if (fitsPrepared (dry.getNumChannels(), dry.getNumSamples()))
        mixer.pushDrySamples (leadingPart (juce::dsp::AudioBlock<const double> (dry), preparedChannels, preparedBlockSize));
}

void DSPMixer::mixWetSamples (juce::AudioBuffer<double>& wet) noexcept
{
    if (fitsPrepared (wet.getNumChannels(), wet.getNumSamples()))
        mixer.mixWetSamples (leadingPart (juce::dsp::AudioBlock<double> (wet), preparedChannels, preparedBlockSize));
}
