#include "processor/PluginProcessor.h"

#include "dsp/OverSampling.h"
#include "dsp/RampTarget.h"
#include "processor/GainLaw.h"

#include <cmath>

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

// A host block longer than the prepared size is processed in slices of the
// prepared size, so that no buffer ever has to grow on the audio thread.
template <typename Sample>
void PluginProcessor::processInSlices (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi)
{
    const auto total = buffer.getNumSamples();

    if (total <= 0)
    {
        stepBiasSmoother (0);
        requestMeterReset();
        return;
    }

    const auto channels = juce::jmin (buffer.getNumChannels(), doubleBuffer.getNumChannels());

    for (int start = 0; start < total; start += preparedBlockSize)
    {
        const auto length = juce::jmin (preparedBlockSize, total - start);
        juce::AudioBuffer<Sample> slice (buffer.getArrayOfWritePointers(), channels, start, length);
        stepBiasSmoother (length);
        processSlice (slice, midi);
    }
}

void PluginProcessor::processSlice (juce::AudioBuffer<double>& slice, juce::MidiBuffer& midi)
{
    processBlockInDouble (slice, midi);
}

void PluginProcessor::processSlice (juce::AudioBuffer<float>& slice, juce::MidiBuffer& midi)
{
    juce::AudioBuffer<double> work (doubleBuffer.getArrayOfWritePointers(), slice.getNumChannels(), slice.getNumSamples());
    convertFloatBufferToDouble (slice, work);
    processBlockInDouble (work, midi);
    convertDoubleBufferToFloat (work, slice);
}

void PluginProcessor::processBlockInDouble (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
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
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        sideChainBuffer.copyFrom (ch, 0, buffer, ch, 0, buffer.getNumSamples());

    processWet (buffer, midi);
    measureOutputMeters (buffer);
}

// The chain grows stage by stage; what exists runs here in its final order.
void PluginProcessor::processWet (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    inputGain->process (buffer);
    measureInputMeters (buffer, true);

    if (eqActvBtnValue.get() != 0.0f)
    {
        runEqualiser (buffer);
        eqOutGain->process (buffer);
    }

    biasPreGain->process (buffer);
    biasPostGain->process (buffer);

    mainOutLGain->process (buffer, 0);
    mainOutRGain->process (buffer, 1);

    if (! isNonRealtime() && editorActive.load())
        buffer.applyGain ((double) fadeGain.load());

    if (phaseBtnValue.get() != 0.0f)
        buffer.applyGain (-1.0);
}

// The four bands in series, at twice the rate while they are prepared for it.
void PluginProcessor::runEqualiser (juce::AudioBuffer<double>& buffer) noexcept
{
    juce::dsp::AudioBlock<double> block (buffer);

    if (eqRunsOversampled.load())
    {
        auto& oversampler = *eqOversamplers[(size_t) eqOversamplerIndex];
        auto oversampledBlock = oversampler.processSamplesUp (block);

        for (auto* band : { &lBand, &lmBand, &mhBand, &hBand })
            band->processSampleBySample (oversampledBlock);

        oversampler.processSamplesDown (block);
        return;
    }

    for (auto* band : { &lBand, &lmBand, &mhBand, &hBand })
    {
        band->processChannelByChannel (block);
        band->snapToZero();
    }
}

void PluginProcessor::replaceNonFiniteWithSilence (juce::AudioBuffer<double>& buffer) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0;
    }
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
