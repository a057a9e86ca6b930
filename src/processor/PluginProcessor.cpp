/*
 * Builds the plug-in's audio processor. It declares every parameter with its display and entry
 * texts, builds the processing stages, and saves and loads state under stateLock.
 * createParameterLayout runs inside apvts's initialiser and fills parameterIds and mirrorBindings
 * through addToTree; the constructor then listens to every id in parameterIds. Settings that are
 * not parameters live as typed child nodes of the parameter state, read and written by
 * getEXTRAState and setEXTRAState. A single timerCallback behind a callback gate dispatches all of
 * the processor's message-thread timers, and teardown stops them before any member is destroyed.
 */
#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"

#include "processor/Globals.h"
#include "processor/ParameterTexts.h"
#include "processor/StateBlock.h"
#include "dsp/OverSampling.h"

#include <cmath>

// These strings are the parameter IDs that hosts save values and automation under, so renaming one
// breaks the link to values saved under the old id.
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
    // Timer id of the red-dot watcher; timerCallback dispatches on it alongside the other timer
    // ids.
    constexpr int redDotTimer = 0;

    // Property names of the extra-setting child nodes: each child carries an id and a value under
    // these names.
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    // These adapters fit ParameterTexts to the framework's (value, maximum length) signature and
    // ignore the length.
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

    // The array is captured by reference, so it must outlive the parameter. The value is truncated
    // to an index, and an index outside the array yields an empty string, since the framework's
    // Array returns a default element there.
    PluginProcessor::ValueToText labelText (const juce::Array<juce::String>& labels)
    {
        return [&labels] (float v, int) { return labels[(int) v]; };
    }

    PluginProcessor::ValueToText frequencyText (const juce::Array<float>& frequencies)
    {
        // As with the labels, an index outside the array reads a default 0, which shows as "0".
        return [&frequencies] (float v, int) { return ParameterTexts::plainNumber (frequencies[(int) v]); };
    }

    // Compares the wrapper's description text, so the gain-reduction parameter is created only
    // when the wrapper reports AAX.
    bool isAaxWrapper (juce::AudioProcessor::WrapperType type)
    {
        return juce::String (juce::AudioProcessor::getWrapperTypeDescription (type)).equalsIgnoreCase ("AAX");
    }
}

//==============================================================================
PluginProcessor::PluginProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      presetManager (PresetManager::defaultPresetsFolder(),
                     PresetManager::mayWriteFor (wrapperType, juce::File::getSpecialLocation (juce::File::hostApplicationPath))),
      apvts (*this, &undoManager, juce::Identifier (Globals::PluginNameInPresetFile), createParameterLayout()),
      compressor (std::make_unique<MCompressor<double>>()),
      driveStage (std::make_unique<Losset> (&sampleRateHolder, &dcBlockerCorner)),
      scHighPass (std::make_unique<MSIIR> (MSIIR::firstOrderHighPass)),
      scHighShelf (std::make_unique<MSIIR> (MSIIR::highShelf)),
      scLowShelf (std::make_unique<MSIIR> (MSIIR::lowShelf)),
      inputGain (std::make_unique<MasterGain>()),
      biasPreGain (std::make_unique<MasterGain>()),
      biasPostGain (std::make_unique<MasterGain>()),
      compOutGain (std::make_unique<MasterGain>()),
      eqOutGain (std::make_unique<MasterGain>()),
      mainOutLGain (std::make_unique<MasterGain>()),
      mainOutRGain (std::make_unique<MasterGain>())
{
    // The switches that are not parameters reach parameterChanged directly.
    mirrorBindings.add ({ &Globals::pFXSwitch, &fxSwitchValue });
    mirrorBindings.add ({ &pTXEmuTypeSlider, &txEmuTypeSliderValue });
    mirrorBindings.add ({ &pTXEmuSlider, &txEmuSliderValue });

    // parameterIds is already complete here, because createParameterLayout ran in apvts's
    // initialiser and added every parameter id, the bypass included.
    for (const auto& id : parameterIds)
        apvts.addParameterListener (id, this);

    sideChainDelay = std::make_unique<MDelayLine2>();
    dryDelay = std::make_unique<MDelayLine2>();
    punchDelay = std::make_unique<MDelayLine2>();

    // At least one channel, so the oversamplers are never built for zero channels even if the main
    // input reports none.
    const auto channels = (size_t) juce::jmax (1, mainInputChannels());
    eqOversamplers[0] = std::make_unique<HalfBandOversampler> (channels, 0);
    eqOversamplers[1] = std::make_unique<HalfBandOversampler> (channels, 1);

    // Each oversampler is reset right after construction, before prepareEverything uses it.
    for (auto& oversampler : eqOversamplers)
        oversampler->reset();

    // The constructing thread is recorded only if it is the message thread, before the set-up
    // calls below.
    messageThread.markIfMessageThread();
    seedRandomObjects();
    setVoicingTarget (&voicingSelection);
    // Prepares every stage with the rate and block size already held in processSpec, before the
    // host has called prepare.
    prepareEverything (processSpec.sampleRate(), (int) processSpec.load().maximumBlockSize);
    runStartUpSequence();

    // Double precision is requested; supportsDoublePrecisionProcessing returns true, so the host
    // may grant it.
    setProcessingPrecision (juce::AudioProcessor::doublePrecision);
}

