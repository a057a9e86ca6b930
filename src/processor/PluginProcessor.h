#pragma once

#include "dsp/HalfBandOversampler.h"
#include "dsp/MDelayLine2.h"
#include "dsp/MasterGain.h"
#include "presets/PresetManager.h"
#include "processor/Globals.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::MultiTimer
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    //==========================================================================
    // Host contract
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;

    bool supportsDoublePrecisionProcessing() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void timerCallback (int timerID) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==========================================================================
    // Settings stored beside the parameters
    juce::var getEXTRAState (juce::String id, juce::String treeType);
    void setEXTRAState (juce::var value, juce::String id, juce::String treeType);

    //==========================================================================
    // Parameter identifiers
    static const juce::String pBypassBtn, pInfoDump, pPhaseBtn, pCompButton, pRatioSlider,
        pSCHPButton, pAttackSlider, pReleaseSlider, pThresholdSlider, pCompOutSlider, pOsButton,
        pOmbraCreskSlider, px2x8Slider, pLineAmpSlider, pLineAmpModeSlider, pLinkOutButton,
        pMainOutLSlider, pMainOutRSlider, pPeakLowShelfSlider, pPeakHighShelfSlider, pEqActvBtn,
        pLpfSlider, pHpfSlider, pEqLFreqSlider, pEqLMFreqSlider, pEqMHFreqSlider, pEqHFreqSlider,
        pEqLGainSlider, pEqLMGainSlider, pEqMHGainSlider, pEqHGainSlider, pEqOutGainSlider,
        pEqGainXSlider, pInputSlider, pTXEmuTypeSlider, pTXEmuSlider, pBIASSlider, pAAXgrParam,
        pPunchSldr, pWidenerBtn, pBoostEngineBtn;

    using ValueToText = std::function<juce::String (float, int)>;
    using TextToValue = std::function<float (const juce::String&)>;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void addToTree (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                    const juce::String& id, juce::String name, juce::Atomic<float>& member,
                    float start, float end, float interval, float skew, bool symmetricSkew,
                    ValueToText valueToText = {}, TextToValue textToValue = {});

    //==========================================================================
    // Block frame
    void processBlockInDouble (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi);
    void processWet (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi);

    // Latency of the equaliser's oversampling when it runs, else 0; the dry,
    // punch and side-chain copies are delayed by the same amount.
    void updateOS();

    //==========================================================================
    // Meters
    void calculateLevel (juce::SmoothedValue<double>& meter, juce::AudioBuffer<double>& block,
                         int channel, Globals::LevelType kind);
    void processLevelValue (juce::SmoothedValue<double>& meter, juce::AudioBuffer<double>& block, int channel);
    void vuMeterInRMeasurements (juce::AudioBuffer<double>& block);

    enum class Meter { rmsInL, rmsInR, rmsOutL, rmsOutR, peakInL, peakInR, peakOutL, peakOutR,
                       vuInL, vuInR, vuOutL, vuOutR };

    // What the editor shows: the last published value of a meter in dB, safe
    // to read on any thread.
    double getMeterLevel (Meter meter) const noexcept;
    float getGainReduction() const noexcept { return grMeterValue.load(); }

    // The millisecond clock the peak hold is timed by; tests drive it.
    void setMeterClock (juce::uint32 (*clock)()) noexcept { meterClock = clock; }

    // The red-dot watcher: while it runs, parameter changes mark the preset
    // as modified and each tick turns the mark into the settings tree.
    void startRedDotWatcher();
    void stopRedDotWatcher();

    //==========================================================================
    // Identifier list and parameter mirrors
    juce::Array<juce::String> parameterIds;

    juce::Atomic<float> bypassBtnValue { 0.0f }, phaseBtnValue { 0.0f }, infoDumpValue { 0.0f },
        compButtonValue { 0.0f }, ratioSliderValue { 0.0f }, schpButtonValue { 0.0f },
        thresholdSliderValue { 0.0f }, attackSliderValue { 0.0f }, releaseSliderValue { 0.0f },
        compOutSliderValue { 0.0f }, lpfSliderValue { 4.0f }, hpfSliderValue { 0.0f },
        osButtonValue { 1.0f }, ombraCreskSliderValue { 0.0f }, x2x8SliderValue { 0.0f },
        lineAmpSliderValue { 1.0f }, lineAmpModeSliderValue { 0.0f }, mainOutLSliderValue { 0.0f },
        mainOutRSliderValue { 0.0f }, linkOutButtonValue { 1.0f }, inputSliderValue { 0.0f },
        peakLowShelfSliderValue { 1.0f }, peakHighShelfSliderValue { 1.0f },
        eqLFreqSliderValue { 0.0f }, eqLMFreqSliderValue { 0.0f }, eqMHFreqSliderValue { 0.0f },
        eqHFreqSliderValue { 0.0f }, eqLGainSliderValue { 0.0f }, eqLMGainSliderValue { 0.0f },
        eqMHGainSliderValue { 0.0f }, eqHGainSliderValue { 0.0f }, eqOutGainSliderValue { 0.0f },
        eqGainXSliderValue { 2.0f }, eqActvBtnValue { 0.0f }, fxSwitchValue { 1.0f },
        txEmuTypeSliderValue { 3.0f }, txEmuSliderValue { 0.0f }, biasSliderValue { 0.0f },
        aaxGrParamValue { 5.0f }, punchSldrValue { 0.0f }, widenerBtnValue { 1.0f },
        boostEngineBtnValue { 0.0f }, meterLPosValue { 0.0f }, meterRPosValue { 0.0f };

    int eqParamEnabled[8] { 1, 1, 1, 1, 1, 1, 1, 1 };

