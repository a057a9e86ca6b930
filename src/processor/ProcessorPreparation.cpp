#include "processor/PluginProcessor.h"

#include "processor/GainLaw.h"

#include <cmath>

// A preparation runs with processing suspended (a wrapper then outputs
// silence instead of running a block), never beside another preparation, and
// marks its thread as the one preparing, so that the work a parameter change
// asks of the message thread is carried out at once. Scopes nest: only the
// outermost one resumes processing, and only if it found it running.
class PluginProcessor::PreparationScope
{
public:
    explicit PreparationScope (PluginProcessor& p)
        : processor (p), lock (p.preparationLock),
          previousThread (p.preparingThread.exchange (juce::Thread::getCurrentThreadId()))
    {
        const juce::ScopedLock callback (processor.getCallbackLock());
        wasSuspended = processor.isSuspended();
        processor.suspendProcessing (true);
    }

    ~PreparationScope()
    {
        if (! wasSuspended)
            processor.suspendProcessing (false);

        processor.preparingThread.store (previousThread);
    }

private:
    PluginProcessor& processor;
    const juce::ScopedLock lock;
    const juce::Thread::ThreadID previousThread;
    bool wasSuspended = false;

    JUCE_DECLARE_NON_COPYABLE (PreparationScope)
};

void PluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    messageThread.markIfMessageThread();
    const PreparationScope preparation (*this);
    prepareEverything (sampleRate, samplesPerBlock);

    startTimer (meterFallTimer, 50);
    startTimer (holdTimerL, (int) peakHoldMs);
    startTimer (holdTimerR, (int) peakHoldMs);
    startTimer (handOverTimer, handOverPeriodMs);
}

// Until a host prepares it, the processor runs at its default rate and block
// size rather than refusing audio; construction starts none of its timers.
void PluginProcessor::prepareEverything (double sampleRate, int samplesPerBlock)
{
    const PreparationScope preparation (*this);

    if (! (std::isfinite (sampleRate) && sampleRate > 0.0))
        sampleRate = processSpec.sampleRate();

    sampleRateHolder.setSampleRate (sampleRate);
    processSpec.store ({ sampleRate, (juce::uint32) juce::jmax (1, samplesPerBlock), (juce::uint32) mainInputChannels() });
    const auto spec = processSpec.load();

    prepareModules (spec);
    prepareAPI();
    prepareFrame (spec);
    prepareDriveChain (sampleRate);
    prepareCompressor (spec);

    {
        const juce::SpinLock::ScopedLockType lock (meterLock);
        setMeterRampLengths (sampleRate);
        meterResetRequested = false;
        resetMeters();
    }

    biasSmoother.reset ((int) std::floor ((double) 0.001f * sampleRate));

    forEachGainStage (setGainImmediately);

    punch.prepare ({ spec.sampleRate, spec.maximumBlockSize, 2 });

    reapplyParameters();

    // Processing is suspended: the modules take the selected set now, and the
    // latency includes whatever delay it brings.
    voicingSelection.takePublishedSet();
    updateOS();
    clearSignalState();
}

void PluginProcessor::reset()
{
    clearSignalState();
}

// The state a fresh instance starts from at the current settings: nothing of
// earlier audio in any filter, delay line, detector or oversampler, the DC
// blockers at their rest, the gains at their targets. Hosts reset when
// playback stops, starts or jumps, and the settings a preparation applies at
// once would otherwise meet state built up under the old ones (a fall of BIAS
// let the DC of the old drive out through the new post-gain).
void PluginProcessor::clearSignalState() noexcept
{
    for (auto* band : allBands())
        band->restart();

    for (auto& oversampler : eqOversamplers)
        oversampler->reset();

    for (auto* delay : { sideChainDelay.get(), dryDelay.get(), punchDelay.get() })
        delay->reset();

    compressor->reset();

    for (auto* filter : { scHighPass.get(), scHighShelf.get(), scLowShelf.get() })
        filter->restart();

    driveStage->reset();
    driveSoul.reset();
    driveO2.reset();
    punch.jumpToTargets();
    punch.reset();

    ferrel.reset();
    dravik.reset();
    vantor.reset();

    biasSmoother.setCurrentAndTargetValue ((double) biasSliderValue.get());
    biasSampleCount = 0;

    forEachGainStage (restartGain);

    grMeterValue = 0.0f;
    requestMeterReset();
}

