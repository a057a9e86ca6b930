#pragma once

#include "dsp/DCBlockerCorner.h"
#include "dsp/Losset.h"
#include "dsp/MSIIR.h"
#include "dsp/TptFilter.h"
#include "dsp/Stk.h"
#include "voicing/FerrelCurves.h"
#include "voicing/VoicingModule.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

/** The equaliser-emulation voicing module: a passive-style equaliser (a low
    shelf, three peak-or-notch bands each with a companion bell and a fixed
    resonance, a high shelf with an air band), a slowly drifting low resonance
    (the tremor bell), high-pass and low-pass filters, Soul and O2 saturation
    stages that may run oversampled, a cross-feed path, the Quarn side path
    and random analog drift.

    Owned by the processor by value. Threads, as for every voicing module:
    parameterChanged() only stores; the handlers run at the start of the next
    processWet() on the audio thread, or in prepareToPlay() while processing
    is stopped. The drifts draw from the module's own generator (seeded with
    setRandomSeed) and time themselves by the module's clock (setClock); tests
    can switch them off with setDriftEnabled(false). */
class Ferrel : public VoicingModule
{
public:
    /** The module's ids (the common ids 1 to 5, 10 and 12 are in VoicingIds). */
    enum Id
    {
        bypassId = 20, phaseId, tremorFreqId, tremorGainId,
        lowShelfOnId, lowShelfModeId, lowShelfStepId, lowShelfFreqFineId, lowShelfGainFineId, lowShelfCutId,
        lowBandOnId, lowBandQRangeId, lowBandQFineId, lowBandFreqStepId, lowBandFreqFineId, lowBandGainStepId,
        lowBandGainFineId,
        midBandOnId, midBandQRangeId, midBandQFineId, midBandFreqStepId, midBandFreqFineId, midBandGainStepId,
        midBandGainFineId,
        highBandOnId, highBandQRangeId, highBandQFineId, highBandFreqStepId, highBandFreqFineId,
        highBandGainStepId, highBandGainFineId,
        highShelfOnId, highShelfModeId, highShelfStepId, highShelfFreqFineId, highShelfGainFineId,
        soulOnId, mainOutId, o2OnId, tremorOnId,
        highPassOnId = 61, highPassQId, lowPassOnId, lowPassQId, modulationOnId, crossFeedTypeId,
        channelModeId, soloId, oversamplingId, o2AtBaseRateId, trimId, fixedTwoTimesId, scaleId,
        quarnAmountId, quarnSatId, quarnSideShelfId, soulAtBaseRateId, highShelfCutId
    };

    /** The module's biquads, for inspection. */
    enum class Filter
    {
        tremor,
        bandOne, bandOneCompanion, bandOneFixed,
        bandTwo, bandTwoCompanion, bandTwoFixed,
        bandThree, bandThreeCompanion, bandThreeFixed,
        lowPass,
        crossFeedHighPass
    };

    /** corner: the instance's DC-blocker corner, shared with the processor's
        own stages; without one the module keeps its own. */
    explicit Ferrel (DCBlockerCorner* corner = nullptr);
    ~Ferrel() override;

    /** The whole preparation: rebuilds the oversamplers for the prepared channels
        and block size, prepares every filter and stage, then re-applies every
        control. Processing must be stopped. */
    void prepareToPlay (const juce::dsp::ProcessSpec& newSpec);

    /** Clears every filter, oversampler and stage to what a preparation leaves
        at the current controls. Real-time safe. */
    void reset() noexcept;

    /** One block in place, on the audio thread. Blocks longer than the prepared
        size are processed in slices; channels beyond the second are left as
        they are. */
    void processWet (juce::AudioBuffer<double>& buffer) noexcept;

    /** With the drift off every random deviation is 0 (the drifts still run on
        their clocks). Any thread. */
    void setDriftEnabled (bool enabled) noexcept { driftEnabled.store (enabled); }

    /** Samples of delay that the module's oversampling adds; 0 while bypassed
        or not oversampling. Any thread. */
    int getLatency() const noexcept { return latency.load(); }

    //==========================================================================
    // Recomputations (processing thread)
    void checkTheStateOfTremor() noexcept;
    void checkLatency() noexcept;
    void checkTheStateOfLowshelf() noexcept;
    void checkTheStateOfBandOne() noexcept;
    void checkTheStateOfBandTwo() noexcept;
    void checkTheStateOfBandThree() noexcept;
    void checkTheStateOfHighshelf (float drift) noexcept;
    void checkFilterLimits() noexcept;
    void checkTheStateOfHpf() noexcept;
    void checkTheStateOfLpf() noexcept;
    void updateSoulSaturations() noexcept;
    void updateO2Saturation (float o2Amount) noexcept;
    void updateQuarn() noexcept;

    //==========================================================================
    // Inspection (processing thread)
    const MSIIR& getFilter (Filter which) const noexcept;
    double getLowPassLimit() const noexcept { return lpfMaxFreq; }
    const TptFilter& getAirFilter() const noexcept { return airFilter; }

    /** Whether the filtered cross-feed, the trim back and a Quarn section with
        silent stages run as one per-sample pass, as they do by default; off,
        they run one after another. Both give the same output bit for bit: the
        switch is there to compare them. Call while not processing. */
    void setSinglePassEnd (bool shouldRunAsOne) noexcept { singlePassEnd = shouldRunAsOne; }
    const Losset& getSoulStageA() const noexcept { return soulStageA; }

private:
    struct DriftClock
    {
        juce::uint32 last = 0;
        bool started = false;
    };

    struct Band
    {
        MSIIR filter { MSIIR::peak };
        MSIIR companion { MSIIR::peak };
        MSIIR fixed { MSIIR::peak };
    };