PluginProcessor::~PluginProcessor()
{
    // Every callback source is stopped before the members it reaches are destroyed.
    stopEverythingThatCallsBack();
}

// A plug-in wrapper may destroy the processor on a thread of its own while the
// message thread runs the processor's timers, the bands' jitter timers and the
// parameter state's timer, and while a request of the hand-over is under way
// there. Before any member goes: the message thread is held (it finishes the
// message it is in, then waits until the last member is gone), the callbacks
// under way on any thread finish and later ones are turned away, and the
// listeners, timers and requests stop. When the message thread cannot be held
// (it is waiting for this very thread, say) the gate alone keeps the callbacks
// out, and the listeners stay until the parameter state goes, since removing
// one races with the parameter state's own timer.
void PluginProcessor::stopEverythingThatCallsBack()
{
    // Waits at most teardownWaitMs to hold the message thread; the result decides whether the
    // listeners can be removed below.
    const auto messageThreadQuiet = messageThreadHold.hold (teardownWaitMs);
    // From here on, a timerCallback that enters finds the gate closed and returns without doing
    // any work.
    callbackGate.close();

    if (messageThreadQuiet)
        for (const auto& id : parameterIds)
            apvts.removeParameterListener (id, this);

    // Stops every timer id that timerCallback dispatches, the voicing fades included.
    for (const auto id : { redDotTimer, meterFallTimer, holdTimerL, holdTimerR, handOverTimer,
                           VoicingSelection::fadeOutTimer, VoicingSelection::fadeInTimer })
        stopTimer (id);

    // Each of the nine bands runs two timers of its own, and both are stopped on every band.
    for (auto* band : allBands())
        for (const auto id : { API5500<double>::timerId, API5500<double>::periodHandOverTimerId })
            band->stopTimer (id);

    // Pending hand-over requests are taken off the queue and discarded, so none of them runs after
    // teardown.
    messageThreadRequests.takeAll();
    // Clears the voicing target the constructor set.
    setVoicingTarget (nullptr);
}

