#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"

#include "processor/Globals.h"
#include "processor/ParameterTexts.h"
#include "processor/Platform.h"
#include "dsp/OverSampling.h"

#include <cmath>

const juce::String PluginProcessor::pBypassBtn { "ov_tamsel_bypass_btn" };
const juce::String PluginProcessor::pInfoDump { "ov_tamsel_infodump_btn" };
const juce::String PluginProcessor::pPhaseBtn { "ov_tamsel_phaseflip_btn" };
const juce::String PluginProcessor::pCompButton { "ov_tamsel_comp_bypass_btn" };
const juce::String PluginProcessor::pRatioSlider { "ov_tamsel_comp_ratio_btn" };
const juce::String PluginProcessor::pSCHPButton { "ov_tamsel_comp_schp_btn" };
const juce::String PluginProcessor::pAttackSlider { "ov_tamsel_comp_attack_sldr" };
const juce::String PluginProcessor::pReleaseSlider { "ov_tamsel_comp_release_sldr" };
const juce::String PluginProcessor::pThresholdSlider { "ov_tamsel_comp_threshold_sldr" };
const juce::String PluginProcessor::pCompOutSlider { "ov_tamsel_comp_output_sldr" };
const juce::String PluginProcessor::pOsButton { "ov_tamsel_os_btn" };
const juce::String PluginProcessor::pOmbraCreskSlider { "ov_tamsel_emu_ombracresk_sldr" };
const juce::String PluginProcessor::px2x8Slider { "ov_tamsel_emu_x2x8_sldr" };
const juce::String PluginProcessor::pLineAmpSlider { "ov_tamsel_emu_lineamp_sldr" };
const juce::String PluginProcessor::pLineAmpModeSlider { "ov_tamsel_emu_lineampmode_sldr" };
const juce::String PluginProcessor::pLinkOutButton { "ov_tamsel_linkout_btn" };
const juce::String PluginProcessor::pMainOutLSlider { "ov_tamsel_mainoutl_sldr" };
const juce::String PluginProcessor::pMainOutRSlider { "ov_tamsel_mainoutr_sldr" };
const juce::String PluginProcessor::pPeakLowShelfSlider { "ov_tamsel_eq_peaklowshelf_sldr" };
const juce::String PluginProcessor::pPeakHighShelfSlider { "ov_tamsel_eq_peakhighshelf_sldr" };
const juce::String PluginProcessor::pEqActvBtn { "ov_tamsel_eq_actv_btn" };
const juce::String PluginProcessor::pLpfSlider { "ov_tamsel_eq_lpf_sldr" };
const juce::String PluginProcessor::pHpfSlider { "ov_tamsel_eq_hpf_sldr" };
const juce::String PluginProcessor::pEqLFreqSlider { "ov_tamsel_eq_lfreq_sldr" };
const juce::String PluginProcessor::pEqLMFreqSlider { "ov_tamsel_eq_lmfreq_sldr" };
const juce::String PluginProcessor::pEqMHFreqSlider { "ov_tamsel_eq_mhfreq_sldr" };
const juce::String PluginProcessor::pEqHFreqSlider { "ov_tamsel_eq_hfreq_sldr" };
const juce::String PluginProcessor::pEqLGainSlider { "ov_tamsel_eq_lgain_sldr" };
const juce::String PluginProcessor::pEqLMGainSlider { "ov_tamsel_eq_lmgain_sldr" };
const juce::String PluginProcessor::pEqMHGainSlider { "ov_tamsel_eq_mhgain_sldr" };
const juce::String PluginProcessor::pEqHGainSlider { "ov_tamsel_eq_hgain_sldr" };
const juce::String PluginProcessor::pEqOutGainSlider { "ov_tamsel_eq_outgain_sldr" };
const juce::String PluginProcessor::pEqGainXSlider { "ov_tamsel_eq_gainx_sldr" };
const juce::String PluginProcessor::pInputSlider { "ov_tamsel_input_sldr" };
const juce::String PluginProcessor::pTXEmuTypeSlider { "ov_tamsel_txemutype_sldr" };
const juce::String PluginProcessor::pTXEmuSlider { "ov_tamsel_txemu_sldr" };
const juce::String PluginProcessor::pBIASSlider { "ov_tamsel_bias_sldr" };
const juce::String PluginProcessor::pAAXgrParam { "ov_tamsel_gainreduction_val" };
const juce::String PluginProcessor::pPunchSldr { "ov_tamsel_punch_sldr" };
const juce::String PluginProcessor::pWidenerBtn { "ov_tamsel_widener_sldr" };
const juce::String PluginProcessor::pBoostEngineBtn { "ov_wenlow_boostengine_sldr" };

