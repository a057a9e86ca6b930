#pragma once

#include "dsp/API5500.h"
#include "dsp/DCBlockerCorner.h"
#include "dsp/HalfBandOversampler.h"
#include "dsp/Losset.h"
#include "dsp/MCompressor.h"
#include "dsp/MDelayLine2.h"
#include "dsp/MSIIR.h"
#include "dsp/MasterGain.h"
#include "dsp/O2.h"
#include "dsp/Soul.h"
#include "dsp/Stk.h"
#include "dsp/ThreadMark.h"
#include "dsp/TibrelPunch.h"
#include "presets/PresetManager.h"
#include "processor/CallbackGate.h"
#include "processor/Globals.h"
#include "processor/MessageThreadHold.h"
#include "processor/MessageThreadRequests.h"
#include "processor/PeakHold.h"
#include "processor/SharedProcessSpec.h"
#include "processor/VoicingSelection.h"
#include "processor/VoicingTarget.h"
#include "resources/ArtworkStore.h"
#include "voicing/DravikSection.h"
#include "voicing/Ferrel.h"
#include "voicing/Vantor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <optional>
#include <functional>
#include <memory>
#include <vector>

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
    // Any thread, the audio thread too: allocates nothing and takes no lock.
    void reset() override;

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
    // punch and side-chain copies are delayed by the same amount from the next
    // block on. Any thread: the host hears of it on the message thread.
    void updateOS();

    // Message thread, or a preparation: hands the latency of the last
    // updateOS() to the host.
    void reportLatency();

    // Carries out the work asked of the message thread since the last call
    // (the hand-over timer calls it; tests may too).
    void carryOutRequests();

    //==========================================================================
    // Meters
    // Each channel's RMS is worked out once per tap for the meters that read it.
    void calculateLevel (juce::SmoothedValue<double>& meter, double measured, int channel);
    void processLevelValue (juce::SmoothedValue<double>& meter, double rms, int channel);
    void vuMeterInRMeasurements (juce::AudioBuffer<double>& block, std::optional<double> rmsMeasured,
                                 std::optional<double> peakMeasured);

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
    // Members, in the order they are built. Their initial values are the
    // defaults: the parameter layout reads each parameter's default from its
    // mirror, so the mirrors below are the one source of the defaults.

private:
    // Declared first so that they go last: while the destructor takes the
    // members below apart, the message thread stays held (when it can be) and
    // every callback is turned away.
    MessageThreadHold messageThreadHold;
    CallbackGate callbackGate;

public:
    // 1. Identifier list and parameter mirrors.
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

    // One flag per equaliser frequency and gain knob (the panel's).
    std::array<std::atomic<int>, 8> eqParamEnabled { { { 1 }, { 1 }, { 1 }, { 1 }, { 1 }, { 1 }, { 1 }, { 1 } } };

private:
    struct MirrorBinding
    {
        const juce::String* id;
        juce::Atomic<float>* mirror;
    };

    // Filled while the layout is built, so it must exist before `apvts`.
    juce::Array<MirrorBinding> mirrorBindings;