// The modules hold the selected set before they are prepared, so that they
// start on its values rather than ramping to them. Ferrel first: it leaves its
// selected corner in the instance's corner, which the processor's own
// saturation stages are prepared after.
void PluginProcessor::prepareModules (const juce::dsp::ProcessSpec& spec)
{
    voicingSelection.updateModules();
    voicingSelection.takePublishedSet();

    const juce::dsp::ProcessSpec moduleSpec { spec.sampleRate, spec.maximumBlockSize, 2 };
    ferrel.prepareToPlay (moduleSpec);
    dravikSection.prepare (moduleSpec);
    vantor.prepareToPlay (moduleSpec);

    if (const auto set = voicingSelection.getPublishedSet())
        dcBlockerCorner.set (Voicing::getVoicingSetData (*set).dcBlockerHz);
}

void PluginProcessor::prepareDriveChain (double sampleRate)
{
    using Stage = Losset::StageType;

    driveStage->setStageType (Stage::sineCascade);
    driveStage->prepare (sampleRate, dcBlockerCorner.get());

    driveSoul.getFirst().setStageType (Stage::sineCascade);
    driveSoul.getSecond().setStageType (Stage::clipCascade);
    driveSoul.prepare (sampleRate);

    for (auto* stage : { &driveSoul.getFirst(), &driveSoul.getSecond() })
        stage->setVolume (0.023f);

    const std::pair<Stage, float> o2Stages[] = {
        { Stage::clipCascade, 0.023f }, { Stage::clipCascade, 0.02718f },
        { Stage::sineCascade, 0.023f }, { Stage::sineCascade, 0.02718f }
    };

    for (int i = 0; i < O2::numStages; ++i)
        driveO2.getStage (i).setStageType (o2Stages[i].first);

    driveO2.prepare (sampleRate);

    for (int i = 0; i < O2::numStages; ++i)
        driveO2.getStage (i).setVolume (o2Stages[i].second);

    driveO2.setOutputGain (std::pow (10.0f, -0.002375f));

    driveStage->setStageType (Stage::sineCascade);
    driveStage->setVolume (0.025f);
    driveStage->setDCBlockerHpfFreq (11.0f);
    driveStageGain = 1.0f;
}

void PluginProcessor::prepareCompressor (const juce::dsp::ProcessSpec& spec)
{
    scHighPass->prepare (spec, 0);

    compressor->prepare (spec);
    auto& detector = compressor->getDetector();
    detector.reset();
    detector.setAutoAttack (true);
    detector.setAutoRelease (true);
    detector.setTauFactor (178.3f);
    compressor->setKnee ((double) 1.8f);

    scHighShelf->prepare (spec, 0);
    scHighShelf->setFilterFreq (700.0f, 700.0f);
    scHighShelf->setQGain (1.057f, 1.057f);
    scLowShelf->prepare (spec, 0);
    scLowShelf->setFilterFreq (440.0f, 440.0f);
    scLowShelf->setQGain (0.954f, 0.954f);

    for (auto* filter : { scHighPass.get(), scHighShelf.get(), scLowShelf.get() })
        filter->updateCoefficients();
}

// Every building block gets its settings from the parameters' values.
void PluginProcessor::reapplyParameters()
{
    for (const auto& id : parameterIds)
        if (auto* parameter = apvts.getParameter (id))
            parameterChanged (id, parameter->convertFrom0to1 (parameter->getValue()));
}