namespace
{
    constexpr int redDotTimer = 0;

    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    PluginProcessor::ValueToText onOffText()
    {
        return [] (float v, int) { return ParameterTexts::onOff (v); };
    }

    PluginProcessor::ValueToText twoDecimalsText()
    {
        return [] (float v, int) { return ParameterTexts::twoDecimals (v); };
    }

    PluginProcessor::ValueToText decibelsText()
    {
        return [] (float v, int) { return ParameterTexts::decibels (v); };
    }

    PluginProcessor::ValueToText choiceText (juce::String above, juce::String otherwise)
    {
        return [above, otherwise] (float v, int) { return ParameterTexts::choice (v, above, otherwise); };
    }

    PluginProcessor::ValueToText labelText (const juce::Array<juce::String>& labels)
    {
        return [&labels] (float v, int) { return labels[(int) v]; };
    }

    PluginProcessor::ValueToText frequencyText (const juce::Array<float>& frequencies)
    {
        return [&frequencies] (float v, int) { return ParameterTexts::plainNumber (frequencies[(int) v]); };
    }

    bool isAaxWrapper (juce::AudioProcessor::WrapperType type)
    {
        return juce::String (juce::AudioProcessor::getWrapperTypeDescription (type)).equalsIgnoreCase ("AAX");
    }

    // Only a finite number is a value; anything else in a stored state is
    // treated as missing.
    bool readFiniteNumber (const juce::var& value, double& result)
    {
        if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
        {
            result = (double) value;
            return std::isfinite (result);
        }

        const auto text = value.toString().trim();

        if (text.isEmpty() || ! text.containsOnly ("0123456789+-.eE"))
            return false;

        result = text.getDoubleValue();
        return std::isfinite (result);
    }

    std::unique_ptr<juce::XmlElement> decodeStateBlock (const void* data, int sizeInBytes)
    {
        constexpr juce::uint32 magic = 0x21324356;
        constexpr int headerSize = 8;

        if (data == nullptr || sizeInBytes <= headerSize)
            return {};

        const auto* bytes = static_cast<const char*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != magic)
            return {};

        const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (length <= 0)
            return {};

        const auto textSize = juce::jmin (sizeInBytes - headerSize, length);

        // The text is copied with a zero tail so that a truncated multi-byte
        // sequence at the end cannot make the decoder read past the block.
        juce::MemoryBlock text (bytes + headerSize, (size_t) textSize);
        text.append ("\0\0\0\0", 4);

        const auto* start = static_cast<const char*> (text.getData());

        if (! juce::CharPointer_UTF8::isValidString (start, textSize))
            return {};

        return juce::parseXML (juce::String (juce::CharPointer_UTF8 (start),
                                             juce::CharPointer_UTF8 (start + textSize)));
    }
}

//==============================================================================
PluginProcessor::PluginProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      presetsFolder (Platform::productFolder().getChildFile ("Presets")),
      apvts (*this, &undoManager, juce::Identifier (Globals::PluginNameInPresetFile), createParameterLayout())
{
    inputGain = std::make_unique<MasterGain>();
    biasPreGain = std::make_unique<MasterGain>();
    biasPostGain = std::make_unique<MasterGain>();
    compOutGain = std::make_unique<MasterGain>();
    eqOutGain = std::make_unique<MasterGain>();
    mainOutLGain = std::make_unique<MasterGain>();
    mainOutRGain = std::make_unique<MasterGain>();

    for (const auto& id : parameterIds)
        apvts.addParameterListener (id, this);

    sideChainDelay = std::make_unique<MDelayLine2>();
    dryDelay = std::make_unique<MDelayLine2>();
    punchDelay = std::make_unique<MDelayLine2>();

    const auto channels = (size_t) juce::jmax (1, mainInputChannels());
    eqOversamplers[0] = std::make_unique<HalfBandOversampler> (channels, 0);
    eqOversamplers[1] = std::make_unique<HalfBandOversampler> (channels, 1);

    for (auto& oversampler : eqOversamplers)
        oversampler->reset();

    // Until a host prepares it, the processor runs at its default rate and
    // block size rather than refusing audio.
    prepareFrame (processSpec);
    setMeterRampLengths (processSpec.sampleRate);
    resetMeters();

    setProcessingPrecision (juce::AudioProcessor::doublePrecision);
}

