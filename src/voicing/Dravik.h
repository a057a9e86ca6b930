#pragma once

#include "dsp/DCBlockerCorner.h"
#include "dsp/Losset.h"
#include "dsp/MCompressor.h"
#include "dsp/MLimiter.h"
#include "dsp/MSIIR.h"
#include "dsp/Stk.h"
#include "dsp/TptFilter.h"
#include "voicing/VoicingModule.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <functional>
#include <memory>

/** The compressor voicing: input drive stages, a compressor keyed by a
    high-passed, equalised and linked copy of the input, a Soul stage with its
    make-up gain, a clipper, output drive stages, a dry/wet mix and the O2
    parallel saturation, then the master gain and output trim; the Soul, O2 and
    clipper settings and the equaliser filters drift slowly at random.

    Controls arrive through parameterChanged (any thread, stores only) and are
    recomputed at the start of the next processWet. The drifts draw from the
    module's own generator (VoicingModule::setRandomSeed) and are timed by the
    64-bit clock set with setDriftClock: milliseconds that neither wrap nor lose
    resolution however long the machine has been up. */
class Dravik : public VoicingModule
{
public:
    // Dravik's own control ids.
    enum Id
    {
        sideChainHighPass = 100,
        wetPolarity = 101,
        mixedPolarity = 102,
        threshold = 103,
        ratio = 104,
        attackTime = 105,   // seconds
        releaseTime = 106,  // seconds
        range = 107,
        knee = 108,
        listen = 109,
        modernVintage = 110,
        inEq1Gain = 111,
        inEq1Freq = 112,
        inEq2Gain = 113,
        inEq2Freq = 114,
        scEq1Gain = 115,
        scEq1Freq = 116,
        scEq2Gain = 117,
        scEq2Freq = 118,
        autoAttack = 119,
        autoRelease = 120,
        masterGain = 121,
        inClass = 122,
        outClass = 123,
        link = 124,
        inEq1Mode = 125,
        inEq2Mode = 126,
        scEq1Mode = 127,
        scEq2Mode = 128,
        clipperThreshold = 129,
        clipperPosition = 130,
        expander = 131,
        oversampling = 132,
        oversamplerKind = 133,
        sideChainButton = 134,
        pressure = 135,
        meterMode = 136,
        theme = 137,
        inEq1On = 138,
        inEq2On = 139,
        scEq1On = 140,
        scEq2On = 141,
        infoDump = 142,
        bwLimiterOn = 143,
        bwLimiterThreshold = 144,
        diMidSide = 145,
        soloMidSide = 146,
        mixPosition = 147,
        scFilterOrder = 148,
        clipMeterUnit = 149,
        mixingRule = 150,
        autoAttackSpeed = 151,
        autoReleaseSpeed = 152,
        inTrim = 153,
        outTrim = 154,
        o2Position = 155,
        linkPercent = 156,
        attackGroove = 157,
        releaseGroove = 158
    };

    enum EqGroup { inputEq1, inputEq2, sideChainEq1, sideChainEq2, numEqGroups };
    enum EqFilter { shelf, bandPass, firstPeak, secondPeak, numEqFilters };
    enum Stage { inputSine, inputClip, outputSine, outputClip, soulSine, soulClip,
                 o2Clip0, o2Clip1, o2Sine2, o2Sine3, numStages };

    /** Milliseconds from any fixed origin; tests drive time with their own. */
    using DriftClock = std::function<juce::int64()>;

    /** sharedCorner: the instance's DC-blocker corner that the stages record (may be null). */
    explicit Dravik (DCBlockerCorner* sharedCorner = nullptr);
    ~Dravik() override;

    /** Prepares every stage, filter, limiter and the compressor for the rate and block size
        (one or two channels are processed), sizes every buffer for its largest
        block and re-applies every control. Not while processing. */
    void prepareToPlay (const juce::dsp::ProcessSpec& newSpec);

    /** Clears every stage, filter, limiter and the compressor to what a
        preparation leaves at the current controls. Real-time safe. */
    void reset() noexcept;

    /** Processes the first one or two channels in place; the buffer is also the
        compressor's key. Blocks longer than the prepared size are processed in
        slices. Non-finite samples are taken as silence. */
    void processWet (juce::AudioBuffer<double>& buffer) noexcept;

    /** Nothing in this module oversamples, whatever its oversampling controls
        hold, so it never delays the signal. */
    static constexpr int getLatencySamples() noexcept { return 0; }

    /** Set before processing starts. */
    void setDriftClock (DriftClock newClock);

    const juce::dsp::ProcessSpec& getSpec() const noexcept { return spec; }

