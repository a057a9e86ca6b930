#include "processor/PluginProcessor.h"

#include "dsp/API5500Cascade.h"
#include "dsp/GainReduction.h"

#include <cmath>

namespace
{
    bool isOn (const juce::Atomic<float>& mirror) noexcept
    {
        return ! (mirror.get() == 0.0f);
    }

    // The punch copy's level where it joins the block, and the compressor's
    // make-up around its input.
    const double punchLevel = (double) std::pow (10.0f, -1.75f);
    const double compressorInputTrim = (double) std::pow (10.0f, -0.005f);
    const double compressorOutputTrim = std::pow (10.0, 0.005);
    const double stereoLink = (double) 0.97f;
}

// The channel strip, in place, in its fixed order; each stage's switch is read
// where the stage begins.
void PluginProcessor::processWet (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    // The punch and the compressor's key are copies of the block as it enters;
    // a section that is off this block needs none.
    const auto punching = isOn (punchSldrValue);
    const auto compressing = isOn (compButtonValue);

    if (compressing)
        copyChannels (buffer, sideChainBuffer);

    inputGain->process (buffer);

    juce::AudioBuffer<double> punchCopy (punchBuffer.getArrayOfWritePointers(), numChannels, numSamples);

    if (punching)
        copyChannels (buffer, punchCopy);

    measureInputMeters (buffer, true);

    if (isOn (ombraCreskSliderValue))
        runTransformerFilters (buffer);

    if (isOn (eqActvBtnValue))
    {
        runEqualiser (buffer);
        eqOutGain->process (buffer);
    }

    ferrel.processWet (buffer);
    dravikSection.process (buffer);

    if (punching)
        runPunch (buffer, punchCopy);

    biasPreGain->process (buffer);
    runDriveChain (buffer);

    if (compressing)
        runCompressor (buffer);

    runOutputFilters (buffer);

    if (isOn (widenerBtnValue))
        runVantor (buffer);

    biasPostGain->process (buffer);
    mainOutLGain->process (buffer, 0);
    mainOutRGain->process (buffer, 1);

    if (! isNonRealtime() && editorActive.load())
        buffer.applyGain ((double) fadeGain.load());

    if (isOn (phaseBtnValue))
        buffer.applyGain (-1.0);
}

void PluginProcessor::copyChannels (const juce::AudioBuffer<double>& source, juce::AudioBuffer<double>& destination) noexcept
{
    for (int ch = 0; ch < source.getNumChannels(); ++ch)
        destination.copyFrom (ch, 0, source, ch, 0, source.getNumSamples());
}

// The transformer filters in series, as one pass over both channels, at the
// base rate they are prepared for.
void PluginProcessor::runTransformerFilters (juce::AudioBuffer<double>& buffer) noexcept
{
    API5500Cascade::process ({ &txtrFilter, &txhpFilter }, juce::dsp::AudioBlock<double> (buffer),
                             API5500Cascade::Order::channelByChannel);
}

// The four equaliser bands in series, as one pass over both channels, at
// twice the rate while they are prepared for it.
void PluginProcessor::runEqualiser (juce::AudioBuffer<double>& buffer) noexcept
{
    juce::dsp::AudioBlock<double> block (buffer);
    const API5500Cascade::Bands bands { &lBand, &lmBand, &mhBand, &hBand };

    if (eqRunsOversampled.load())
    {
        auto& oversampler = *eqOversamplers[(size_t) eqOversamplerIndex];
        auto oversampledBlock = oversampler.processSamplesUp (block);
        API5500Cascade::process (bands, oversampledBlock, API5500Cascade::Order::sampleBySample);
        oversampler.processSamplesDown (block);
        return;
    }

    API5500Cascade::process (bands, block, API5500Cascade::Order::channelByChannel);
}

// The copy taken after the input gain, delayed as far as the block has been by
// the stages before (their latency), through the punch bands and added.
void PluginProcessor::runPunch (juce::AudioBuffer<double>& buffer, juce::AudioBuffer<double>& punchCopy) noexcept
{
    punchDelay->process (punchCopy);
    punch.process (punchCopy);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.addFrom (ch, 0, punchCopy, ch, 0, buffer.getNumSamples(), punchLevel);
}