PluginProcessor::~PluginProcessor() = default;

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    using namespace ParameterTexts;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    addToTree (layout, pInfoDump, "InfoDump", infoDumpValue, 0, 1, 1, 1, false,
               [] (float, int) { return juce::String (" "); });

    parameterIds.add (pBypassBtn);
    mirrorBindings.add ({ &pBypassBtn, &bypassBtnValue });
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID (pBypassBtn, 1),
                                                            juce::translate ("Bypass"),
                                                            bypassBtnValue.get() != 0.0f));

    addToTree (layout, pPhaseBtn, "Polarity Flip", phaseBtnValue, 0, 1, 1, 1, false, onOffText());
    addToTree (layout, pAttackSlider, "Attack", attackSliderValue, -10, 10, 0.01f, 1, false, twoDecimalsText());
    addToTree (layout, pReleaseSlider, "Release", releaseSliderValue, -10, 10, 0.01f, 1, false, twoDecimalsText());
    addToTree (layout, pCompOutSlider, "Comp Out", compOutSliderValue, -12, 12, 0.01f, 1, false, decibelsText());
    addToTree (layout, pRatioSlider, "Ratio", ratioSliderValue, 0, 1, 1, 1, false,
               [] (float v, int) { return juce::String (v == 0.0f ? "A" : "B"); });
    addToTree (layout, pSCHPButton, "SC/HP", schpButtonValue, 0, 1, 1, 1, false, onOffText());
    addToTree (layout, pCompButton, "Comp Actv", compButtonValue, 0, 1, 1, 1, false, onOffText());
    addToTree (layout, pThresholdSlider, "Threshold", thresholdSliderValue, -50, 0, 0.01f, 1.1f, false,
               twoDecimalsText(), [] (const juce::String& t) { return minusMagnitude (t); });
    addToTree (layout, pOsButton, "OS SW", osButtonValue, 0, 1, 1, 1, false, onOffText());
    addToTree (layout, pOmbraCreskSlider, "Analog", ombraCreskSliderValue, 0, 1, 1, 1, false, choiceText ("Zorvan", "Pellik"));
    addToTree (layout, px2x8Slider, "Summing", x2x8SliderValue, 0, 1, 1, 1, false, choiceText ("2 Ch", "8 Ch"));
    addToTree (layout, pLineAmpSlider, "TLA", lineAmpSliderValue, 0, 1, 1, 1, false, onOffText());
    addToTree (layout, pLineAmpModeSlider, "TLA Mode", lineAmpModeSliderValue, 0, 1, 1, 1, false, choiceText ("MOD2", "MOD1"));
    addToTree (layout, pLinkOutButton, "Link Faders", linkOutButtonValue, 0, 1, 1, 1, false, onOffText());
    addToTree (layout, pMainOutLSlider, "L Fader", mainOutLSliderValue, -12, 12, 0.01f, 0.7f, true, decibelsText());
    addToTree (layout, pMainOutRSlider, "R Fader", mainOutRSliderValue, -12, 12, 0.01f, 0.7f, true, decibelsText());
    addToTree (layout, pPeakLowShelfSlider, "EQ L Band", peakLowShelfSliderValue, 0, 1, 1, 1, false, choiceText ("Peak", "Lowshelf"));
    addToTree (layout, pPeakHighShelfSlider, "EQ H Band", peakHighShelfSliderValue, 0, 1, 1, 1, false, choiceText ("Peak", "Highshelf"));
    addToTree (layout, pEqActvBtn, "EQ ACTV", eqActvBtnValue, 0, 1, 1, 1, false, onOffText());
    addToTree (layout, pEqGainXSlider, "EQ Mult.", eqGainXSliderValue, 0, 2, 1, 1, false,
               [] (float v, int) { return multiplier (v); });
    addToTree (layout, pHpfSlider, "HPF", hpfSliderValue, 0, 4, 1, 1, false, labelText (Globals::HPFDisplayFreqPointsArray));
    addToTree (layout, pLpfSlider, "LPF", lpfSliderValue, 0, 4, 1, 1, false, labelText (Globals::LPFDisplayFreqPointsArray));
    addToTree (layout, pEqLFreqSlider, "EQ L Freq", eqLFreqSliderValue, 0, 6, 1, 1, false, frequencyText (LBandFreqPointsArray));
    addToTree (layout, pEqLMFreqSlider, "EQ LM Freq", eqLMFreqSliderValue, 0, 6, 1, 1, false, frequencyText (LMBandFreqPointsArray));
    addToTree (layout, pEqMHFreqSlider, "EQ MH Freq", eqMHFreqSliderValue, 0, 6, 1, 1, false, frequencyText (MHBandFreqPointsArray));
    addToTree (layout, pEqHFreqSlider, "EQ H Freq", eqHFreqSliderValue, 0, 6, 1, 1, false, frequencyText (HBandFreqPointsArray));

    const auto gainText = [this] (float v, int) { return eqGain (v, eqGainMultiplier.load()); };
    addToTree (layout, pEqLGainSlider, "EQ L Gain", eqLGainSliderValue, -5, 5, 1, 1, false, gainText);
    addToTree (layout, pEqLMGainSlider, "EQ LM Gain", eqLMGainSliderValue, -5, 5, 1, 1, false, gainText);
    addToTree (layout, pEqMHGainSlider, "EQ MH Gain", eqMHGainSliderValue, -5, 5, 1, 1, false, gainText);
    addToTree (layout, pEqHGainSlider, "EQ H Gain", eqHGainSliderValue, -5, 5, 1, 1, false, gainText);

    addToTree (layout, pEqOutGainSlider, "EQ Trim Out", eqOutGainSliderValue, -12, 12, 0.01f, 1, false, decibelsText());
    addToTree (layout, pInputSlider, "Input", inputSliderValue, -12, 12, 0.01f, 1, false, decibelsText());
    addToTree (layout, pBIASSlider, "BIAS", biasSliderValue, -36, 36, 0.01f, 1, false, decibelsText());

    if (isAaxWrapper (wrapperType))
        addToTree (layout, pAAXgrParam, "GR", aaxGrParamValue, 0, 1, 0.001f, 1, false);

    addToTree (layout, pPunchSldr, "Punch", punchSldrValue, 0, 2, 1, 1, false);
    addToTree (layout, pWidenerBtn, "Widener", widenerBtnValue, 0, 1, 1, 1, false, onOffText());
    addToTree (layout, pBoostEngineBtn, "Smooth", boostEngineBtnValue, 0, 1, 1, 1, false, onOffText());

    return layout;
}

