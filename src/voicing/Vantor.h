#pragma once

#include "dsp/DCBlockerCorner.h"
#include "dsp/Losset.h"
#include "dsp/MDelayLine2.h"
#include "dsp/MSIIR.h"
#include "dsp/OverSampling.h"
#include "dsp/Stk.h"
#include "dsp/TptFilter.h"
#include "voicing/VoicingModule.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

/** The saturation and DI voicing: an input stage with a slow level drift and a
    low resonance (the DI bell), a two-stage main saturation before or after the
    DI engine (optionally oversampled), the DI engine itself (high- and low-pass,
    a low and a high band as parallel shelves or bells, an air band and a sine
    shaper, all drifting at random), optional processing of only the mid or the
    side, output gains, a latency-aligned dry path and a dry/wet blend or delta
    output.

    Controls arrive through parameterChanged (any thread, stores only) and are
    recomputed at the start of the next processWet. The drifts draw from the
    module's own generator and are timed by its clock (VoicingModule). */
class Vantor : public VoicingModule
{
public:
    // Vantor's own control ids.
    enum Id
    {
        satAmount = 200,
        lowBandGain = 201,
        lowBandFreq = 202,
        highBandGain = 203,
        highBandFreq = 204,
        channelMode = 205,
        lowBandOn = 206,
        highBandOn = 207,
        airOn = 208,
        airFreq = 209,
        airGainDb = 210,
        polarity = 211,
        isolate = 212,
        stateVariableFilters = 213,
        oversampling = 214,
        satBeforeDI = 215,
        oversamplerKind = 216,
        lowPassOn = 217,
        highPassOn = 218,
        inputMSGain = 219,
        outputMSGain = 220,
        inputMSGainSwitch = 221,
        outputMSGainSwitch = 222,
        mixMidSide = 223,
        lowBandIsBell = 224,
        highBandIsBell = 225,
        transformerCorner = 226
    };

    static constexpr float diBellBaseFreq = 15.66f;
    static constexpr int ownOversamplerKind = 0;

    /** sharedCorner: the instance's DC-blocker corner that the stages record (may be null). */
    explicit Vantor (DCBlockerCorner* sharedCorner = nullptr);
    ~Vantor() override;

    /** The early piece of the preparation: builds and prepares the oversamplers
        for the rate and block size and gives the state-variable filters their types.
        prepareToPlay does it too when the rate or block size has changed. */
    void prepareOversamplers (const juce::dsp::ProcessSpec& newSpec);

    /** Prepares every filter and stage for the rate and block size (one or two channels are
        processed) and re-applies every control. Not while processing. */
    void prepareToPlay (const juce::dsp::ProcessSpec& newSpec);

    /** Clears every filter, oversampler, stage and the delay to what a
        preparation leaves at the current controls. Real-time safe. */
    void reset() noexcept;

    /** Processes the first one or two channels in place (further channels are
        left as they are); blocks longer than the prepared size are processed
        in slices. */
    void processWet (juce::AudioBuffer<double>& buffer) noexcept;

    /** The delay of the wet and dry paths in samples: the main saturation's
        oversampling latency while it runs and the module is not bypassed, else 0. */
    int getLatencySamples() const noexcept;

    /** The highest low-pass corner the prepared rate allows. */
    float getLpfMaxFreq() const noexcept { return lpfMaxFreq.load(); }
    const juce::dsp::ProcessSpec& getSpec() const noexcept { return spec; }

    //==========================================================================
    // The steps of the audio path (processing thread), on one block of one or
    // two channels, in place.
    using Block = juce::dsp::AudioBlock<double>;

    /** The DI engine: drifts, filters, low and high band, air band, DI stage. */
    void OrvaneDIEngine (const Block& b) noexcept;
    void processVantorMainSat (const Block& b) noexcept;
    void processVantorMainSatWithOS (const Block& b) noexcept;
    /** Every sample through saturation stage one, then through stage two. */
    void processLosset (const Block& b) noexcept;
    /** out := (M + S, M - S), or with isolate on the processed part alone:
        mode 1 gives (M, M), mode 2 gives (S, -S). Channel 0 of M and S feeds it. */
    void mixMidAndSide (const Block& mid, const Block& side, const Block& out) noexcept;

    //==========================================================================
    // Views for inspection on the processing thread.
    enum StateVariableFilter { lowShelfSVF, highShelfSVF, airSVF, lowPassSVF, highPassSVF };
    double getStateVariableCutoff (StateVariableFilter which) const noexcept;
    const MSIIR& getLowPass() const noexcept      { return iirLowPass; }
    const MSIIR& getHighPass() const noexcept     { return iirHighPass; }
    const MSIIR& getBellOne() const noexcept      { return bellOne; }
    const MSIIR& getBellTwo() const noexcept      { return bellTwo; }
    const MSIIR& getDIBell() const noexcept       { return diBell; }
    const Losset& getSatStageOne() const noexcept { return satStageOne; }
    const Losset& getSatStageTwo() const noexcept { return satStageTwo; }
    const Losset& getDIStage() const noexcept     { return diStage; }

    //==========================================================================
    // The mid/side passes, two samples at a time, each sample through the plain
    // steps; public for the tests that hold them to those steps.
    enum class Recombination { sumAndDifference, sideIsolated, midIsolated };