public:
    // 2. Host-visible state and support objects.
    juce::String previousVersion;
    PresetManager presetManager;
    // The library as the start-up sequence listed it.
    juce::Array<juce::File> presetFiles;
    std::atomic<bool> presetModified { false };
    juce::MemoryBlock stateB, stateA;
    int abState = 0;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
    std::atomic<bool> nonParamStateChanged { false };
    SharedProcessSpec processSpec { { 44100.0, 512, 2 } };

    // 3. Signal-chain members before the voicing modules.
    stk::Stk sampleRateHolder;
    // The DC-blocker corner of this instance's saturation stages.
    DCBlockerCorner dcBlockerCorner;
    API5500<double> lpFilter { "lpFilter" }, hpFilter { "hpFilter" }, ultrasonicLpfFilter { "ultrasonicLpfFilter" };
    std::atomic<bool> editorActive { false };
    std::atomic<float> grMeterValue { 0.0f };
    std::unique_ptr<MCompressor<double>> compressor;
    Soul driveSoul { &sampleRateHolder, &dcBlockerCorner };
    O2 driveO2 { &sampleRateHolder, &dcBlockerCorner };
    std::unique_ptr<Losset> driveStage;
    std::unique_ptr<MSIIR> scHighPass, scHighShelf, scLowShelf;
    float driveStageGain = 1.0f;
    juce::AudioBuffer<double> sideChainBuffer;
    float fadeFloorDb = -6.0f;
    std::atomic<float> fadeGain { 1.0f };

    // 4. The voicing modules, and the selection that hands them their sets.
    Ferrel ferrel { &dcBlockerCorner };
    Dravik dravik { &dcBlockerCorner };
    DravikSection dravikSection { dravik };
    Vantor vantor { &dcBlockerCorner };
    VoicingSelection voicingSelection { *this, ferrel, dravik, vantor };

    // 5. Signal-chain members after the modules.
    std::unique_ptr<MDelayLine2> sideChainDelay, dryDelay, punchDelay;
    PeakHold peakReleaseL, peakReleaseR;
    float meterFloorDb = -60.0f;
    juce::SmoothedValue<double> rmsInL, rmsInR, rmsOutL, rmsOutR, peakInL, peakInR, peakOutL, peakOutR,
        vuInL, vuInR, vuOutL, vuOutR;
    // The equaliser multiplier of the last band update; the gain texts read it.
    std::atomic<float> eqGainMultiplier { 1.0f };
    API5500<double> lBand { "LBand" }, lmBand { "LMBand" }, mhBand { "MHBand" }, hBand { "HBand" };
    std::array<std::unique_ptr<HalfBandOversampler>, 2> eqOversamplers;
    int eqOversamplerIndex = 1;
    API5500<double> txtrFilter { "TXTR" }, txhpFilter { "TXHP" };
    std::unique_ptr<MasterGain> inputGain, biasPreGain, biasPostGain, compOutGain, eqOutGain,
        mainOutLGain, mainOutRGain;
    juce::SmoothedValue<double> biasSmoother;
    TibrelPunch punch;

    //==========================================================================
    // Voicing seam: the voicing selection that drives the modules attaches
    // here (message thread; nullptr detaches). Without one, the voicing
    // switches and Smooth reach only their mirrors.
    void setVoicingTarget (VoicingTarget* target) noexcept { voicingTarget.store (target); }

    // Reseeds the processor's generator and, from it, every object that draws
    // random deviations (the equaliser and filter bands, the compressor, the
    // voicing modules). Not while processing.
    void setRandomSeed (juce::int64 seed);

    // Switches every analog drift and jitter of the strip on or off (off: the
    // output depends only on the input and the settings). Not while processing.
    void setDriftEnabled (bool enabled);

    // The delay that the voicing modules add while they run: Ferrel's, and
    // Vantor's while the widener is on.
    int getModuleLatency() const noexcept;

    // Whether the equaliser runs oversampled: set when its bands are prepared.
    bool isEqualiserRunOversampled() const noexcept { return eqRunsOversampled.load(); }

    // The panel's momentary band mute, by the id of an equaliser frequency or
    // gain knob. getParam: whether that knob's flag reads enabled (any other id
    // reads enabled). setParam: stores the flag; 0 silences the knob's band
    // (unity, no boost or cut), anything else applies the band's parameters
    // again. Message thread.
    bool getParam (juce::String id);
    void setParam (juce::String id, int value);

    // Equaliser and filter preparation, and the stepped filters' settings.
    void prepareAPI();
    void updateHpfFilter (float unused = 0.0f);
    void updateLpfFilter();