void PluginProcessor::addToTree (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                 const juce::String& id, juce::String name, juce::Atomic<float>& member,
                                 float start, float end, float interval, float skew, bool symmetricSkew,
                                 ValueToText valueToText, TextToValue textToValue)
{
    parameterIds.add (id);
    mirrorBindings.add ({ &id, &member });

    if (! valueToText)
        valueToText = [] (float v, int) { return ParameterTexts::plainNumber (v); };

    if (! textToValue)
        textToValue = [] (const juce::String& t) { return ParameterTexts::number (t); };

    // A stepped control also takes the very labels it shows, so that typing
    // "5K" or "Peak" selects that position rather than the label's leading
    // number.
    if (interval >= 1.0f)
    {
        textToValue = [valueToText, textToValue, start, end] (const juce::String& text)
        {
            for (auto position = start; position <= end; position += 1.0f)
                if (text.trim().equalsIgnoreCase (valueToText (position, 0).trim()) && text.trim().isNotEmpty())
                    return position;

            return textToValue (text);
        };
    }

    const auto category = id == pAAXgrParam
                        ? juce::AudioProcessorParameter::compressorLimiterGainReductionMeter
                        : juce::AudioProcessorParameter::genericParameter;

    auto attributes = juce::AudioParameterFloatAttributes()
                          .withStringFromValueFunction (valueToText)
                          .withValueFromStringFunction (textToValue)
                          .withCategory (category);

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID (id, 1),
                                                             juce::translate (name),
                                                             juce::NormalisableRange<float> (start, end, interval, skew, symmetricSkew),
                                                             member.get(),
                                                             attributes));
}

//==============================================================================
const juce::String PluginProcessor::getName() const { return "Tamsel"; }

void PluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (! (std::isfinite (sampleRate) && sampleRate > 0.0))
        sampleRate = processSpec.sampleRate;

    processSpec = { sampleRate, (juce::uint32) juce::jmax (1, samplesPerBlock), (juce::uint32) mainInputChannels() };
    prepareFrame (processSpec);

    setMeterRampLengths (sampleRate);
    resetMeters();
    startTimer (meterFallTimer, 50);
    startTimer (holdTimerL, (int) peakHoldMs);
    startTimer (holdTimerR, (int) peakHoldMs);

    biasSmoother.reset ((int) std::floor ((double) 0.001f * sampleRate));
    biasSmoother.setCurrentAndTargetValue ((double) biasSliderValue.get());
    biasSampleCount = 0;

    setGainImmediately (*inputGain, inputSliderValue.get());
    setGainImmediately (*biasPreGain, biasSliderValue.get());
    setGainImmediately (*biasPostGain, -biasSliderValue.get());
    setGainImmediately (*compOutGain, compOutSliderValue.get());
    setGainImmediately (*eqOutGain, eqOutGainSliderValue.get());
    setGainImmediately (*mainOutLGain, mainOutLSliderValue.get());
    setGainImmediately (*mainOutRGain, mainOutRSliderValue.get());
}

void PluginProcessor::prepareFrame (const juce::dsp::ProcessSpec& spec)
{
    preparedBlockSize = (int) spec.maximumBlockSize;
    const auto channels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());

    for (auto* buffer : { &doubleBuffer, &dryBuffer, &punchBuffer, &sideChainBuffer })
        buffer->setSize (channels, preparedBlockSize);

    const juce::dsp::ProcessSpec delaySpec { spec.sampleRate, spec.maximumBlockSize, 2 };
    for (auto* delay : { sideChainDelay.get(), dryDelay.get(), punchDelay.get() })
        delay->prepare (delaySpec);

    for (auto& oversampler : eqOversamplers)
    {
        oversampler->initProcessing ((size_t) preparedBlockSize);
        oversampler->reset();
    }

    updateOS();
    appliedLatency = -1;
    applyPendingLatency();
}

int PluginProcessor::mainInputChannels() const noexcept
{
    const auto* bus = getBus (true, 0);
    return bus != nullptr ? bus->getNumberOfChannels() : 0;
}

void PluginProcessor::releaseResources() {}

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
        const juce::SpinLock::ScopedLockType lock (meterLock);
        resetMeters();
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

    const juce::SpinLock::ScopedTryLockType meterScope (meterLock);
    metersAvailable = meterScope.isLocked();

    if (metersAvailable && meterLPosValue.get() == 0.0f)
    {
        calculateLevel (rmsInL, buffer, 0, Globals::rms);
        calculateLevel (peakInL, buffer, 0, Globals::peak);
        processLevelValue (vuInL, buffer, 0);
    }

    if (metersAvailable && meterRPosValue.get() == 0.0f)
        vuMeterInRMeasurements (buffer);

    sideChainBuffer.setSize (buffer.getNumChannels(), buffer.getNumSamples(), false, false, true);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        sideChainBuffer.copyFrom (ch, 0, buffer, ch, 0, buffer.getNumSamples());

    processWet (buffer, midi);

    if (! metersAvailable)
        return;

    const auto inputs = mainInputChannels();
    processLevelValue (vuOutL, buffer, 0);
    if (inputs == 2)
        processLevelValue (vuOutR, buffer, 1);
    calculateLevel (rmsOutL, buffer, 0, Globals::rms);
    if (inputs >= 2)
        calculateLevel (rmsOutR, buffer, 1, Globals::rms);
    calculateLevel (peakOutL, buffer, 0, Globals::peak);
    if (inputs >= 2)
        calculateLevel (peakOutR, buffer, 1, Globals::peak);

    publishMeters();
    metersAvailable = false;
}