// The array size must match the list: a new band needs the 9 raised and its pointer added, or
// teardown leaves its timers running.
std::array<API5500<double>*, 9> PluginProcessor::allBands() noexcept
{
    return { &lpFilter, &hpFilter, &ultrasonicLpfFilter, &lBand, &lmBand, &mhBand, &hBand, &txtrFilter, &txhpFilter };
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    using namespace ParameterTexts;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Every value shows as a single space, so as a stepped control all its labels trim to empty;
    // addToTree's empty-text guard keeps a blank entry from selecting one.
    addToTree (layout, pInfoDump, "InfoDump", infoDumpValue, 0, 1, 1, 1, false,
               [] (float, int) { return juce::String (" "); });

    // Bypass is a true boolean parameter made outside addToTree, so its id and binding are added
    // by hand; getBypassParameter gives it to the host.
    parameterIds.add (pBypassBtn);
    mirrorBindings.add ({ &pBypassBtn, &bypassBtnValue });
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID (pBypassBtn, 1),
                                                            juce::translate ("Bypass"),
                                                            bypassBtnValue.get() != 0.0f));

    addToTree (layout, pPhaseBtn, "Polarity Flip", phaseBtnValue, 0, 1, 1, 1, false, onOffText());
    addToTree (layout, pAttackSlider, "Attack", attackSliderValue, -10, 10, 0.01f, 1, false, twoDecimalsText());
    addToTree (layout, pReleaseSlider, "Release", releaseSliderValue, -10, 10, 0.01f, 1, false, twoDecimalsText());
    addToTree (layout, pCompOutSlider, "Comp Out", compOutSliderValue, -12, 12, 0.01f, 1, false, decibelsText());
    // Position 0 shows "A" and 1 shows "B"; typing either label selects that position through
    // addToTree's label lookup.
    addToTree (layout, pRatioSlider, "Ratio", ratioSliderValue, 0, 1, 1, 1, false,
               [] (float v, int) { return juce::String (v == 0.0f ? "A" : "B"); });
    addToTree (layout, pSCHPButton, "SC/HP", schpButtonValue, 0, 1, 1, 1, false, onOffText());
    addToTree (layout, pCompButton, "Comp Actv", compButtonValue, 0, 1, 1, 1, false, onOffText());
    // The range is -50 to 0 with skew 1.1. Typed entries keep only their magnitude, so "12" and
    // "-12" both give -12.
    addToTree (layout, pThresholdSlider, "Threshold", thresholdSliderValue, -50, 0, 0.01f, 1.1f, false,
               twoDecimalsText(), [] (const juce::String& t) { return minusMagnitude (t); });
    addToTree (layout, pOsButton, "OS SW", osButtonValue, 0, 1, 1, 1, false, onOffText());
    addToTree (layout, pOmbraCreskSlider, "Analog", ombraCreskSliderValue, 0, 1, 1, 1, false, choiceText ("Zorvan", "Pellik"));
    addToTree (layout, px2x8Slider, "Summing", x2x8SliderValue, 0, 1, 1, 1, false, choiceText ("2 Ch", "8 Ch"));
    addToTree (layout, pLineAmpSlider, "TLA", lineAmpSliderValue, 0, 1, 1, 1, false, onOffText());
    addToTree (layout, pLineAmpModeSlider, "TLA Mode", lineAmpModeSliderValue, 0, 1, 1, 1, false, choiceText ("MOD2", "MOD1"));
    addToTree (layout, pLinkOutButton, "Link Faders", linkOutButtonValue, 0, 1, 1, 1, false, onOffText());
    // Symmetric skew keeps 0 dB, the centre of -12 to 12, at mid travel for both faders.
    addToTree (layout, pMainOutLSlider, "L Fader", mainOutLSliderValue, -12, 12, 0.01f, 0.7f, true, decibelsText());
    addToTree (layout, pMainOutRSlider, "R Fader", mainOutRSliderValue, -12, 12, 0.01f, 0.7f, true, decibelsText());
    addToTree (layout, pPeakLowShelfSlider, "EQ L Band", peakLowShelfSliderValue, 0, 1, 1, 1, false, choiceText ("Peak", "Lowshelf"));
    addToTree (layout, pPeakHighShelfSlider, "EQ H Band", peakHighShelfSliderValue, 0, 1, 1, 1, false, choiceText ("Peak", "Highshelf"));
    addToTree (layout, pEqActvBtn, "EQ ACTV", eqActvBtnValue, 0, 1, 1, 1, false, onOffText());
    // Three positions, 0 to 2, shown as the equaliser multiplier of each position.
    addToTree (layout, pEqGainXSlider, "EQ Mult.", eqGainXSliderValue, 0, 2, 1, 1, false,
               [] (float v, int) { return multiplier (v); });
    // Five positions, 0 to 4, each shown by its display label; typing a label selects its
    // position.
    addToTree (layout, pHpfSlider, "HPF", hpfSliderValue, 0, 4, 1, 1, false, labelText (Globals::HPFDisplayFreqPointsArray));
    addToTree (layout, pLpfSlider, "LPF", lpfSliderValue, 0, 4, 1, 1, false, labelText (Globals::LPFDisplayFreqPointsArray));
    // Seven positions, 0 to 6, each shown as the band's frequency at that index.
    addToTree (layout, pEqLFreqSlider, "EQ L Freq", eqLFreqSliderValue, 0, 6, 1, 1, false, frequencyText (LBandFreqPointsArray));
    addToTree (layout, pEqLMFreqSlider, "EQ LM Freq", eqLMFreqSliderValue, 0, 6, 1, 1, false, frequencyText (LMBandFreqPointsArray));
    addToTree (layout, pEqMHFreqSlider, "EQ MH Freq", eqMHFreqSliderValue, 0, 6, 1, 1, false, frequencyText (MHBandFreqPointsArray));
    addToTree (layout, pEqHFreqSlider, "EQ H Freq", eqHFreqSliderValue, 0, 6, 1, 1, false, frequencyText (HBandFreqPointsArray));

    // The multiplier is read each time a text is made, so gain texts follow the latest band update
    // rather than the value at creation.
    const auto gainText = [this] (float v, int) { return eqGain (v, eqGainMultiplier.load()); };
    // Eleven integer positions from -5 to 5, all four gains sharing one text function.
    addToTree (layout, pEqLGainSlider, "EQ L Gain", eqLGainSliderValue, -5, 5, 1, 1, false, gainText);
    addToTree (layout, pEqLMGainSlider, "EQ LM Gain", eqLMGainSliderValue, -5, 5, 1, 1, false, gainText);
    addToTree (layout, pEqMHGainSlider, "EQ MH Gain", eqMHGainSliderValue, -5, 5, 1, 1, false, gainText);
    addToTree (layout, pEqHGainSlider, "EQ H Gain", eqHGainSliderValue, -5, 5, 1, 1, false, gainText);

    addToTree (layout, pEqOutGainSlider, "EQ Trim Out", eqOutGainSliderValue, -12, 12, 0.01f, 1, false, decibelsText());
    addToTree (layout, pInputSlider, "Input", inputSliderValue, -12, 12, 0.01f, 1, false, decibelsText());
    addToTree (layout, pBIASSlider, "BIAS", biasSliderValue, -36, 36, 0.01f, 1, false, decibelsText());

    // Outside AAX the gain-reduction id never enters parameterIds, so it gets no listener and no
    // binding.
    if (isAaxWrapper (wrapperType))
        addToTree (layout, pAAXgrParam, "GR", aaxGrParamValue, 0, 1, 0.001f, 1, false);

    // Without text functions Punch falls back to plainNumber and number; as a stepped control it
    // still gets the label lookup, whose labels "0", "1" and "2" match typed digits.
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
    // The binding keeps the address of id, so id must be a long-lived string such as the static
    // ids above.
    parameterIds.add (id);
    mirrorBindings.add ({ &id, &member });

    // Default texts: the plain value shown, the leading number parsed.
    if (! valueToText)
        valueToText = [] (float v, int) { return ParameterTexts::plainNumber (v); };

    if (! textToValue)
        textToValue = [] (const juce::String& t) { return ParameterTexts::number (t); };

    // A stepped control also takes the very labels it shows, so that typing
    // "5K" or "Peak" selects that position rather than the label's leading
    // number.
    if (interval >= 1.0f)
    {
        // The previous parser is kept as the fallback. For example, with "EQ L Band", typing
        // "peak" skips position 0 ("Lowshelf") and matches position 1 ("Peak"), giving 1; typing
        // "0.7" matches no label and falls through to number, giving 0.7.
        textToValue = [valueToText, textToValue, start, end] (const juce::String& text)
        {
            // A float counter stepping by 1 from start stays exact for these integer ranges.
            for (auto position = start; position <= end; position += 1.0f)
                if (text.trim().equalsIgnoreCase (valueToText (position, 0).trim()) && text.trim().isNotEmpty())
                    return position;

            return textToValue (text);
        };
    }

    // Only the gain-reduction id is given the meter category, so a host can show it as gain
    // reduction; every other parameter is generic.
    const auto category = id == pAAXgrParam
                        ? juce::AudioProcessorParameter::compressorLimiterGainReductionMeter
                        : juce::AudioProcessorParameter::genericParameter;

    auto attributes = juce::AudioParameterFloatAttributes()
                          .withStringFromValueFunction (valueToText)
                          .withValueFromStringFunction (textToValue)
                          .withCategory (category);

    // Each parameter uses version hint 1 and starts from the member's current value, so the
    // member's initial value is the default.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID (id, 1),
                                                             juce::translate (name),
                                                             juce::NormalisableRange<float> (start, end, interval, skew, symmetricSkew),
                                                             member.get(),
                                                             attributes));
}

