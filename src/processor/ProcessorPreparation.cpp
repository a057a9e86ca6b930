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
    const PreparationScope preparation (*this);

    if (! (std::isfinite (sampleRate) && sampleRate > 0.0))
        sampleRate = processSpec.sampleRate();

    processSpec.store ({ sampleRate, (juce::uint32) juce::jmax (1, samplesPerBlock), (juce::uint32) mainInputChannels() });
    prepareAPI();
    prepareFrame (processSpec.load());

    {
        const juce::SpinLock::ScopedLockType lock (meterLock);
        setMeterRampLengths (sampleRate);
        meterResetRequested = false;
        resetMeters();
    }

    startTimer (meterFallTimer, 50);
    startTimer (holdTimerL, (int) peakHoldMs);
    startTimer (holdTimerR, (int) peakHoldMs);
    startTimer (handOverTimer, handOverPeriodMs);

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

    // Every building block gets its settings from the parameters' values.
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

// Until a host prepares it, the processor runs at its default rate and block
// size rather than refusing audio.
void PluginProcessor::prepareForDefaults()
{
    const PreparationScope preparation (*this);
    prepareAPI();
    prepareFrame (processSpec.load());

    const juce::SpinLock::ScopedLockType lock (meterLock);
    setMeterRampLengths (processSpec.sampleRate());
    resetMeters();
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
