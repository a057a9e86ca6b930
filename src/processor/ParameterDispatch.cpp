#include "processor/PluginProcessor.h"

#include "processor/EqTables.h"
#include "processor/GainLaw.h"

#include <cmath>

// Every parameter change reaches its building block here, on whatever thread
// made it. Everything written is atomic (mirrors, gain targets, the blocks'
// settings); what may not run on the audio thread is asked of the message
// thread (see docs/architecture.md, "The thread hand-over").

namespace
{
    // A stepped value's position in its table, truncated toward zero. A value
    // outside the range (a host's, a state block's) takes the nearest end; one
    // that is not a number takes the position nearest 0.
    int clampedPosition (float value, int first, int last) noexcept
    {
        if (std::isnan (value))
            return juce::jlimit (first, last, 0);

        return (int) juce::jlimit ((float) first, (float) last, value);
    }

    bool isOn (float value) noexcept
    {
        return ! (value == 0.0f);   // a NaN counts as on
    }

    // The compressor detector's scale of its automatic attack or release.
    float automaticTimeFactor (float x) noexcept
    {
        return ((x + 10.0f) * 1.95f / 20.0f + 0.05f) * 0.9f;
    }

    int peakNotchColumn (int gainPosition) noexcept
    {
        return std::abs (gainPosition) - 1;
    }
}

const PluginProcessor::DispatchEntry PluginProcessor::dispatchTable[] = {
    { &Globals::pFXSwitch, &PluginProcessor::nothingMore },   // read by the voicing selection
    { &pBypassBtn, &PluginProcessor::bypassChanged },
    { &pPhaseBtn, &PluginProcessor::nothingMore },            // read by the chain
    { &pOsButton, &PluginProcessor::oversamplingSwitchChanged },
    { &pAttackSlider, &PluginProcessor::attackChanged },
    { &pThresholdSlider, &PluginProcessor::thresholdChanged },
    { &pRatioSlider, &PluginProcessor::ratioChanged },
    { &pSCHPButton, &PluginProcessor::sideChainHighPassChanged },
    { &pReleaseSlider, &PluginProcessor::releaseChanged },
    { &pCompButton, &PluginProcessor::compressorSwitchChanged },
    { &pCompOutSlider, &PluginProcessor::compOutChanged },
    { &pHpfSlider, &PluginProcessor::hpfChanged },
    { &pLpfSlider, &PluginProcessor::lpfChanged },
    { &pOmbraCreskSlider, &PluginProcessor::voicingSwitchChanged },
    { &px2x8Slider, &PluginProcessor::voicingSwitchChanged },
    { &pLineAmpSlider, &PluginProcessor::voicingSwitchChanged },
    { &pLineAmpModeSlider, &PluginProcessor::voicingSwitchChanged },
    { &pLinkOutButton, &PluginProcessor::nothingMore },       // read by the panel
    { &pMainOutLSlider, &PluginProcessor::mainOutLChanged },
    { &pMainOutRSlider, &PluginProcessor::mainOutRChanged },
    { &pInputSlider, &PluginProcessor::inputChanged },
    // The BIAS ramp belongs to the audio thread, which takes the mirror as its
    // target at the start of every block.
    { &pBIASSlider, &PluginProcessor::nothingMore },
    { &pPunchSldr, &PluginProcessor::punchChanged },
    { &pWidenerBtn, &PluginProcessor::widenerChanged },
    { &pBoostEngineBtn, &PluginProcessor::smoothChanged },
    { &pTXEmuSlider, &PluginProcessor::transformerChanged },
    { &pTXEmuTypeSlider, &PluginProcessor::transformerChanged },
    { &pEqActvBtn, &PluginProcessor::equaliserSwitchChanged },
    { &pEqOutGainSlider, &PluginProcessor::eqOutChanged },
};

juce::Atomic<float>* PluginProcessor::findMirror (const juce::String& id)
{
    for (auto& binding : mirrorBindings)
        if (*binding.id == id)
            return binding.mirror;

    return nullptr;
}

void PluginProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    const CallbackGate::Entry entry (callbackGate);

    if (! entry.isOpen())
        return;

    markPresetModified (parameterID);

    // The info-dump button and the host's gain-reduction display have mirrors
    // that only give the layout their defaults.
    if (parameterID != pInfoDump && parameterID != pAAXgrParam)
        if (auto* mirror = findMirror (parameterID))
            mirror->set (newValue);

    dispatchToBlock (parameterID, newValue);
    updateEqualiserBands (parameterID);
}

void PluginProcessor::markPresetModified (const juce::String& id) noexcept
{
    if (redDotWatcherRunning && id != pTXEmuTypeSlider && id != pTXEmuSlider)
        presetModified = true;
}

void PluginProcessor::dispatchToBlock (const juce::String& id, float value)
{
    for (const auto& entry : dispatchTable)
    {
        if (*entry.id == id)
        {
            (this->*entry.handler) (value);
            return;
        }
    }
}

//==============================================================================
void PluginProcessor::nothingMore (float) {}