//==============================================================================
const juce::String PluginProcessor::getName() const { return "Tamsel"; }

// Both bodies are empty, so the buffer is left exactly as the host passed it in.
void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
void PluginProcessor::processBlockBypassed (juce::AudioBuffer<double>&, juce::MidiBuffer&) {}

bool PluginProcessor::supportsDoublePrecisionProcessing() const { return true; }
double PluginProcessor::getTailLengthSeconds() const { return 0.0; }
bool PluginProcessor::acceptsMidi() const { return false; }
bool PluginProcessor::producesMidi() const { return false; }
bool PluginProcessor::isMidiEffect() const { return false; }

// The host's bypass is the boolean made in createParameterLayout.
juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    return apvts.getParameter (pBypassBtn);
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    // Records the calling thread if it is the message thread, so editor creation can also supply
    // it.
    messageThread.markIfMessageThread();
    return new PluginEditor (*this);
}

bool PluginProcessor::hasEditor() const { return true; }

// A single fixed program; the program calls change nothing.
int PluginProcessor::getNumPrograms() { return 1; }
int PluginProcessor::getCurrentProgram() { return 0; }
void PluginProcessor::setCurrentProgram (int) {}
const juce::String PluginProcessor::getProgramName (int) { return {}; }
void PluginProcessor::changeProgramName (int, const juce::String&) {}