    /** mid = (float) ((l + r) / 2), side = (l - r) / 2, with l and r the inputs times gain. */
    static void splitRun (const double* left, const double* right, double* mid, double* side, size_t numSamples,
                          double gain) noexcept;
    /** m = mid * midGain, s = side * sideGain; left = (m + s) * after, right = (m - s) * after,
        or (s * after, -s * after) with the side isolated, or (m * after) twice with the mid isolated. */
    static void recombineRun (const double* mid, const double* side, double* left, double* right, size_t numSamples,
                              double midGain, double sideGain, double after, Recombination form) noexcept;

private:
    using SVF = TptFilter;
    using FrameworkOversampler = juce::dsp::Oversampling<double>;

    bool acceptControl (int id, float& value) noexcept override;
    void applyControl (int id) noexcept override;
    void setBoostEngine (bool on) noexcept override;

    void updateBellFilterOne() noexcept;
    void updateBellFilterTwo() noexcept;
    void updateBellFilter (MSIIR& bell, int gainId, int freqId) noexcept;
    void updateOS() noexcept;
    int oversamplingLatency() const noexcept;
    void setCutoff (SVF& filter, double hz) noexcept;

    void processSlice (const Block& block) noexcept;
    void applyLevelDrift (const Block& block) noexcept;
    void applyGains (const Block& block, float before, float msGain, float after) noexcept;
    void mainSaturation (const Block& block) noexcept;
    void processDIEngine (const Block& block) noexcept;
    void mixDryAndWet (const Block& block, const Block& dry) noexcept;
    // A saturation of `count` channels of the block from `first` on; the
    // block's other channels pass it unsaturated.
    using Saturation = void (Vantor::*) (const Block& b, size_t first, size_t count) noexcept;
    void saturateChosenPart (const Block& b, Saturation saturate) noexcept;
    void saturateAtBaseRate (const Block& b, size_t first, size_t count) noexcept;
    void saturateOversampled (const Block& b, size_t first, size_t count) noexcept;
    void oversampleWithFramework (const Block& b, size_t first, size_t count) noexcept;
    void oversampleWithOwn (const Block& b, size_t first, size_t count) noexcept;

    void driftDIEngine() noexcept;
    void driftDIBell() noexcept;
    float drawDrift() noexcept;
    void addParallelBands (const Block& block, bool lowShelf, bool highShelf, bool air) noexcept;
    struct ParallelBandGains
    {
        double low, high, air;
        bool lowOn, highOn, airOn;
    };

    // The parallel bands' step on one frame of both channels, their filters'
    // states in registers until finish().
    class ParallelBandsStep
    {
    public:
        ParallelBandsStep (Vantor& owner, const ParallelBandGains& gains) noexcept;
        StereoLanes operator() (StereoLanes x) noexcept;
        void finish() noexcept;

    private:
        TptFilter::StereoRun low, high, airBand;
        const StereoLanes lowGains, highGains, airGains;
        const bool lowOn, highOn, airOn;
    };

    ParallelBandGains parallelBandGains (bool lowShelf, bool highShelf, bool air) const noexcept;

    static bool endsFinite (const Block& block) noexcept;
    void clearFilterStates() noexcept;
    bool isStereo (const Block& block) const noexcept;
    /** The mid and side of the block's two channels, each scaled by `gain` first. */
    void splitMidSide (const Block& block, size_t numSamples, double gain) noexcept;
    /** mixMidAndSide of the mid and side buffers, with gains folded in. */
    void recombine (const Block& out, double midGain, double sideGain, double after) noexcept;
    void recombineFrom (const double* mid, const double* side, const Block& out, double midGain,
                        double sideGain, double after) noexcept;
    Block midBlock (size_t numSamples) noexcept;
    Block sideBlock (size_t numSamples) noexcept;

    std::atomic<float> lpfMaxFreq { 20000.0f };
    juce::uint32 diDriftTime = 0;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    size_t numChannels = 2;
    stk::Stk stk;

    MSIIR iirLowPass { MSIIR::lowPass };
    MSIIR iirHighPass { MSIIR::highPass };
    SVF lowShelfFilter, highShelfFilter, airFilter, svfLowPass, svfHighPass;

    Losset diStage;
    juce::AudioBuffer<double> dryBuffer;
    MSIIR diBell { MSIIR::peak };
    juce::uint32 diBellDriftTime = 0;
    Losset satStageOne, satStageTwo;
    // The mid and side are worked on as one channel: only channel 0 feeds the sums.
    juce::AudioBuffer<double> midBuffer, sideBuffer;
    juce::AudioBuffer<double> ownHighRate;
    MDelayLine2 latencyDelay;
    std::array<std::unique_ptr<FrameworkOversampler>, 4> oversamplers;
    size_t osIndex = 3;
    std::unique_ptr<OverSampling> ownOversampler;
    juce::dsp::ProcessSpec oversamplerSpec { 0.0, 0, 0 };
    std::atomic<int> frameworkLatency { 0 };
    std::atomic<int> ownLatency { 0 };
    MSIIR bellOne { MSIIR::peak };
    MSIIR bellTwo { MSIIR::peak };
    juce::uint32 levelDriftTime = 0;

    JUCE_DECLARE_NON_COPYABLE (Vantor)
};