    void applyControl (int id) noexcept override;
    void setBoostEngine (bool on) noexcept override;

    std::array<MSIIR*, 12> biquads() noexcept;
    void jumpToTargets() noexcept;
    void setFilterTypes() noexcept;
    void rebuildOversamplers();
    void prepareFiltersAndStages();
    int oversamplingIndexForRate() const noexcept;
    void checkTheStateOfBand (Band& band, int onId, const FerrelCurves::BandCurves& curves) noexcept;
    void applyCrossFeedType() noexcept;

    // The audio path, one slice of at most the prepared block size.
    void processSlice (juce::AudioBuffer<double>& buffer, int start, int numSamples) noexcept;
    void processModulation (int numChannels, int numSamples) noexcept;
    void processLowShelf (int numChannels, int numSamples) noexcept;
    void processHighShelf (int numChannels, int numSamples) noexcept;
    // The bands as one series, after the filter given to lead it (or none).
    void processTremorAndLowShelf (int numChannels, int numSamples) noexcept;

    // The low shelf's step on one frame of both channels: a filtered, scaled
    // copy added to the frame (or taken from it).
    class LowShelfStep
    {
    public:
        explicit LowShelfStep (Ferrel& owner) noexcept;
        StereoLanes operator() (StereoLanes x) noexcept;
        void finish() noexcept { shelf.finish(); }

    private:
        TptFilter::StereoRun shelf;
        const StereoLanes gains, signs;
    };

    size_t collectBands (MSIIR** series, MSIIR* leading) noexcept;
    void processBandsAndHighShelf (int numChannels, int numSamples, MSIIR* leading) noexcept;

    // The high shelf and air band's step on one frame of both channels, the
    // gains gliding frame by frame, the filters' states in registers until finish().
    class HighShelfStep
    {
    public:
        HighShelfStep (Ferrel& owner, int numSamples) noexcept;
        StereoLanes operator() (StereoLanes x) noexcept;
        void finish() noexcept;

    private:
        TptFilter::StereoRun shelfRun, airRun;
        const double sign, shelfFrom, airFrom, shelfStep, airStep;
        int position = 0;
    };
    void processSoulSection (int numChannels, int numSamples) noexcept;
    void processSoulStages (juce::dsp::AudioBlock<double>& block) noexcept;
    void processO2Saturations (juce::dsp::AudioBlock<double>& block) noexcept;
    void processSoulThenO2 (juce::dsp::AudioBlock<double>& block, bool o2On) noexcept;
    void processOutputGain (int numChannels, int numSamples) noexcept;
    void processChannelModes (int numSamples) noexcept;
    void processCrossFeed (int numSamples) noexcept;
    juce::dsp::AudioBlock<double> saturatedFeed (int numSamples) noexcept;
    double crossFeedLevel() const noexcept;
    bool crossFeedRunsWithQuarn() const noexcept;
    void processCrossFeedAndQuarn (juce::dsp::AudioBlock<double>& out, double trimBack) noexcept;

    struct QuarnStep
    {
        double driveIn, driveOut, sideDown, sideUp, rise;
        double feed (TptFilter& sideFilter, double left, double right) const noexcept;
    };

    QuarnStep quarnStep() const noexcept;
    void processQuarn (juce::dsp::AudioBlock<double>& out) noexcept;
    void processSideShelf (juce::dsp::AudioBlock<double>& out) noexcept;
    void snapFilterStates() noexcept;

    // Drift (step 10 of the path).
    float drawDeviation (float depth) noexcept;
    bool driftDue (DriftClock& drift, juce::uint32 nowMs, double intervalMs) noexcept;
    void runDrifts() noexcept;
    void driftBand (Band& band, float singleDepth, float dualDepth, bool dual) noexcept;

    juce::dsp::AudioBlock<double> block (juce::AudioBuffer<double>& b, int numChannels, int numSamples) noexcept;

    double lpfMaxFreq = 33000.0;

    juce::AudioBuffer<double> wetBuffer, inputBuffer, scratchBuffer, scratchBuffer2;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 1 };
    stk::Stk stk;
    DCBlockerCorner ownCorner;
    DCBlockerCorner* corner;

    TptFilter lowShelfFilter;
    TptFilter highShelfFilter;
    TptFilter airFilter;
    float lowShelfGain = 1.0f, highShelfGain = 1.0f, lastHighShelfGain = 1.0f, airGain = 1.0f, lastAirGain = 1.0f;

    MSIIR tremorFilter { MSIIR::peak };
    Band bandOne, bandTwo, bandThree;
    MSIIR lowPassFilter { MSIIR::lowPass };
    TptFilter highPassFilter;

    Losset o2StageOne, o2StageTwo, o2StageThree, o2StageFour;
    Losset soulStageA, soulStageB;

    DriftClock tremorDriftTime, hwDriftTime, bandOneDriftTime, bandTwoDriftTime, bandThreeDriftTime;

    TptFilter hwFilter;
    MSIIR hwHighPass { MSIIR::highPass };
    const double hwBaseCutoff = 60.0;
    Losset hwStage;
    const double hwVolume = 0.04;
    double hwLevelDb = std::pow (10.0, -3.5);

    Losset modStage;

    std::array<std::unique_ptr<juce::dsp::Oversampling<double>>, 4> soulOversamplers, modOversamplers;
    int osIndex = 0;

    std::array<TptFilter, 3> quarnFilters;
    bool singlePassEnd = true;
    Losset quarnStageOne, quarnStageTwo;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGain { 0.0f };
    const double gainRampSeconds = 0.002;

    std::atomic<int> latency { 0 };
    std::atomic<bool> driftEnabled { true };

    JUCE_DECLARE_NON_COPYABLE (Ferrel)
};