    //==========================================================================
    // Views for inspection on the processing thread.
    const Losset& getStage (Stage which) const noexcept { return *stages[(size_t) which]; }
    const MSIIR& getEqFilter (EqGroup group, EqFilter filter) const noexcept;
    const MSIIR& getSideChainHighPass() const noexcept { return sideChainHighPassFilter; }
    const TptFilter& getSideChainTpt() const noexcept  { return sideChainTpt; }
    const MCompressor<double>& getCompressor() const noexcept { return *compressor; }
    const MBallisticsFilter<double>& getDetector() const noexcept { return compressor->getDetector(); }
    const MLimiter<double>& getClipper() const noexcept { return clipper; }
    float getO2MakeUp() const noexcept { return o2MakeUp; }
    /** When each drift last moved its settings, on the drift clock. */
    juce::int64 getSaturationDriftTime() const noexcept { return saturationDriftTime; }
    juce::int64 getEqDriftTime() const noexcept { return eqDriftTime; }

    //==========================================================================
    // The block's last passes, each sample through the plain steps in order
    // (two samples at a time); public for the tests that hold them to those steps.
    /** Gains applied to the output once the block is otherwise done. */
    struct OutputGains
    {
        double master, trim;
    };

    /** Each of two key channels moved the share p of the way towards their mean;
        mean, when given, receives the linked channels' mean, (left + right) * 0.5. */
    static void linkChannels (double* left, double* right, size_t numSamples, double p,
                              double* mean = nullptr) noexcept;
    /** out = ((1 - dryShare) * wet + dryShare * out) * master * trim. */
    static void mixAndScale (double* out, const double* wet, size_t numSamples, double dryShare,
                             OutputGains output) noexcept;
    /** out = (out + (more - less) * makeUp) * master * trim. */
    static void addAndScale (double* out, const double* more, const double* less, size_t numSamples, double makeUp,
                             OutputGains output) noexcept;

private:
    using Block = juce::dsp::AudioBlock<double>;

    struct EqGroupFilters
    {
        EqGroupFilters (MSIIR::FilterType shelfType, float shelfQuality, int gain, int freq, int on, int mode);

        std::array<MSIIR, numEqFilters> filters;
        juce::AudioBuffer<double> band;
        bool bandIdle = true;
        const float shelfQ;
        const int gainId, freqId, onId, modeId;
    };

    bool acceptControl (int id, float& value) noexcept override;
    void applyControl (int id) noexcept override;
    void setBoostEngine (bool on) noexcept override;

    void prepareStages (double rate);
    void retuneSideChainHighPass() noexcept;
    void updateInputDrive() noexcept;
    void updateOutputDrive() noexcept;
    void setDriveVolumes (float value, float divisor, Stage sine, Stage clip) noexcept;
    void retuneEqGroup (EqGroupFilters& group) noexcept;
    EqGroupFilters* eqGroupFor (int id) noexcept;
    void updateSoul (double soul) noexcept;
    void updateO2Saturation (float o2) noexcept;
    void updateO2MakeUp() noexcept;
    Losset& stage (Stage which) noexcept { return *stages[(size_t) which]; }

    void processSlice (const Block& io) noexcept;
    void gainDistortion (const Block& work, float gainDb, float stageClass, Stage sine, Stage clip) noexcept;
    void distort (const Block& work, float stageClass, Stage sine, Stage clip) noexcept;
    void filterSideChain (const Block& key) noexcept;
    void applyEqGroups (const Block& work, const Block& key, size_t numSamples) noexcept;
    bool addsBand (const EqGroupFilters& group) const noexcept;
    void linkSideChain (const Block& key) noexcept;
    bool automaticTimes() const noexcept;
    void compress (const Block& work, const Block& key) noexcept;
    void applySoul (const Block& work) noexcept;
    void driftSaturation() noexcept;
    void driftEqualisers() noexcept;
    void mixDryAndWet (const Block& io, const Block& work, OutputGains output) const noexcept;
    void processO2Saturations (const Block& io, OutputGains output) noexcept;
    float drawDrift() noexcept;
    static void renderStage (Losset& stage, const Block& block) noexcept;
    static Block prepared (juce::AudioBuffer<double>& buffer, size_t numChannels, size_t numSamples) noexcept;

    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    size_t numChannels = 2;
    stk::Stk rateHolder;

    std::array<std::unique_ptr<Losset>, numStages> stages;
    MLimiter<double> clipper;
    std::unique_ptr<MCompressor<double>> compressor;
    TptFilter sideChainTpt;
    MSIIR sideChainHighPassFilter { MSIIR::highPass };
    std::array<EqGroupFilters, numEqGroups> eqGroups;

    juce::AudioBuffer<double> workBuffer, sideChainBuffer, crestKey, o2BufferA, o2BufferB;
    // Whether this slice's link pass has left the crest analysis's mean in crestKey.
    bool crestKeyLinked = false;
    float o2MakeUp = 1.0f;

    float lastSaturationDrift = -1.0f, lastEqDrift = -1.0f;
    juce::int64 saturationDriftTime = 0, eqDriftTime = 0;
    DriftClock driftClock;

    JUCE_DECLARE_NON_COPYABLE (Dravik)
};