// Only stereo out with a matching stereo in is accepted; mono and mismatched layouts are refused.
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
        // The copy and the stored parameter values are taken under one lock so a concurrent
        // setStateInformation cannot land between them; encoding then works on the copy outside
        // the lock.
        const juce::ScopedLock lock (stateLock);
        copy = apvts.copyState();
        StateBlock::storeParameterValues (copy, apvts);
    }

    destData = StateBlock::encode (copy);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A zero or negative size is ignored and the current state stays.
    if (sizeInBytes <= 0)
        return;

    auto tree = StateBlock::decodeParameterState (data, (size_t) sizeInBytes, apvts);

    // A block that does not decode leaves the current state untouched.
    if (! tree.isValid())
        return;

    // Taken before the replacement: the parameter state rewrites a switch's
    // value in the tree as on or off.
    const auto values = StateBlock::parameterValuesIn (tree, apvts);

    // Replacement and the notifications that follow happen under one lock, so a concurrent save
    // sees either the old state or the fully loaded one.
    const juce::ScopedLock lock (stateLock);
    apvts.replaceState (tree);

    // The parameter state moves only the parameters whose value differs from
    // its own record of them, and a switch only to on or off. Every parameter
    // is given the loaded value, and every listener, the host's among them,
    // hears of it even when the value stays.
    for (const auto& [parameter, value] : values)
        parameter->setValueNotifyingHost (value);
}

// Returns the value of the first child whose type and id match, ignoring case. It returns
// "InvalidTree" both when no child of that type exists and when none carries the id.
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

// Every matching child is updated, duplicates included; only when none matches is a new child
// appended.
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
            // The change goes through the undo manager, so it can be undone.
            child.setProperty (valueProperty, value, &undoManager);
            matched = true;
        }
    }

    if (matched)
        return;

    // Filled without undo and then appended through the undo manager, so creating the setting is a
    // single undoable step.
    juce::ValueTree setting (treeType);
    setting.setProperty (idProperty, id, nullptr);
    setting.setProperty (valueProperty, value, nullptr);
    tree.appendChild (setting, &undoManager);
}

//==============================================================================
void PluginProcessor::startRedDotWatcher()
{
    redDotWatcherRunning = true;
    // Checks for a modified preset once every 1000 ms.
    startTimer (redDotTimer, 1000);
}

void PluginProcessor::stopRedDotWatcher()
{
    stopTimer (redDotTimer);
    redDotWatcherRunning = false;
}

void PluginProcessor::timerCallback (int timerID)
{
    // The entry lives for the whole callback, so the gate knows the callback is under way until it
    // returns.
    const CallbackGate::Entry entry (callbackGate);

    if (! entry.isOpen())
        return;

    // Timers tick on the message thread, whichever thread it is now.
    messageThread.markCurrent();

    switch (timerID)
    {
        case redDotTimer:
            // exchange clears the flag as it reads it, so each modification writes the red-dot
            // setting once, and a modification after the read is caught on the next tick.
            if (presetModified.exchange (false))
                setEXTRAState (1, Globals::pRedDotState, Globals::pEXTRATree);
            break;

        case meterFallTimer:
            advanceMeterFall();
            break;

        // Both hold timers share one handler, which tells the channels apart by timer id.
        case holdTimerL:
        case holdTimerR:
            handleHoldTimer (timerID);
            break;

        case handOverTimer:
            carryOutRequests();
            break;

        case VoicingSelection::fadeOutTimer:
            voicingSelection.fadeOutTick();
            break;

        case VoicingSelection::fadeInTimer:
            voicingSelection.fadeInTick();
            break;

        // Unknown ids are ignored.
        default:
            break;
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The framework's creation entry point: each call makes a new processor, owned by the caller.
    return new PluginProcessor();
}