void PluginProcessor::bypassChanged (float value)
{
    updateOS();

    if (value == 0.0f)
        grMeterValue = 0.0f;
}

void PluginProcessor::compressorSwitchChanged (float value)
{
    if (value == 0.0f)
        grMeterValue = 0.0f;
}

// The bands must be prepared for the new rate before the chain may run them
// there: the message thread does it, and only then do the chain, the delay
// lines and the reported latency change over together.
void PluginProcessor::oversamplingSwitchChanged (float)
{
    askMessageThread (MessageThreadRequests::prepareEqualiser);
}

void PluginProcessor::equaliserSwitchChanged (float)
{
    updateOS();
    askMessageThread (MessageThreadRequests::prepareEqualiser);
}

void PluginProcessor::attackChanged (float value)
{
    compressor->getDetector().setAutoAttackFactor (automaticTimeFactor (value));
}

void PluginProcessor::releaseChanged (float value)
{
    compressor->getDetector().setAutoReleaseFactor (automaticTimeFactor (value));
}

void PluginProcessor::thresholdChanged (float value)
{
    compressor->setThreshold ((double) value);
}

void PluginProcessor::ratioChanged (float value)
{
    compressor->setRatio ((double) Globals::ratioPointsArray[clampedPosition (value, 0, 1)]);
}

// -1: the right channel follows the left.
void PluginProcessor::sideChainHighPassChanged (float value)
{
    scHighPass->setFilterFreq (value == 1.0f ? 80.6f : 19.0f, -1.0f);
}

void PluginProcessor::compOutChanged (float value)   { setGainTarget (*compOutGain, value); }
void PluginProcessor::eqOutChanged (float value)     { setGainTarget (*eqOutGain, value); }
void PluginProcessor::inputChanged (float value)     { setGainTarget (*inputGain, value); }
void PluginProcessor::mainOutLChanged (float value)  { setGainTarget (*mainOutLGain, value); }
void PluginProcessor::mainOutRChanged (float value)  { setGainTarget (*mainOutRGain, value); }

void PluginProcessor::hpfChanged (float value) { updateHpfFilter (value); }
void PluginProcessor::lpfChanged (float)       { updateLpfFilter(); }

void PluginProcessor::punchChanged (float value)
{
    punch.setPunchLevel (clampedPosition (value, 0, 2));
}

// Vantor runs only while the widener is on, and so does its delay.
void PluginProcessor::widenerChanged (float)
{
    updateOS();
}

void PluginProcessor::voicingSwitchChanged (float)
{
    askMessageThread (MessageThreadRequests::selectVoicing);
}

// With Smooth on, the random deviations of every drifting filter glide on
// their ramps; with it off they jump.
void PluginProcessor::smoothChanged (float value)
{
    const auto smooth = isOn (value);

    for (auto* band : allBands())
        band->setSmoothRandom (smooth);

    for (auto* filter : { scHighPass.get(), scHighShelf.get(), scLowShelf.get() })
        filter->smoothRandom = smooth;

    if (auto* target = voicingTarget.load())
        target->smoothChanged (value);
}

//==============================================================================
void PluginProcessor::transformerChanged (float)
{
    applyTransformerEmulation();
}

// The voicing selection sets a type (0, 1, 2) and an amount position; the
// type 3 that the processor starts with matches no row, so the transformer
// filters keep their construction settings until a voicing is selected.
void PluginProcessor::applyTransformerEmulation()
{
    const auto amount = eqMultiplierForPosition (clampedPosition (txEmuSliderValue.get(), 0, 2));
    const auto* row = findHpTrRow (txEmuTypeSliderValue.get(), amount);

    if (row == nullptr)
        return;

    txhpFilter.setFreq ((double) row[HpTrCol::hpFreq]);
    txhpFilter.setQ ((double) row[HpTrCol::hpQ]);
    txhpFilter.setRandDepth ((double) row[HpTrCol::hpDepth]);
    txhpFilter.timerCallback (API5500<double>::timerId);
    txhpFilter.setRandTime ((double) row[HpTrCol::hpPeriodMs]);

    txtrFilter.setFreq ((double) row[HpTrCol::trFreq]);
    txtrFilter.setQ ((double) row[HpTrCol::trQ]);
    txtrFilter.setGain ((double) row[HpTrCol::trGain]);
    txtrFilter.setRandDepth ((double) row[HpTrCol::trDepth]);
    txtrFilter.timerCallback (API5500<double>::timerId);
    txtrFilter.setRandTime ((double) row[HpTrCol::trPeriodMs]);
}