void PluginProcessor::prepareFrame (const juce::dsp::ProcessSpec& spec)
{
    preparedBlockSize = (int) spec.maximumBlockSize;
    const auto channels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());

    for (auto* buffer : { &doubleBuffer, &dryBuffer, &punchBuffer, &sideChainBuffer })
        buffer->setSize (channels, preparedBlockSize);

    detectorBuffer.setSize (1, preparedBlockSize);
    compressorGains.assign (2 * (size_t) preparedBlockSize, 1.0f);   // one run per channel of a stereo pair

    const juce::dsp::ProcessSpec delaySpec { spec.sampleRate, spec.maximumBlockSize, 2 };
    for (auto* delay : { sideChainDelay.get(), dryDelay.get(), punchDelay.get() })
        delay->prepare (delaySpec);

    for (auto& oversampler : eqOversamplers)
    {
        oversampler->initProcessing ((size_t) preparedBlockSize);
        oversampler->reset();
    }

    eqOversamplingLatency = (int) eqOversamplers[(size_t) eqOversamplerIndex]->getLatencyInSamples();
    updateOS();
    appliedLatency = -1;
    applyPendingLatency();
}

void PluginProcessor::releaseResources() {}

// Gains set at preparation take effect at once, limited to 0 .. 100.
void PluginProcessor::setGainImmediately (MasterGain& gain, float db) noexcept
{
    gain.setGainImmediately (juce::jlimit (0.0, 100.0, GainLaw::roundedToSingle ((double) db)));
}

// Each of the chain's gain stages with the level its control asks for.
template <typename Apply>
void PluginProcessor::forEachGainStage (Apply apply) noexcept
{
    apply (*inputGain, inputSliderValue.get());
    apply (*biasPreGain, biasSliderValue.get());
    apply (*biasPostGain, -biasSliderValue.get());
    apply (*compOutGain, compOutSliderValue.get());
    apply (*eqOutGain, eqOutGainSliderValue.get());
    apply (*mainOutLGain, mainOutLSliderValue.get());
    apply (*mainOutRGain, mainOutRSliderValue.get());
}

// The gain a preparation sets, from which the next block moves to the target
// the parameter dispatch gave.
void PluginProcessor::restartGain (MasterGain& gain, float db) noexcept
{
    gain.setCurrentGain (juce::jlimit (0.0, 100.0, GainLaw::roundedToSingle ((double) db)));
}

//==============================================================================
// The equaliser bands at the equaliser's rate (doubled while it runs
// oversampled), the other bands at the base rate. The chain runs the equaliser
// oversampled from here on exactly when its bands were prepared for it.
void PluginProcessor::prepareAPI()
{
    const auto spec = processSpec.load();
    const auto oversampled = isEqOversampled();
    auto eqSpec = spec;

    if (oversampled)
    {
        eqSpec.sampleRate *= 2.0;
        eqSpec.maximumBlockSize *= 2;
    }

    const std::pair<API5500<double>*, double> jitterPeriods[] = {
        { &lBand, 120.0 }, { &lmBand, 120.0 }, { &mhBand, 60.0 }, { &hBand, 60.0 }
    };

    for (const auto& [band, periodMs] : jitterPeriods)
    {
        band->setRandTime (periodMs);
        band->timerCallback (API5500<double>::timerId);
        band->prepare (eqSpec);
    }

    // The transformer filters run at the base rate, so they are prepared for it.
    txtrFilter.setType (API5500<double>::bellMode);
    txhpFilter.setType (API5500<double>::highPassMode);
    lpFilter.setType (API5500<double>::lowPassMode);
    hpFilter.setType (API5500<double>::highPassMode);
    ultrasonicLpfFilter.setType (API5500<double>::lowPassMode);

    for (auto* band : { &txtrFilter, &txhpFilter, &lpFilter, &hpFilter, &ultrasonicLpfFilter })
        band->prepare (spec);

    ultrasonicLpfFilter.setQ ((double) 0.707f);
    ultrasonicLpfFilter.setFreq (40000.0);

    eqRunsOversampled = oversampled;
}

// Message thread: the equaliser follows a changed oversampling or EQ switch.
void PluginProcessor::prepareEqualiserNow()
{
    const PreparationScope preparation (*this);
    prepareAPI();
    updateOS();
}