// The fixed saturation: the first stage, the two stages of Soul, then the
// parallel pair of O2.
void PluginProcessor::runDriveChain (juce::AudioBuffer<double>& buffer) noexcept
{
    if (driveStageGain != 1.0f)
        buffer.applyGain ((double) driveStageGain);

    driveSoul.processAfterThen (*driveStage, driveO2, buffer);
}

// The compressor keyed by the filtered, linked raw input; the gain reduction
// is the mean of the applied gains in dB over every sample of the block,
// summed in double precision from a logarithm per few dozen gains.
void PluginProcessor::runCompressor (juce::AudioBuffer<double>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    juce::AudioBuffer<double> key (sideChainBuffer.getArrayOfWritePointers(), numChannels, numSamples);

    sideChainDelay->process (key);
    MSIIR* keyFilters[] = { scHighPass.get(), scHighShelf.get(), scLowShelf.get() };
    MSIIR::processSeries (keyFilters, std::size (keyFilters), juce::dsp::AudioBlock<double> (key));

    auto* detectorInput = detectorBuffer.getWritePointer (0);

    // A stereo key is linked and its mean for the detector taken in one pass
    // (each channel moved towards the mean the same way, multiplied as p * d).
    if (mainInputChannels() == 2 && numChannels == 2)
    {
        Dravik::linkChannels (key.getWritePointer (0), key.getWritePointer (1), (size_t) numSamples, stereoLink,
                              detectorInput);
    }
    else
    {
        if (mainInputChannels() == 2 && numChannels >= 2)
            Dravik::linkChannels (key.getWritePointer (0), key.getWritePointer (1), (size_t) numSamples, stereoLink);

        juce::FloatVectorOperations::copy (detectorInput, key.getReadPointer (0), numSamples);

        if (numChannels >= 2)
        {
            for (int ch = 1; ch < numChannels; ++ch)
                juce::FloatVectorOperations::add (detectorInput, key.getReadPointer (ch), numSamples);

            juce::FloatVectorOperations::multiply (detectorInput, (double) (1.0f / (float) numChannels), numSamples);
        }
    }

    buffer.applyGain (compressorInputTrim);

    compressor->beginBlock();
    compressor->getDetector().processCrestFactor (detectorInput, numSamples);

    auto sumDb = 0.0;
    float* gains[2] { compressorGains.data(), compressorGains.data() + numSamples };

    if (numChannels == 2)
        compressor->processStereoBlockWithSideChain (key.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(),
                                                     numSamples, gains);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* channelGains = gains[juce::jmin (ch, 1)];

        if (numChannels != 2)
            compressor->processBlockWithSideChain (ch, key.getReadPointer (ch), buffer.getWritePointer (ch),
                                                   numSamples, channelGains);

        sumDb += GainReduction::sumDb (channelGains, numSamples);
    }

    grMeterValue = (float) (-sumDb / (double) (numChannels * numSamples));

    compOutGain->process (buffer);
    buffer.applyGain (compressorOutputTrim);
}

// High-pass and low-pass where their positions put them in the chain, and the
// ultrasonic low-pass at rates above 48 kHz, those that are on in one pass.
void PluginProcessor::runOutputFilters (juce::AudioBuffer<double>& buffer) noexcept
{
    API5500Cascade::Bands bands;

    if (hpfSliderValue.get() > 0.0f)
        bands.add (&hpFilter);

    if (lpfSliderValue.get() < 4.0f)
        bands.add (&lpFilter);

    if (processSpec.sampleRate() > 48000.0)
        bands.add (&ultrasonicLpfFilter);

    if (bands.size() > 0)
        API5500Cascade::process (bands, juce::dsp::AudioBlock<double> (buffer), API5500Cascade::Order::channelByChannel);
}

void PluginProcessor::runVantor (juce::AudioBuffer<double>& buffer) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    vantor.processWet (buffer);
}

//==============================================================================
int PluginProcessor::getModuleLatency() const noexcept
{
    return ferrel.getLatency() + (isOn (widenerBtnValue) ? vantor.getLatencySamples() : 0);
}

// Audio thread: when the modules' delay has changed (a control, the widener),
// the latency follows; the host hears of it from the message thread.
void PluginProcessor::followModuleLatency() noexcept
{
    if (getModuleLatency() != includedModuleLatency.load())
        updateOS();
}