//==============================================================================
// Each band is recomputed when one of its controls changes; "EQ Mult." belongs
// to all four, so it recomputes them all, low to high.
void PluginProcessor::updateEqualiserBands (const juce::String& id)
{
    const EqBandWiring bands[] = {
        { EqBandKind::low, lBand, pEqLFreqSlider, pEqLGainSlider, eqLFreqSliderValue, eqLGainSliderValue, LBandFreqPointsArray },
        { EqBandKind::lowMid, lmBand, pEqLMFreqSlider, pEqLMGainSlider, eqLMFreqSliderValue, eqLMGainSliderValue, LMBandFreqPointsArray },
        { EqBandKind::midHigh, mhBand, pEqMHFreqSlider, pEqMHGainSlider, eqMHFreqSliderValue, eqMHGainSliderValue, MHBandFreqPointsArray },
        { EqBandKind::high, hBand, pEqHFreqSlider, pEqHGainSlider, eqHFreqSliderValue, eqHGainSliderValue, HBandFreqPointsArray },
    };

    for (const auto& wiring : bands)
    {
        const auto isModeSwitch = (wiring.kind == EqBandKind::low && id == pPeakLowShelfSlider)
                               || (wiring.kind == EqBandKind::high && id == pPeakHighShelfSlider);

        if (id == wiring.frequencyId || id == wiring.gainId || id == pEqGainXSlider || isModeSwitch)
            updateEqualiserBand (wiring);
    }
}

void PluginProcessor::updateEqualiserBand (const EqBandWiring& w)
{
    const auto gainPosition = clampedPosition (w.gain.get(), -5, 5);
    const auto multiplierRow = clampedPosition (eqGainXSliderValue.get(), 0, 2);
    const auto multiplier = eqMultiplierForPosition (multiplierRow);
    eqGainMultiplier = multiplier;

    const auto gainDb = (float) eqFullScaleStepDb (gainPosition) * multiplier;
    const auto nominal = w.nominalFrequencies[clampedPosition (w.frequency.get(), 0, 6)];
    auto& band = w.band;

    auto shelf = false;

    if (w.kind == EqBandKind::low || w.kind == EqBandKind::high)
    {
        const auto& modeMirror = w.kind == EqBandKind::low ? peakLowShelfSliderValue : peakHighShelfSliderValue;
        shelf = modeMirror.get() == 0.0f;
        const auto type = shelf ? (w.kind == EqBandKind::low ? API5500<double>::lowShelfMode : API5500<double>::highShelfMode)
                                : API5500<double>::bellMode;

        if (band.getType() != type)
            band.setType (type);
    }

    if (gainDb == 0.0f)
    {
        band.setGain (0.0);
        band.setdBandMixGain (0.0);
        return;
    }

    if (shelf)
    {
        const auto& table = w.kind == EqBandKind::low ? LShelfPointsArray : HShelfPointsArray;

        if (const auto* row = findShelfCurveRow (table, nominal, multiplier, gainDb))
        {
            band.setFreq ((double) row[ShelfCurveCol::corner]);
            band.setQ ((double) row[ShelfCurveCol::q]);
            band.setGain ((double) row[ShelfCurveCol::gain]);
            band.setRandDepth ((double) row[ShelfCurveCol::depth]);
            band.timerCallback (API5500<double>::timerId);
        }

        if (w.kind == EqBandKind::high)
            band.setdBandMixGain ((double) highShelfDryGainDb (nominal, multiplier, gainDb));

        return;
    }

    const auto boost = gainDb > 0.0f;
    const auto column = peakNotchColumn (gainPosition);
    const auto& randTable = boost ? PeakRandPoints : NotchRandPoints;

    if (w.kind == EqBandKind::high)
    {
        // The high band's dry factor stays as its last shelf or flat update left it.
        if (const auto* row = findPeakCurveRow (HBandPointsArray, nominal, multiplier, gainDb))
        {
            band.setGain ((double) row[HBandCurveCol::gain]);
            band.setQ ((double) row[HBandCurveCol::q]);
            band.setFreq ((double) row[HBandCurveCol::centre]);
        }

        band.setRandDepth ((double) randTable[multiplierRow][column]);
        band.timerCallback (API5500<double>::timerId);
        return;
    }

    const auto& centres = w.kind == EqBandKind::low ? LBandPointsArray
                        : w.kind == EqBandKind::lowMid ? LMBandPointsArray
                        : MHBandPointsArray;

    if (const auto* row = findPeakCurveRow (centres, nominal, multiplier, gainDb))
        band.setFreq ((double) row[PeakCurveCol::centre]);

    band.setRandDepth ((double) randTable[multiplierRow][column]);
    band.timerCallback (API5500<double>::timerId);
    band.setGain ((double) (boost ? PeakGainPoints : NotchGainPoints)[multiplierRow][column]);
    band.setQ ((double) (boost ? PeakQPoints : NotchQPoints)[multiplierRow][column]);
}

//==============================================================================
// The stepped filters: the position's frequency, then its quality.
void PluginProcessor::updateHpfFilter (float)
{
    const auto position = clampedPosition (hpfSliderValue.get(), 0, Globals::HPFFreqPointsArray.size() - 1);
    hpFilter.setFreq ((double) Globals::HPFFreqPointsArray[position]);
    hpFilter.setQ ((double) Globals::HPFResPointsArray[position]);
}

void PluginProcessor::updateLpfFilter()
{
    const auto position = clampedPosition (lpfSliderValue.get(), 0, Globals::LPFFreqPointsArray.size() - 1);
    lpFilter.setFreq ((double) Globals::LPFFreqPointsArray[position]);
    lpFilter.setQ ((double) Globals::LPFResPointsArray[position]);
}