// The chain grows stage by stage; what exists runs here in its final order.
void PluginProcessor::processWet (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    inputGain->process (buffer);

    if (metersAvailable && meterLPosValue.get() != 0.0f)
    {
        calculateLevel (rmsInL, buffer, 0, Globals::rms);
        calculateLevel (peakInL, buffer, 0, Globals::peak);
        processLevelValue (vuInL, buffer, 0);
    }

    if (metersAvailable && meterRPosValue.get() != 0.0f)
        vuMeterInRMeasurements (buffer);

    if (eqActvBtnValue.get() != 0.0f)
    {
        if (isEqOversampled())
        {
            juce::dsp::AudioBlock<double> block (buffer);
            auto& oversampler = *eqOversamplers[(size_t) eqOversamplerIndex];
            oversampler.processSamplesUp (block);
            oversampler.processSamplesDown (block);
        }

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
bool PluginProcessor::isEqOversampled() const noexcept
{
    return osButtonValue.get() != 0.0f || processSpec.sampleRate < 88200.0;
}

void PluginProcessor::updateOS()
{
    int latency = 0;

    if (eqActvBtnValue.get() != 0.0f && isEqOversampled())
        latency = (int) eqOversamplers[(size_t) eqOversamplerIndex]->getLatencyInSamples();

    pendingLatency = latency;
    setLatencySamples (latency);
}

void PluginProcessor::applyPendingLatency() noexcept
{
    const auto latency = pendingLatency.load();

    if (latency == appliedLatency)
        return;

    for (auto* delay : { sideChainDelay.get(), dryDelay.get(), punchDelay.get() })
        delay->setDelay ((double) latency);

    appliedLatency = latency;
}

//==============================================================================
void PluginProcessor::stepBiasSmoother (int numSamples) noexcept
{
    // The drive ramp advances one step per 500 samples whatever the block
    // size, so a change always takes about half a second.
    if ((double) biasSliderValue.get() != biasSmoother.getTargetValue())
        biasSmoother.setTargetValue ((double) biasSliderValue.get());

    biasSampleCount += numSamples;
    const auto steps = biasSampleCount / biasSamplesPerStep;
    biasSampleCount %= biasSamplesPerStep;

    biasSmoother.skip (steps);
    setBiasGains (biasSmoother.getCurrentValue());
}

void PluginProcessor::setBiasGains (double driveDb) noexcept
{
    biasPreGain->setGain (driveDb > -100.0 ? (double) (float) std::pow (10.0, driveDb / 20.0) : 0.0);
    biasPostGain->setGain (driveDb < 100.0 ? (double) (float) std::pow (10.0, -driveDb / 20.0) : 0.0);
}

double PluginProcessor::decibelsToGain (float db) noexcept
{
    return db > -100.0f ? (double) std::pow (10.0f, db / 20.0f) : 0.0;
}

void PluginProcessor::setGainTarget (MasterGain& gain, float db) noexcept
{
    gain.setGain (decibelsToGain (db));
}

void PluginProcessor::setGainImmediately (MasterGain& gain, float db) noexcept
{
    gain.setGainImmediately (juce::jlimit (0.0, 100.0, decibelsToGain (db)));
}

//==============================================================================
void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
void PluginProcessor::processBlockBypassed (juce::AudioBuffer<double>&, juce::MidiBuffer&) {}

bool PluginProcessor::supportsDoublePrecisionProcessing() const { return true; }
double PluginProcessor::getTailLengthSeconds() const { return 0.0; }
bool PluginProcessor::acceptsMidi() const { return false; }
bool PluginProcessor::producesMidi() const { return false; }
bool PluginProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    return apvts.getParameter (pBypassBtn);
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new PluginEditor (*this);
}

bool PluginProcessor::hasEditor() const { return true; }

int PluginProcessor::getNumPrograms() { return 1; }
int PluginProcessor::getCurrentProgram() { return 0; }
void PluginProcessor::setCurrentProgram (int) {}
const juce::String PluginProcessor::getProgramName (int) { return {}; }
void PluginProcessor::changeProgramName (int, const juce::String&) {}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::stereo()
        && layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree copy;

    {
        const juce::ScopedLock lock (stateLock);
        copy = apvts.copyState();
    }

    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = decodeStateBlock (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return;

    sanitiseParameterValues (tree);

    const juce::ScopedLock lock (stateLock);
    apvts.replaceState (tree);
}

void PluginProcessor::sanitiseParameterValues (juce::ValueTree& tree) const
{
    // A parameter the block does not mention keeps its current value: it is
    // added to the block as it stands, after everything the block holds.
    for (const auto& id : parameterIds)
    {
        if (tree.getChildWithProperty (idProperty, id).isValid())
            continue;

        auto* parameter = apvts.getParameter (id);
        juce::ValueTree element (Globals::pJUCETree);
        element.setProperty (idProperty, id, nullptr);
        element.setProperty (valueProperty, (double) parameter->convertFrom0to1 (parameter->getValue()), nullptr);
        tree.appendChild (element, nullptr);
    }

    for (auto child : tree)
    {
        const auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (
            apvts.getParameter (child.getProperty (idProperty).toString()));

        if (parameter == nullptr || ! child.hasProperty (valueProperty))
            continue;

        double value = 0.0;

        if (! readFiniteNumber (child.getProperty (valueProperty), value))
            child.setProperty (valueProperty,
                               (double) parameter->convertFrom0to1 (parameter->getDefaultValue()),
                               nullptr);
    }
}

juce::var PluginProcessor::getEXTRAState (juce::String id, juce::String treeType)
{
    const juce::ScopedLock lock (stateLock);
    const auto& tree = apvts.state;

    if (! tree.getChildWithName (juce::Identifier (treeType)).isValid())
        return "InvalidTree";

    for (const auto& child : tree)
        if (child.getType().toString().equalsIgnoreCase (treeType)
            && child.getProperty (idProperty).toString().equalsIgnoreCase (id))
            return child.getProperty (valueProperty);

    return "InvalidTree";
}

void PluginProcessor::setEXTRAState (juce::var value, juce::String id, juce::String treeType)
{
    const juce::ScopedLock lock (stateLock);
    auto& tree = apvts.state;
    bool matched = false;

    for (auto child : tree)
    {
        if (child.getType().toString().equalsIgnoreCase (treeType)
            && child.getProperty (idProperty).toString().equalsIgnoreCase (id))
        {
            child.setProperty (valueProperty, value, &undoManager);
            matched = true;
        }
    }

    if (matched)
        return;

    juce::ValueTree setting (treeType);
    setting.setProperty (idProperty, id, nullptr);
    setting.setProperty (valueProperty, value, nullptr);
    tree.appendChild (setting, &undoManager);
}

//==============================================================================
void PluginProcessor::startRedDotWatcher()
{
    redDotWatcherRunning = true;
    startTimer (redDotTimer, 1000);
}

void PluginProcessor::stopRedDotWatcher()
{
    stopTimer (redDotTimer);
    redDotWatcherRunning = false;
}

void PluginProcessor::timerCallback (int timerID)
{
    switch (timerID)
    {
        case redDotTimer:
            if (presetModified.exchange (false))
                setEXTRAState (1, Globals::pRedDotState, Globals::pEXTRATree);
            break;

        case meterFallTimer:
        {
            const auto steps = (int) (float) (processSpec.sampleRate * (double) 0.1f);
            const juce::SpinLock::ScopedLockType lock (meterLock);

            for (auto* meter : allMeters())
                meter->skip (steps);

            publishMeters();
            break;
        }

        case holdTimerL:
        case holdTimerR:
            handleHoldTimer (timerID);
            break;

        default:
            break;
    }
}

//==============================================================================
std::array<juce::SmoothedValue<double>*, 12> PluginProcessor::allMeters() noexcept
{
    return { &rmsInL, &rmsInR, &rmsOutL, &rmsOutR, &peakInL, &peakInR, &peakOutL, &peakOutR,
             &vuInL, &vuInR, &vuOutL, &vuOutR };
}

void PluginProcessor::setMeterRampLengths (double sampleRate)
{
    for (auto* meter : { &rmsInL, &rmsInR, &rmsOutL, &rmsOutR })
        meter->reset ((int) std::floor (2.0 * sampleRate));

    for (auto* meter : { &peakInL, &peakInR, &peakOutL, &peakOutR })
        meter->reset ((int) std::floor (4.0 * sampleRate));

    for (auto* meter : { &vuInL, &vuInR, &vuOutL, &vuOutR })
        meter->reset ((int) std::floor ((double) 0.4f * sampleRate));
}

void PluginProcessor::resetMeters()
{
    for (auto* meter : allMeters())
        meter->setCurrentAndTargetValue ((double) meterFloorDb);

    publishMeters();
}

void PluginProcessor::publishMeters() noexcept
{
    const auto meters = allMeters();

    for (size_t i = 0; i < meters.size(); ++i)
        publishedMeters[i].store (meters[i]->getCurrentValue());
}

double PluginProcessor::getMeterLevel (Meter meter) const noexcept
{
    return publishedMeters[(size_t) meter].load();
}

namespace
{
    bool hasSamplesOf (const juce::AudioBuffer<double>& block, int channel)
    {
        return block.getNumSamples() > 0 && ! block.hasBeenCleared()
            && channel >= 0 && channel < block.getNumChannels();
    }

    double rmsOf (const juce::AudioBuffer<double>& block, int channel)
    {
        if (! hasSamplesOf (block, channel))
            return 0.0;

        const auto* data = block.getReadPointer (channel);
        double sum = 0.0;

        for (int i = 0; i < block.getNumSamples(); ++i)
            sum += data[i] * data[i];

        return std::sqrt (sum / block.getNumSamples());
    }

    double peakOf (const juce::AudioBuffer<double>& block, int channel)
    {
        return hasSamplesOf (block, channel) ? block.getMagnitude (channel, 0, block.getNumSamples()) : 0.0;
    }

    // Level in dB, floored at -100; a non-finite level (from non-finite
    // samples) reads as the floor rather than poisoning the meter.
    double levelDb (double level)
    {
        if (! (level > 0.0) || ! std::isfinite (level))
            return -100.0;

        return (double) (float) juce::jmax (20.0 * std::log10 (level), -100.0);
    }
}

void PluginProcessor::calculateLevel (juce::SmoothedValue<double>& meter, juce::AudioBuffer<double>& block,
                                      int channel, Globals::LevelType kind)
{
    double level = (double) meterFloorDb;

    if (channel < mainInputChannels())
    {
        const auto e = kind == Globals::rms ? rmsOf (block, channel)
                     : kind == Globals::peak ? peakOf (block, channel)
                     : 0.0;
        level = levelDb (e);
    }

    if (channel != 0 && channel != 1)
        return;

    auto& holdFlag = channel == 0 ? peakReleaseL : peakReleaseR;

    if (meter.getCurrentValue() < level)
    {
        meter.setCurrentAndTargetValue (level);
        holdFlag = 0;
        lastMaximumMs[channel].store (meterClock());
        return;
    }

    if (holdFlag.load() == 0)
        return;

    meter.setTargetValue ((double) meterFloorDb);
}

void PluginProcessor::processLevelValue (juce::SmoothedValue<double>& meter, juce::AudioBuffer<double>& block, int channel)
{
    const auto level = channel < getTotalNumInputChannels() ? levelDb (rmsOf (block, channel)) : -100.0;

    if (level < meter.getCurrentValue())
        meter.setTargetValue (level);
    else
        meter.setCurrentAndTargetValue (level);
}

void PluginProcessor::vuMeterInRMeasurements (juce::AudioBuffer<double>& block)
{
    const auto inputs = mainInputChannels();

    if (inputs >= 2)
    {
        calculateLevel (rmsInR, block, 1, Globals::rms);
        calculateLevel (peakInR, block, 1, Globals::peak);
    }

    if (inputs == 2)
        processLevelValue (vuInR, block, 1);
}

// The hold ends 1000 ms after the channel's most recent new maximum: a tick
// that comes earlier (the maximum arrived after the timer was started) waits
// for the rest of that time.
void PluginProcessor::handleHoldTimer (int timerID)
{
    const auto channel = timerID == holdTimerL ? 0 : 1;
    const auto elapsed = meterClock() - lastMaximumMs[channel].load();

    if (elapsed < peakHoldMs)
    {
        startTimer (timerID, (int) (peakHoldMs - elapsed));
        return;
    }

    (channel == 0 ? peakReleaseL : peakReleaseR) = 1;
    startTimer (timerID, (int) peakHoldMs);
}

juce::Atomic<float>* PluginProcessor::findMirror (const juce::String& id)
{
    for (auto& binding : mirrorBindings)
        if (*binding.id == id)
            return binding.mirror;

    return nullptr;
}

void PluginProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (auto* mirror = findMirror (parameterID))
        mirror->set (newValue);

    if (parameterID == pInputSlider)            setGainTarget (*inputGain, newValue);
    else if (parameterID == pEqOutGainSlider)   setGainTarget (*eqOutGain, newValue);
    else if (parameterID == pCompOutSlider)     setGainTarget (*compOutGain, newValue);
    else if (parameterID == pMainOutLSlider)    setGainTarget (*mainOutLGain, newValue);
    else if (parameterID == pMainOutRSlider)    setGainTarget (*mainOutRGain, newValue);
    else if (parameterID == pEqActvBtn || parameterID == pOsButton || parameterID == pBypassBtn)
        updateOS();

    if (redDotWatcherRunning && parameterID != pTXEmuTypeSlider && parameterID != pTXEmuSlider)
        presetModified = true;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