private:
    struct MirrorBinding
    {
        const juce::String* id;
        juce::Atomic<float>* mirror;
    };

    // Filled while the layout is built, so it must exist before `apvts`.
    juce::Array<MirrorBinding> mirrorBindings;

public:

    //==========================================================================
    // Host-visible state and support objects
    juce::String previousVersion;
    PresetManager presetManager;
    std::atomic<bool> presetModified { false };
    juce::MemoryBlock stateB, stateA;
    int abState = 0;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
    std::atomic<bool> nonParamStateChanged { false };
    juce::dsp::ProcessSpec processSpec { 44100.0, 512, 2 };

    //==========================================================================
    // Signal chain
    std::atomic<bool> editorActive { false };
    std::atomic<float> grMeterValue { 0.0f };
    juce::AudioBuffer<double> sideChainBuffer;
    float fadeFloorDb = -6.0f;
    std::atomic<float> fadeGain { 1.0f };

    std::unique_ptr<MDelayLine2> sideChainDelay, dryDelay, punchDelay;

    std::atomic<int> peakReleaseL { 0 }, peakReleaseR { 0 };
    float meterFloorDb = -60.0f;
    juce::SmoothedValue<double> rmsInL, rmsInR, rmsOutL, rmsOutR, peakInL, peakInR, peakOutL, peakOutR,
        vuInL, vuInR, vuOutL, vuOutR;

    // The equaliser multiplier of the last band update; the gain texts read it.
    std::atomic<float> eqGainMultiplier { 1.0f };

    std::array<std::unique_ptr<HalfBandOversampler>, 2> eqOversamplers;
    int eqOversamplerIndex = 1;

    std::unique_ptr<MasterGain> inputGain, biasPreGain, biasPostGain, compOutGain, eqOutGain,
        mainOutLGain, mainOutRGain;
    juce::SmoothedValue<double> biasSmoother;

private:
    static constexpr int redDotTimer = 0, meterFallTimer = 7, holdTimerL = 8, holdTimerR = 9;
    static constexpr juce::uint32 peakHoldMs = 1000;
    static constexpr int biasSamplesPerStep = 500;

    std::array<juce::SmoothedValue<double>*, 12> allMeters() noexcept;
    void resetMeters();
    void setMeterRampLengths (double sampleRate);
    void handleHoldTimer (int timerID);
    void publishMeters() noexcept;
    void stepBiasSmoother (int numSamples) noexcept;
    void setBiasGains (double driveDb) noexcept;
    void applyPendingLatency() noexcept;
    bool isEqOversampled() const noexcept;
    int mainInputChannels() const noexcept;
    void setGainTarget (MasterGain& gain, float db) noexcept;
    static void setGainImmediately (MasterGain& gain, float db) noexcept;
    static double decibelsToGain (float db) noexcept;
    void prepareFrame (const juce::dsp::ProcessSpec& spec);
    static void replaceNonFiniteWithSilence (juce::AudioBuffer<double>& buffer) noexcept;
    template <typename Sample>
    void processInSlices (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi);
    void processSlice (juce::AudioBuffer<float>& slice, juce::MidiBuffer& midi);
    void processSlice (juce::AudioBuffer<double>& slice, juce::MidiBuffer& midi);

    juce::Atomic<float>* findMirror (const juce::String& id);

    std::atomic<bool> redDotWatcherRunning { false };

    // Serialises the host's state calls with the settings accessors, which
    // may run on different threads. The parameter state's own lock still
    // guards its parameter values.
    juce::CriticalSection stateLock;

    // Buffers of the block frame, sized at preparation.
    juce::AudioBuffer<double> doubleBuffer, dryBuffer, punchBuffer;
    int preparedBlockSize = 0;
    int biasSampleCount = 0;

    // The latency the audio thread applies to its delay lines at its next block.
    std::atomic<int> pendingLatency { 0 };
    int appliedLatency = 0;

    // The meter smoothers are touched by the audio thread and the meter timer:
    // the timer waits for this lock, the audio thread only tries it and skips
    // its measurements for a block when it cannot have it.
    juce::SpinLock meterLock;
    bool metersAvailable = false;
    std::array<std::atomic<double>, 12> publishedMeters;
    std::atomic<juce::uint32> lastMaximumMs[2] { { 0 }, { 0 } };
    juce::uint32 (*meterClock)() = juce::Time::getMillisecondCounter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
