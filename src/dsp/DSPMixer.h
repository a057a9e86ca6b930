#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

/** A dry/wet blend: the framework's mixer plus a scratch buffer for the holder's
    own copy of the dry signal. Typical use per block: pushDrySamples (block),
    process the block, mixWetSamples (block). */
class DSPMixer
{
public:
    DSPMixer();

    /** Sizes the dry buffer and the mixer for the ProcessSpec; any ramp in progress ends. */
    void prepareToPlay (const juce::dsp::ProcessSpec& spec);

    /** Drops the stored dry samples and ends any ramp of the mix gains. */
    void reset();

    /** 0 gives only dry, 1 only wet. Changes glide over 50 ms. */
    void setWetMixProportion (double proportion) noexcept;
    void setMixingRule (juce::dsp::DryWetMixingRule rule) noexcept;

    /** Stores the dry signal; call before the wet processing of the same block. */
    void pushDrySamples (const juce::AudioBuffer<double>& dry) noexcept;

    /** Blends the stored dry signal into the processed block in place. */
    void mixWetSamples (juce::AudioBuffer<double>& wet) noexcept;

    /** The holder's scratch copy of the dry signal, sized at preparation. */
    juce::AudioBuffer<double>& getDryBuffer() noexcept { return dryBuffer; }

private:
    bool fitsPrepared (int numChannels, int numSamples) const noexcept;

    juce::AudioBuffer<double> dryBuffer { 2, 4096 };
    juce::dsp::DryWetMixer<double> mixer;
    int preparedChannels = 0;
    int preparedBlockSize = 0;
};