private:
    static constexpr int redDotTimer = 0, meterFallTimer = 7, holdTimerL = 8, holdTimerR = 9,
                         handOverTimer = 14;
    static constexpr int handOverPeriodMs = 20;
    static constexpr juce::uint32 peakHoldMs = 1000;
    static constexpr int biasSamplesPerStep = 500;
    // How long a destructor off the message thread waits for the message
    // thread to be held before it goes on with the callbacks turned away.
    static constexpr int teardownWaitMs = 1000;
    // The chain always runs on a stereo pair.
    static constexpr int chainChannels = 2;

    std::array<juce::SmoothedValue<double>*, 12> allMeters() noexcept;
    std::array<API5500<double>*, 9> allBands() noexcept;
    void stopEverythingThatCallsBack();
    void resetMeters() noexcept;
    void applyRequestedMeterReset() noexcept;
    void requestMeterReset() noexcept;
    void measureInputMeters (juce::AudioBuffer<double>& pair, bool afterInputGain) noexcept;
    void measureOutputMeters (juce::AudioBuffer<double>& pair) noexcept;
    void advanceMeterFall() noexcept;
    void setMeterRampLengths (double sampleRate);
    void handleHoldTimer (int timerID);
    void publishMeters() noexcept;
    void stepBiasSmoother (int numSamples) noexcept;
    void setBiasGains (double driveDb) noexcept;
    void applyPendingLatency() noexcept;
    void askMessageThread (MessageThreadRequests::Kind kind);
    bool mayCarryOutRequestsHere() const noexcept;
    bool isEqOversampled() const noexcept;
    int mainInputChannels() const noexcept;
    static void setGainTarget (MasterGain& gain, float db) noexcept;
    static void setGainImmediately (MasterGain& gain, float db) noexcept;
    static void restartGain (MasterGain& gain, float db) noexcept;
    template <typename Apply> void forEachGainStage (Apply apply) noexcept;
    void prepareFrame (const juce::dsp::ProcessSpec& spec);
    void prepareEverything (double sampleRate, int samplesPerBlock);
    void prepareModules (const juce::dsp::ProcessSpec& spec);
    void prepareDriveChain (double sampleRate);
    void prepareCompressor (const juce::dsp::ProcessSpec& spec);
    void reapplyParameters();
    void clearSignalState() noexcept;
    void runStartUpSequence();
    void seedRandomObjects();
    void followModuleLatency() noexcept;
    void runTransformerFilters (juce::AudioBuffer<double>& buffer) noexcept;
    static void copyChannels (const juce::AudioBuffer<double>& source, juce::AudioBuffer<double>& destination) noexcept;
    void runPunch (juce::AudioBuffer<double>& buffer, juce::AudioBuffer<double>& punchCopy) noexcept;
    void runDriveChain (juce::AudioBuffer<double>& buffer) noexcept;
    void runCompressor (juce::AudioBuffer<double>& buffer) noexcept;
    void runOutputFilters (juce::AudioBuffer<double>& buffer) noexcept;
    void runVantor (juce::AudioBuffer<double>& buffer) noexcept;
    void prepareEqualiserNow();
    void runEqualiser (juce::AudioBuffer<double>& buffer) noexcept;
    static void replaceNonFiniteWithSilence (juce::AudioBuffer<double>& buffer) noexcept;
    template <typename Sample>
    void processInSlices (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi);
    template <typename Sample>
    void processThroughPair (juce::AudioBuffer<Sample>& slice, juce::MidiBuffer& midi);
    void processSlice (juce::AudioBuffer<float>& slice, juce::MidiBuffer& midi);
    void processSlice (juce::AudioBuffer<double>& slice, juce::MidiBuffer& midi);

    juce::Atomic<float>* findMirror (const juce::String& id);

    //==========================================================================
    // Parameter dispatch (ParameterDispatch.cpp)
    using Handler = void (PluginProcessor::*) (float);

    struct DispatchEntry
    {
        const juce::String* id;
        Handler handler;
    };

    static const DispatchEntry dispatchTable[];

    enum class EqBandKind { low, lowMid, midHigh, high };

    struct EqBandWiring
    {
        EqBandKind kind;
        API5500<double>& band;
        const juce::String& frequencyId;
        const juce::String& gainId;
        juce::Atomic<float>& frequency;
        juce::Atomic<float>& gain;
        const juce::Array<float>& nominalFrequencies;
    };

    void markPresetModified (const juce::String& id) noexcept;
    void dispatchToBlock (const juce::String& id, float value);
    void updateEqualiserBands (const juce::String& id);
    void updateEqualiserBand (const EqBandWiring& wiring);
    void applyTransformerEmulation();

    void bypassChanged (float value);
    void oversamplingSwitchChanged (float value);
    void equaliserSwitchChanged (float value);
    void attackChanged (float value);
    void releaseChanged (float value);
    void thresholdChanged (float value);
    void ratioChanged (float value);
    void sideChainHighPassChanged (float value);
    void compressorSwitchChanged (float value);
    void compOutChanged (float value);
    void eqOutChanged (float value);
    void inputChanged (float value);
    void mainOutLChanged (float value);
    void mainOutRChanged (float value);
    void hpfChanged (float value);
    void lpfChanged (float value);
    void voicingSwitchChanged (float value);
    void widenerChanged (float value);
    void punchChanged (float value);
    void smoothChanged (float value);
    void transformerChanged (float value);
    void nothingMore (float value);

    std::atomic<VoicingTarget*> voicingTarget { nullptr };
    std::atomic<bool> eqRunsOversampled { true };

    std::atomic<bool> redDotWatcherRunning { false };

    // Serialises the host's state calls with the settings accessors, which
    // may run on different threads. The parameter state's own lock still
    // guards its parameter values.
    juce::CriticalSection stateLock;

    // Buffers of the block frame, sized at preparation.
    juce::AudioBuffer<double> doubleBuffer, dryBuffer, punchBuffer, detectorBuffer;
    std::vector<float> compressorGains;

    // The processor's own generator, which seeds every object that draws.
    juce::Random random;

    // The modules' delay that the reported latency last included.
    std::atomic<int> includedModuleLatency { 0 };
    int preparedBlockSize = 0;
    int biasSampleCount = 0;
    // Audio thread: how many of the pair's channels the host gave (a mono
    // block runs as a pair but moves only the left meters).
    int meteredChannels = chainChannels;

    // The equaliser oversampler's latency in base-rate samples, truncated:
    // read by parameter changes on any thread.
    std::atomic<int> eqOversamplingLatency { 0 };

    // The latency the audio thread applies to its delay lines at its next block.
    std::atomic<int> pendingLatency { 0 };
    int appliedLatency = 0;
    // The part of it that lies before the punch copy and the side chain join.
    std::atomic<int> pendingJoinLatency { 0 };
    int appliedJoinLatency = 0;

    // Preparations (the host's and the plug-in's own) never overlap, and the
    // work carried out for the message thread never overlaps a preparation.
    juce::CriticalSection preparationLock;
    std::atomic<juce::Thread::ThreadID> preparingThread { nullptr };
    // The message thread as it last showed itself (at construction,
    // preparation or a timer tick), for the audio thread to compare with
    // without asking the framework.
    ThreadMark messageThread;
    class PreparationScope;

    // Only the message thread and preparations report latency; the lock keeps
    // a host's preparation on its own thread from meeting the message thread.
    juce::CriticalSection latencyLock;
    MessageThreadRequests messageThreadRequests;

    // The meter smoothers are touched by the audio thread and the meter timer:
    // the timer waits for this lock, the audio thread only tries it, around
    // each group of measurements, and skips the group when it cannot have it.
    juce::SpinLock meterLock;
    std::atomic<bool> meterResetRequested { false };
    std::array<std::atomic<double>, 12> publishedMeters;
    juce::uint32 (*meterClock)() = juce::Time::getMillisecondCounter;

    // Every instance holds the store of the window's decoded images, which
    // keeps them while a window is open and for a grace after the last one
    // closed, so a window opened again soon, here or in another instance,
    // does not decode them again. The last instance to go takes the store,
    // its timer and whatever images it still holds with it.
    juce::SharedResourcePointer<ArtworkStore> artwork;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
