#include "processor/PluginProcessor.h"

#include "dsp/FrameCopy.h"
#include "dsp/RampTarget.h"
#include "processor/GainLaw.h"


//==============================================================================
void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    processInSlices (buffer, midi);
}

void PluginProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    processInSlices (buffer, midi);
}

// Whatever buffer the host passes, the chain runs on a stereo pair of at most
// the prepared size, so that no buffer has to grow on the audio thread and no
// stage meets a channel that is not there:
// - a block with no samples or no channels has nothing to process: the BIAS
//   ramp holds and the meters drop to the floor;
// - a block longer than the prepared size is processed in slices of it;
// - a mono block is processed as a pair of two equal channels, and the host
//   gets the left output;
// - channels past the pair are cleared (they carry nothing of the strip).
template <typename Sample>
void PluginProcessor::processInSlices (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi)
{
    const auto total = buffer.getNumSamples();
    const auto channels = buffer.getNumChannels();

    for (int ch = chainChannels; ch < channels; ++ch)
        buffer.clear (ch, 0, total);

    if (total <= 0 || channels <= 0)
    {
        stepBiasSmoother (0);
        requestMeterReset();
        return;
    }

    meteredChannels = juce::jmin (channels, chainChannels);

    for (int start = 0; start < total; start += preparedBlockSize)
    {
        const auto length = juce::jmin (preparedBlockSize, total - start);
        juce::AudioBuffer<Sample> slice (buffer.getArrayOfWritePointers(), meteredChannels, start, length);
        stepBiasSmoother (length);
        processSlice (slice, midi);
    }
}

// A stereo pair of doubles runs in place.
void PluginProcessor::processSlice (juce::AudioBuffer<double>& slice, juce::MidiBuffer& midi)
{
    if (slice.getNumChannels() == chainChannels)
        processBlockInDouble (slice, midi);
    else
        processThroughPair (slice, midi);
}

void PluginProcessor::processSlice (juce::AudioBuffer<float>& slice, juce::MidiBuffer& midi)
{
    processThroughPair (slice, midi);
}

// Through the prepared pair: each side from the host's channel of that side,
// or from its left one when it has no right one; back to the host's channels.
template <typename Sample>
void PluginProcessor::processThroughPair (juce::AudioBuffer<Sample>& slice, juce::MidiBuffer& midi)
{
    const auto n = slice.getNumSamples();
    juce::AudioBuffer<double> pair (doubleBuffer.getArrayOfWritePointers(), chainChannels, n);

    for (int ch = 0; ch < chainChannels; ++ch)
        FrameCopy::toDouble (slice.getReadPointer (juce::jmin (ch, slice.getNumChannels() - 1)),
                             pair.getWritePointer (ch), n);

    processBlockInDouble (pair, midi);

    for (int ch = 0; ch < slice.getNumChannels(); ++ch)
        FrameCopy::fromDouble (pair.getReadPointer (ch), slice.getWritePointer (ch), n);
}

void PluginProcessor::processBlockInDouble (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    // A new voicing set reaches the modules whole, before anything of this
    // block runs; a delay it brings moves the delay lines with it.
    voicingSelection.takePublishedSet();
    followModuleLatency();
    applyPendingLatency();

    juce::AudioBuffer<double> dry (dryBuffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        dry.copyFrom (ch, 0, buffer, ch, 0, buffer.getNumSamples());
    dryDelay->process (dry);

    if (bypassBtnValue.get() != 0.0f)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.copyFrom (ch, 0, dry, ch, 0, buffer.getNumSamples());
        return;
    }

    // From here on a non-finite input sample counts as silence, so that it
    // cannot lodge in a filter's state and silence the chain for good.
    replaceNonFiniteWithSilence (buffer);

    measureInputMeters (buffer, false);

    sideChainBuffer.setSize (buffer.getNumChannels(), buffer.getNumSamples(), false, false, true);

    processWet (buffer, midi);
    measureOutputMeters (buffer);
}

void PluginProcessor::replaceNonFiniteWithSilence (juce::AudioBuffer<double>& buffer) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        FrameCopy::zeroNonFinite (buffer.getWritePointer (ch), buffer.getNumSamples());
}

//==============================================================================
void PluginProcessor::stepBiasSmoother (int numSamples) noexcept
{
    // The drive ramp advances one step per 500 samples whatever the block
    // size, so a change always takes about half a second.
    Ramp::setTarget (biasSmoother, (double) biasSliderValue.get());

    biasSampleCount += numSamples;
    const auto steps = biasSampleCount / biasSamplesPerStep;
    biasSampleCount %= biasSamplesPerStep;

    biasSmoother.skip (steps);
    setBiasGains (biasSmoother.getCurrentValue());
}

void PluginProcessor::setBiasGains (double driveDb) noexcept
{
    biasPreGain->setGain (GainLaw::roundedToSingle (driveDb));
    biasPostGain->setGain (GainLaw::roundedToSingle (-driveDb));
}


// Parameter changes give the gain stages new targets, ramped across a block.
void PluginProcessor::setGainTarget (MasterGain& gain, float db) noexcept
{
    gain.setGain (GainLaw::singlePrecision (db));
}

int PluginProcessor::mainInputChannels() const noexcept
{
    const auto* bus = getBus (true, 0);
    return bus != nullptr ? bus->getNumberOfChannels() : 0;
}
