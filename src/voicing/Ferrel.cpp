/*
 * Runs the Ferrel voicing on the first one or two channels of a block. processWet splits the block
 * into slices of the prepared size. Each slice applies pending controls and copies the trimmed
 * input into a wet and a dry working buffer. It then runs modulation, tremor and low shelf, the
 * three bands and high shelf, Soul and O2 saturation, the pass filters, output gain, random
 * drifts, channel modes, cross-feed and Quarn, and trims the result back into the host block.
 * applyControl recomputes filter and stage settings from stored controls, and the audio path reads
 * the others as it runs.
 */
#include "voicing/Ferrel.h"
#include "dsp/Slices.h"

#include "dsp/RampTarget.h"
#include "dsp/StereoLanes.h"

#include <algorithm>
#include <cmath>

namespace
{
using Block = juce::dsp::AudioBlock<double>;
using Type = TptFilter::Type;

// Pairs of control id and value, handed to the VoicingModule base together with the selector id.
std::vector<VoicingModule::ControlSlot> ferrelSlots()
{
    return {
        { 20, 0.0f }, { 21, 0.0f }, { 22, 10.2f }, { 23, 0.0f },
        { 24, 0.0f }, { 25, 0.0f }, { 26, 0.0f }, { 27, 0.0f }, { 28, 0.0f }, { 29, 0.0f },
        { 30, 1.0f }, { 31, 0.0f }, { 32, 0.0f }, { 33, 0.0f }, { 34, 0.0f }, { 35, 0.0f }, { 36, 0.0f },
        { 37, 1.0f }, { 38, 0.0f }, { 39, 0.0f }, { 40, 0.0f }, { 41, 0.0f }, { 42, 0.0f }, { 43, 0.0f },
        { 44, 1.0f }, { 45, 0.0f }, { 46, 0.0f }, { 47, 4.0f }, { 48, 0.0f }, { 49, 0.0f }, { 50, 0.0f },
        { 51, 1.0f }, { 52, 1.0f }, { 53, 0.0f }, { 54, 0.0f }, { 55, 0.0f }, { 78, 0.0f },
        { 56, 1.0f }, { 2, 0.0f }, { 57, 0.0f }, { 1, 0.8f }, { 3, 1.0f }, { 58, 1.0f }, { 59, 1.0f },
        { 61, 1.0f }, { 5, 7.83f }, { 62, 0.707f }, { 63, 0.0f }, { 4, 42000.0f }, { 64, 0.51f },
        { 65, 0.0f }, { 66, 0.0f }, { 10, 1.0f }, { 67, 0.0f }, { 68, 0.0f }, { 69, 0.0f }, { 77, 0.0f },
        { 70, 0.0f }, { 71, -12.0f }, { 72, 0.0f }, { 73, 0.0f }, { 74, 0.0f }, { 75, 0.0f }, { 76, 0.0f },
    };
}

// The mid of a stereo pair is carried in single precision, as the hardware
// model's summing stage is.
double monoMid (double left, double right) noexcept
{
    // The sum is halved in double, then rounded to float and widened back, so two channels both at
    // 0.1 give 0.1 rounded to the nearest float, not the double 0.1.
    return (double) (float) ((left + right) / 2.0);
}

// Any non-zero value counts as on, including negatives and fractions such as 0.5.
bool isOn (float value) noexcept { return value != 0.0f; }

// Both channels in one loop, in two lanes: their recursions run side by side.
void filterChannels (TptFilter& filter, const Block& b) noexcept
{
    const auto n = b.getNumSamples();

    // A block with fewer than two channels cannot use the paired loop, so only its channel 0 goes
    // through the filter.
    if (b.getNumChannels() < 2)
    {
        filter.process (b.getChannelPointer (0), n, 0);
        return;
    }

    filter.processStereo (b.getChannelPointer (0), b.getChannelPointer (1), n);
}

// Truncates toward zero, so 2.9 gives 2 and -0.5 gives 0; collectBands relies on this for its
// below-zero test, where a gain step of -0.5 does not count as a cut.
int stepOf (float value) noexcept { return (int) std::trunc (value); }

// first = second = source * gain, channel by channel, two samples at a time
// (first and second may be one block, or the source itself).
void scaleInto (const Block& source, double gain, const Block& first, const Block& second) noexcept
{
    const auto gains = StereoLanes::both (gain);
    const auto n = (int) source.getNumSamples();

    for (size_t c = 0; c < source.getNumChannels(); ++c)
    {
        const auto* x = source.getChannelPointer (c);
        auto* a = first.getChannelPointer (c);
        auto* b = second.getChannelPointer (c);
        int i = 0;

        // Pairs of samples first: with n = 5 this loop covers samples 0 to 3 and the tail loop
        // below handles sample 4.
        for (; i + 2 <= n; i += 2)
        {
            const auto y = StereoLanes::loadPair (x + i) * gains;
            y.storePair (a + i);
            y.storePair (b + i);
        }

        // x[i] * gain is evaluated before either store, so the result holds when a or b is the
        // source itself.
        for (; i < n; ++i)
            a[i] = b[i] = x[i] * gain;
    }
}

// The base corner of the low-pass: the rate-dependent ceiling of its range.
constexpr double lowPassCeilingBelow88k = 21000.0;
// checkFilterLimits picks the ceiling: 33 kHz at 88.2 kHz and above, 21 kHz below, and a stored
// low-pass corner above the ceiling is lowered to it.
constexpr double lowPassCeilingFrom88k = 33000.0;

constexpr float tremorQ = 0.931236f;
// Soul stage volumes are the soul amount times these depths over 100, plus soulFloor: at amount
// 100, stage A gets 0.08 and stage B 0.06.
constexpr float soulADepth = 0.079799995f, soulBDepth = 0.0598f, soulFloor = 0.0002f;
// The driven O2 stages rise above the Soul volumes by this much at o2 amount 100, and by half of
// it at 50.
constexpr float o2Reach = 0.1342f;
// Powers of ten in quarnStep: the side is scaled by 10^-1.2 before its filter and by 10^1.2 after,
// so the two cancel where the filter passes unchanged.
constexpr double quarnSideGain = 1.2, quarnRise = 0.3, quarnDrive = 0.95;

// Analog drift: intervals in milliseconds and the depth of each deviation.
constexpr double crossFeedInterval = 842.75, tremorInterval = 60.0, bandInterval = 30.0;
// Divides the cross-feed stage volume for type 3 and the cutoff deviation in dual drift.
constexpr float goldenRatio = 1.618f;
} // namespace

// Every stage gets the corner chosen here, so with no shared corner they all use the module's own.
Ferrel::Ferrel (DCBlockerCorner* sharedCorner)
    : VoicingModule (VoicingIds::ferrelSelector, ferrelSlots()),
      corner (sharedCorner != nullptr ? sharedCorner : &ownCorner),
      o2StageOne (&stk, corner), o2StageTwo (&stk, corner), o2StageThree (&stk, corner), o2StageFour (&stk, corner),
      soulStageA (&stk, corner), soulStageB (&stk, corner),
      hwStage (&stk, corner), modStage (&stk, corner),
      quarnStageOne (&stk, corner), quarnStageTwo (&stk, corner)
{
    o2StageThree.setStageType (Losset::StageType::sineCascade);
    o2StageFour.setStageType (Losset::StageType::sineCascade);
    soulStageA.setStageType (Losset::StageType::sineCascade);
    setFilterTypes();
}

void Ferrel::setFilterTypes() noexcept
{
    lowShelfFilter.setType (Type::lowPass);

    for (auto* filter : { &highShelfFilter, &airFilter, &highPassFilter, &hwFilter,
                          &quarnFilters[0], &quarnFilters[1], &quarnFilters[2] })
        filter->setType (Type::highPass);
}

Ferrel::~Ferrel() = default;

//==============================================================================
void Ferrel::prepareToPlay (const juce::dsp::ProcessSpec& newSpec)
{
    // A non-finite or non-positive rate leaves the previously held rate in place.
    if (std::isfinite (newSpec.sampleRate) && newSpec.sampleRate > 0.0)
        spec.sampleRate = newSpec.sampleRate;

    // The block size is at least 1 and the channel count is clamped to 1 or 2, so a spec with 0
    // channels still prepares one.
    spec.maximumBlockSize = std::max<juce::uint32> (1, newSpec.maximumBlockSize);
    spec.numChannels = std::clamp<juce::uint32> (newSpec.numChannels, 1, 2);

    // The order matters: the oversamplers exist before checkLatency reads them, filters and stages
    // are prepared (setting osIndex) before the controls are re-applied onto them, and the glides
    // jump to their targets last.
    rebuildOversamplers();
    prepareFiltersAndStages();
    reapplyAllControls();

    jumpToTargets();
}

// Everything starts on the values just applied: a glide after preparing
// would sound different with every block size the host chooses.
void Ferrel::jumpToTargets() noexcept
{
    for (auto* filter : biquads())
        filter->jumpToTargets();

    outputGain.setCurrentAndTargetValue (outputGain.getTargetValue());
    // The previous shelf gains are set equal to the current ones, so the first block's high-shelf
    // ramp is flat.
    lastHighShelfGain = highShelfGain;
    lastAirGain = airGain;
}

// Clears every oversampler, TPT filter, biquad and stage, and returns each drift clock to its
// default state.
void Ferrel::reset() noexcept
{
    for (auto* oversamplers : { &soulOversamplers, &modOversamplers })
        for (auto& oversampler : *oversamplers)
            if (oversampler != nullptr)
                oversampler->reset();

    for (auto* filter : { &lowShelfFilter, &highShelfFilter, &airFilter, &highPassFilter, &hwFilter })
        filter->reset();

    for (auto& filter : quarnFilters)
        filter.reset();

    // The biquads' glides are jumped to their targets first, and their states are cleared after.
    jumpToTargets();

    for (auto* filter : biquads())
        filter->reset();

    for (auto* stage : { &o2StageOne, &o2StageTwo, &o2StageThree, &o2StageFour, &soulStageA, &soulStageB,
                         &hwStage, &modStage, &quarnStageOne, &quarnStageTwo })
        stage->reset();

    for (auto* drift : { &tremorDriftTime, &hwDriftTime, &bandOneDriftTime, &bandTwoDriftTime, &bandThreeDriftTime })
        *drift = {};
}

// The twelve biquads used for jumps, resets and the boost flag; hwHighPass is among them but is
// not in the group prepared with osIndex, because it is prepared with exponent 0.
std::array<MSIIR*, 12> Ferrel::biquads() noexcept
{
    return { &tremorFilter, &bandOne.filter, &bandOne.companion, &bandOne.fixed,
             &bandTwo.filter, &bandTwo.companion, &bandTwo.fixed,
             &bandThree.filter, &bandThree.companion, &bandThree.fixed, &lowPassFilter, &hwHighPass };
}

// Builds one Soul and one modulation oversampler for each index e, both stereo with factor
// exponent e: index 0 runs at the base rate and index 3 at eight times it.
void Ferrel::rebuildOversamplers()
{
    using Oversampling = juce::dsp::Oversampling<double>;
    const auto filter = Oversampling::filterHalfBandFIREquiripple;

    for (size_t e = 0; e < soulOversamplers.size(); ++e)
    {
        soulOversamplers[e] = std::make_unique<Oversampling> (2, e, filter, true);
        modOversamplers[e] = std::make_unique<Oversampling> (2, e, filter, true);
        soulOversamplers[e]->initProcessing (spec.maximumBlockSize);
        modOversamplers[e]->initProcessing (spec.maximumBlockSize);
        soulOversamplers[e]->reset();
        modOversamplers[e]->reset();
    }

    setFilterTypes();
    hwStage.setStageType (Losset::StageType::clipCascade);
}

void Ferrel::prepareFiltersAndStages()
{
    const auto fs = spec.sampleRate;
    const auto blockSize = (int) spec.maximumBlockSize;

    for (auto* buffer : { &wetBuffer, &inputBuffer })
        buffer->setSize (2, blockSize, false, true, false);

    // The O2 pairs may run on the oversampled block, up to the largest factor.
    const auto largestFactor = 1 << (soulOversamplers.size() - 1);

    for (auto* buffer : { &scratchBuffer, &scratchBuffer2 })
        buffer->setSize (2, blockSize * largestFactor, false, true, false);

    // The output ramp is re-timed for the rate and snapped to its target, so no glide starts at
    // preparation.
    outputGain.reset (fs, gainRampSeconds);
    outputGain.setCurrentAndTargetValue (outputGain.getTargetValue());
    stk.setSampleRate (fs);

    for (auto* filter : { &lowShelfFilter, &highShelfFilter, &airFilter })
        filter->prepare (fs);

    // Lowers a stored low-pass corner above this rate's ceiling before the controls are
    // re-applied.
    checkFilterLimits();

    // The biquads run at the base rate; they are given the exponent of the
    // oversampling factor for this rate, the same at every preparation, so the
    // ramps keep one pace however often the plug-in is prepared.
    osIndex = oversamplingIndexForRate();

    for (auto* filter : { &tremorFilter, &bandOne.filter, &bandOne.companion, &bandOne.fixed,
                          &bandTwo.filter, &bandTwo.companion, &bandTwo.fixed,
                          &bandThree.filter, &bandThree.companion, &bandThree.fixed, &lowPassFilter })
        filter->prepare (spec, osIndex);

    highPassFilter.prepare (fs);

    for (auto& filter : quarnFilters)
        filter.prepare (fs);

    // The Quarn stages use a 3 Hz DC-blocker corner of their own instead of the shared one, and
    // they start at volume 0.
    constexpr float quarnCorner = 3.0f;
    for (auto* stage : { &quarnStageOne, &quarnStageTwo })
    {
        stage->setDCBlockerHpfFreq (quarnCorner);
        stage->setVolume (0.0f);
        stage->prepare (fs, quarnCorner);
    }

    // The tremor biquad is set from its controls once it has been prepared.
    checkTheStateOfTremor();

    modStage.setStageType (Losset::StageType::clipCascade);
    modStage.setVolume (0.0f);
    // modStage clips and starts silent; this stage and the Soul and O2 stages take the shared
    // corner's current value.
    modStage.prepare (fs, corner->get());

    for (auto* stage : { &o2StageOne, &o2StageTwo, &o2StageThree, &o2StageFour, &soulStageA, &soulStageB })
        stage->prepare (fs, corner->get());

    // The TPT cross-feed filter and its biquad counterpart both start at hwBaseCutoff, the centre
    // around which runDrifts moves hwFilter.
    hwFilter.prepare (fs);
    hwFilter.setCutoffFrequency (hwBaseCutoff);
    hwHighPass.prepare (spec, 0);
    hwHighPass.setQValue (0.707f, -1.0f);
    hwHighPass.setQGain (1.0f, -1.0f);
    hwHighPass.setFilterFreq ((float) hwBaseCutoff, -1.0f);
    hwStage.setVolume ((float) hwVolume);
    hwStage.setStageType (Losset::StageType::sineCascade);
    hwStage.prepare (fs, corner->get());
}

// Gives the exponent into the oversampler arrays: 1 when the fixed two-times control is on;
// otherwise 3 up to 48 kHz, 2 up to 96 kHz and 1 above. For example, 44.1 kHz gives 3 and 192 kHz
// gives 1.
int Ferrel::oversamplingIndexForRate() const noexcept
{
    if (isOn (control (fixedTwoTimesId)))
        return 1;

    const auto fs = spec.sampleRate;
    return fs <= 48000.0 ? 3 : (fs <= 96000.0 ? 2 : 1);
}

//==============================================================================
void Ferrel::applyControl (int id) noexcept
{
    // Each case recomputes only what depends on the changed id. A Soul change also redoes O2,
    // because the O2 volumes start from the Soul stages' volumes.
    switch (id)
    {
        case VoicingIds::o2Amount:          updateO2Saturation (control (VoicingIds::o2Amount)); break;
        case VoicingIds::soulAmount:
            updateSoulSaturations();
            updateO2Saturation (control (VoicingIds::o2Amount));
            break;
        case VoicingIds::transformerCorner:
            applyTransformerCorner (control (id), { &soulStageA, &soulStageB, &o2StageOne, &o2StageTwo,
                                                    &o2StageThree, &o2StageFour });
            break;
        case VoicingIds::lowPassCorner: case lowPassOnId: case lowPassQId: checkTheStateOfLpf(); break;
        case VoicingIds::highPassCorner: case highPassQId:                 checkTheStateOfHpf(); break;
        // Each of these can change which oversamplers are in the path, so the reported latency is
        // recomputed.
        case bypassId: case soulOnId: case o2OnId: case modulationOnId: case oversamplingId:
        case o2AtBaseRateId: case fixedTwoTimesId: case soulAtBaseRateId:
            checkLatency();
            break;
        case tremorFreqId: case tremorGainId: case tremorOnId: checkTheStateOfTremor(); break;
        case mainOutId: Ramp::setTarget (outputGain, control (mainOutId)); break;
        case crossFeedTypeId: applyCrossFeedType(); break;
        // Scale feeds the tremor and every band and shelf, so each is recomputed; the high shelf
        // is set with no drift here.
        case scaleId:
            checkTheStateOfTremor();
            checkTheStateOfLowshelf();
            checkTheStateOfHighshelf (0.0f);
            checkTheStateOfBandOne();
            checkTheStateOfBandTwo();
            checkTheStateOfBandThree();
            break;
        case quarnAmountId: updateQuarn(); break;
        default:
            // The range tests need each section's ids to run contiguously from its on switch to
            // its gain-fine control.
            if (id >= lowShelfOnId && id <= lowShelfGainFineId)           checkTheStateOfLowshelf();
            else if (id >= lowBandOnId && id <= lowBandGainFineId)        checkTheStateOfBandOne();
            else if (id >= midBandOnId && id <= midBandGainFineId)        checkTheStateOfBandTwo();
            else if (id >= highBandOnId && id <= highBandGainFineId)      checkTheStateOfBandThree();
            else if (id >= highShelfOnId && id <= highShelfGainFineId)    checkTheStateOfHighshelf (0.0f);
            // Everything else is read by the audio path as it runs.
            break;
    }
}

void Ferrel::setBoostEngine (bool on) noexcept
{
    // Only the biquads receive the boost flag; the TPT filters and the stages are left as they
    // are.
    for (auto* filter : biquads())
        filter->smoothRandom.store (on);
}

//==============================================================================
void Ferrel::checkTheStateOfTremor() noexcept
{
    const auto s = FerrelCurves::tremorSettings (isOn (control (tremorOnId)), control (tremorFreqId),
                                                 control (tremorGainId));
    tremorFilter.setFilterFreq (s.frequency, -1.0f);
    tremorFilter.setQGain (s.gain, -1.0f);
    tremorFilter.setQValue (s.q, -1.0f);
}

void Ferrel::checkLatency() noexcept
{
    // Bypass reports zero latency and returns before osIndex is recomputed.
    if (isOn (control (bypassId)))
    {
        latency.store (0);
        return;
    }

    osIndex = oversamplingIndexForRate();

    if (! isOn (control (oversamplingId)))
    {
        latency.store (0);
        return;
    }

    // An index with no oversampler contributes no latency.
    const auto latencyOf = [this] (auto& oversamplers)
    {
        const auto& os = oversamplers[(size_t) osIndex];
        return os != nullptr ? (int) os->getLatencyInSamples() : 0;
    };

    // Modulation and Soul oversample one after the other, so their latencies add; with only one of
    // them on, only that one counts.
    latency.store ((isOn (control (modulationOnId)) ? latencyOf (modOversamplers) : 0)
                   + (isOn (control (soulOnId)) ? latencyOf (soulOversamplers) : 0));
}

void Ferrel::checkTheStateOfLowshelf() noexcept
{
    const auto s = FerrelCurves::lowShelfSettings (control (lowShelfModeId), control (lowShelfStepId),
                                                   control (lowShelfFreqFineId), control (lowShelfGainFineId));
    lowShelfFilter.setCutoffFrequency (s.cutoff);
    lowShelfGain = s.gain;
}

void Ferrel::checkTheStateOfBandOne() noexcept   { checkTheStateOfBand (bandOne, lowBandOnId, FerrelCurves::lowBand()); }
void Ferrel::checkTheStateOfBandTwo() noexcept   { checkTheStateOfBand (bandTwo, midBandOnId, FerrelCurves::midBand()); }
void Ferrel::checkTheStateOfBandThree() noexcept { checkTheStateOfBand (bandThree, highBandOnId, FerrelCurves::highBand()); }

// The six controls of a band follow its on switch in id order: Q range, Q
// fine, frequency step, frequency fine, gain step, gain fine.
void Ferrel::checkTheStateOfBand (Band& band, int onId, const FerrelCurves::BandCurves& curves) noexcept
{
    // The fixed resonance ignores the band's controls and takes its settings from the band's
    // curves alone.
    band.fixed.setQValue (curves.fixedQ, -1.0f);
    band.fixed.setFilterFreq (curves.fixedFrequency, -1.0f);
    band.fixed.setQGain (curves.fixedGain, -1.0f);

    const FerrelCurves::BandControls c { control (onId + 1), control (onId + 2), control (onId + 3),
                                         control (onId + 4), control (onId + 5), control (onId + 6),
                                         control (scaleId) };
    const auto s = FerrelCurves::bandSettings (curves, c);

    // Filter and companion share the frequency. The companion's gain is set only when the settings
    // call for a notch; otherwise it keeps its last value.
    band.filter.setFilterFreq (s.frequency, s.frequency);
    band.companion.setFilterFreq (s.frequency, s.frequency);
    band.filter.setQGain (s.gain, s.gain);

    if (s.notch)
        band.companion.setQGain (s.companionGain, s.companionGain);

    band.filter.setQValue (s.q, s.q);
    band.companion.setQValue (s.companionQ, s.companionQ);
}

void Ferrel::checkTheStateOfHighshelf (float drift) noexcept
{
    const auto s = FerrelCurves::highShelfSettings (control (highShelfModeId), control (highShelfStepId),
                                                    control (highShelfFreqFineId), control (highShelfGainFineId),
                                                    drift);
    highShelfFilter.setCutoffFrequency (s.shelfCutoff);
    highShelfGain = s.shelfGain;
    airFilter.setCutoffFrequency (s.airCutoff);
    airGain = s.airGain;
}

void Ferrel::checkFilterLimits() noexcept
{
    const auto fs = spec.sampleRate;

    if (fs < 88200.0)
        lpfMaxFreq = lowPassCeilingBelow88k;
    else if (fs >= 88200.0)
        lpfMaxFreq = lowPassCeilingFrom88k;

    if ((double) control (VoicingIds::lowPassCorner) > lpfMaxFreq)
        storeControl (VoicingIds::lowPassCorner, (float) lpfMaxFreq);
}

void Ferrel::checkTheStateOfHpf() noexcept
{
    highPassFilter.setCutoffFrequency (control (VoicingIds::highPassCorner));
    highPassFilter.setResonance (control (highPassQId));
}

void Ferrel::checkTheStateOfLpf() noexcept
{
    checkFilterLimits();
    lowPassFilter.setQValue (control (lowPassQId), -1.0f);
    lowPassFilter.setFilterFreq (control (VoicingIds::lowPassCorner), -1.0f);
}

void Ferrel::updateSoulSaturations() noexcept
{
    const auto s = control (VoicingIds::soulAmount);
    soulStageA.setVolume (s * soulADepth / 100.0f + soulFloor);
    soulStageB.setVolume (s * soulBDepth / 100.0f + soulFloor);
}

void Ferrel::updateO2Saturation (float o2Amount) noexcept
{
    const auto vA = soulStageA.getVolume();
    const auto vB = soulStageB.getVolume();
    o2StageOne.setVolume (vB);
    o2StageThree.setVolume (vA);
    // ((vB + o2Reach) - vB) is o2Reach up to float rounding: at o2 amount 50 with vB = 0.06, stage
    // two gets about 0.127.
    o2StageTwo.setVolume (vB + ((vB + o2Reach) - vB) * o2Amount / 100.0f);
    o2StageFour.setVolume (vA + ((vA + o2Reach) - vA) * o2Amount / 100.0f);
}

void Ferrel::updateQuarn() noexcept
{
    // Maps a quarn amount of 0 to 100 onto a cutoff of 38 to 90 Hz (50 gives 64 Hz), shared by all
    // three Quarn filters with a fixed resonance.
    const auto cutoff = control (quarnAmountId) * 52.0f / 100.0f + 38.0f;

    for (auto& filter : quarnFilters)
    {
        filter.setCutoffFrequency (cutoff);
        filter.setResonance (0.55);
    }
}

void Ferrel::applyCrossFeedType() noexcept
{
    // Only the exact values 1 to 5 change anything; any other value, including 0, leaves the
    // previous level and stage volume in place.
    const auto v = control (crossFeedTypeId);

    if (v == 1.0f)      { hwLevelDb = (double) -90.2f; hwStage.setVolume (0.0f); }
    else if (v == 2.0f) { hwLevelDb = (double) -80.3f; hwStage.setVolume (0.0f); }
    else if (v == 3.0f) { hwLevelDb = (double) -89.9f; hwStage.setVolume ((float) (hwVolume / goldenRatio)); }
    else if (v == 4.0f) { hwLevelDb = (double) -91.9f; hwStage.setVolume ((float) hwVolume); }
    else if (v == 5.0f) { hwLevelDb = -88.5;           hwStage.setVolume ((float) hwVolume); }
}

//==============================================================================
const MSIIR& Ferrel::getFilter (Filter which) const noexcept
{
    switch (which)
    {
        case Filter::tremor:             return tremorFilter;
        case Filter::bandOne:            return bandOne.filter;
        case Filter::bandOneCompanion:   return bandOne.companion;
        case Filter::bandOneFixed:       return bandOne.fixed;
        case Filter::bandTwo:            return bandTwo.filter;
        case Filter::bandTwoCompanion:   return bandTwo.companion;
        case Filter::bandTwoFixed:       return bandTwo.fixed;
        case Filter::bandThree:          return bandThree.filter;
        case Filter::bandThreeCompanion: return bandThree.companion;
        case Filter::bandThreeFixed:     return bandThree.fixed;
        case Filter::lowPass:            return lowPassFilter;
        case Filter::crossFeedHighPass:  return hwHighPass;
    }

    // Reached only for a value outside the enum; it keeps every path returning a reference.
    return tremorFilter;
}

// A view of the first numChannels channels and numSamples samples of a buffer, from sample 0, with
// no copying.
Block Ferrel::block (juce::AudioBuffer<double>& b, int numChannels, int numSamples) noexcept
{
    return Block (b).getSubsetChannelBlock (0, (size_t) numChannels).getSubBlock (0, (size_t) numSamples);
}

//==============================================================================
void Ferrel::processWet (juce::AudioBuffer<double>& buffer) noexcept
{
    // Flush-to-zero keeps the filters' decaying states out of the slow
    // denormal range while the block runs; they are snapped after it.
    const juce::ScopedNoDenormals noDenormals;
    const auto total = buffer.getNumSamples();
    const auto sliceLength = (int) spec.maximumBlockSize;

    // An empty block or one with no channels still applies pending controls, so changes are not
    // held back by empty calls.
    if (total <= 0 || buffer.getNumChannels() <= 0)
    {
        applyChangedControls();
        return;
    }

    forEachSlice (total, sliceLength, [&] (int start, int length) { processSlice (buffer, start, length); });
}

void Ferrel::processSlice (juce::AudioBuffer<double>& buffer, int start, int n) noexcept
{
    // Controls are applied at the start of each slice, so a block longer than the prepared size
    // picks up changes at every slice boundary.
    applyChangedControls();

    // Host channels beyond the second are never read or written.
    const auto numChannels = std::min (2, buffer.getNumChannels());
    auto io = Block (buffer).getSubsetChannelBlock (0, (size_t) numChannels).getSubBlock ((size_t) start, (size_t) n);
    auto wet = block (wetBuffer, numChannels, n);
    auto input = block (inputBuffer, numChannels, n);

    // The trimmed input goes straight into the two working copies; the
    // host's block is only written again at the end.
    const auto trim = control (trimId);
    // io is left unchanged until the end of the slice, and inputBuffer keeps the trimmed dry copy
    // that the channel modes read.
    scaleInto (io, (double) FerrelCurves::gainFromDb (trim), wet, input);

    processModulation (numChannels, n);

    // With no shelf between them, the tremor filter leads the bands' series.
    const auto shelfBetween = isOn (control (lowShelfOnId));

    if (shelfBetween)
        processTremorAndLowShelf (numChannels, n);

    // With the low shelf off, the tremor filter is passed in as the series' leading filter; with
    // it on, the tremor has already run above.
    processBandsAndHighShelf (numChannels, n, shelfBetween ? nullptr : &tremorFilter);
    processSoulSection (numChannels, n);

    if (isOn (control (highPassOnId)))
        filterChannels (highPassFilter, wet);

    if (isOn (control (lowPassOnId)))
        lowPassFilter.process (wet);

    processOutputGain (numChannels, n);
    // Drifts run after this slice's filters, so whatever they move affects the next slice.
    runDrifts();

    // Channel modes need a second channel and take the dry part from inputBuffer.
    if (numChannels == 2)
        processChannelModes (n);

    // The inverse of the input trim, so a +6 dB trim is taken back by -6 dB.
    const auto trimBack = (double) FerrelCurves::gainFromDb (-trim);

    if (numChannels == 2 && crossFeedRunsWithQuarn())
    {
        processCrossFeedAndQuarn (io, trimBack);
    }
    else
    {
        if (numChannels == 2)
            processCrossFeed (n);

        // The wet signal, scaled back, is written into the host block; io is passed as both
        // outputs so it is written once.
        scaleInto (wet, trimBack, io, io);

        if (numChannels == 2 && isOn (control (quarnAmountId)))
            processQuarn (io);
    }

    // Polarity is flipped last, after the trim back and Quarn.
    if (isOn (control (phaseId)))
        io.negate();

    // The TPT filters' tiny states are zeroed after each slice, outside the flush-to-zero scope of
    // the next one.
    snapFilterStates();
}

void Ferrel::processModulation (int numChannels, int n) noexcept
{
    if (! isOn (control (modulationOnId)))
        return;

    auto wet = block (wetBuffer, numChannels, n);
    // With oversampling off, or no oversampler at osIndex, the stage runs at the base rate.
    auto* os = modOversamplers[(size_t) osIndex].get();

    if (! isOn (control (oversamplingId)) || os == nullptr)
    {
        modStage.renderBlock (wet);
        return;
    }

    // The block is upsampled, clipped at the higher rate and downsampled back into wet; the delay
    // this adds is what checkLatency reports.
    auto high = os->processSamplesUp (juce::dsp::AudioBlock<const double> (wet));
    modStage.renderBlock (high);

    os->processSamplesDown (wet);
}

// Both shelves are parallel paths: a filtered, scaled copy of the signal added
// to it (or taken from it).
Ferrel::LowShelfStep::LowShelfStep (Ferrel& owner) noexcept
    : shelf (owner.lowShelfFilter), gains (StereoLanes::both ((double) owner.lowShelfGain)),
      signs (StereoLanes::both (isOn (owner.control (lowShelfCutId)) ? -1.0 : 1.0))
{
}

// Returns x + sign * filter(gain * x): the filter sees the scaled signal, and its output is added
// back, or subtracted when the cut switch is on.
forcedinline StereoLanes Ferrel::LowShelfStep::operator() (StereoLanes x) noexcept
{
    return x + signs * shelf.step (gains * x);
}

void Ferrel::processLowShelf (int numChannels, int n) noexcept
{
    if (! isOn (control (lowShelfOnId)))
        return;

    const auto channels = (size_t) numChannels;
    double* w[2] = { wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (1) };

    if (channels == 2)
    {
        LowShelfStep step (*this);

        for (int i = 0; i < n; ++i)
            step (StereoLanes::load (w[0] + i, w[1] + i)).store (w[0] + i, w[1] + i);

        step.finish();
        return;
    }

    const auto g = (double) lowShelfGain;
    const auto sign = isOn (control (lowShelfCutId)) ? -1.0 : 1.0;

    // Mono path: the same sum, sample by sample, on channel 0.
    for (int i = 0; i < n && channels == 1; ++i)
        w[0][i] += sign * lowShelfFilter.processSample (0, g * w[0][i]);
}

// The tremor filter, then the low shelf: on two channels the shelf's filter
// rides on the tremor filter's loop.
void Ferrel::processTremorAndLowShelf (int numChannels, int n) noexcept
{
    const auto wet = block (wetBuffer, numChannels, n);

    if (numChannels != 2 || ! isOn (control (lowShelfOnId)))
    {
        tremorFilter.process (wet);
        processLowShelf (numChannels, n);
        return;
    }

    // processSeriesThen runs the tremor filter and passes each of its outputs through the shelf
    // step.
    MSIIR* tremor[] { &tremorFilter };
    LowShelfStep step (*this);
    MSIIR::processSeriesThen (tremor, 1, wet, step);
    step.finish();
}

// The air band filters the signal with the high shelf already added; both
// gains glide over one block from the previous block's.
Ferrel::HighShelfStep::HighShelfStep (Ferrel& owner, int numSamples) noexcept
    : shelfRun (owner.highShelfFilter), airRun (owner.airFilter),
      sign (isOn (owner.control (highShelfCutId)) ? -1.0 : 1.0),
      shelfFrom ((double) owner.lastHighShelfGain), airFrom ((double) owner.lastAirGain),
      shelfStep (((double) owner.highShelfGain - shelfFrom) / numSamples),
      airStep (((double) owner.airGain - airFrom) / numSamples)
{
}

forcedinline StereoLanes Ferrel::HighShelfStep::operator() (StereoLanes x) noexcept
{
    // The gains ramp linearly from the last block's values: with a last gain of 0, a new gain of 1
    // and n = 4, the shelf gain goes 0, 0.25, 0.5, 0.75 and reaches 1 only in the next block.
    const auto shelf = StereoLanes::both (sign * (shelfFrom + position * shelfStep));
    const auto air = StereoLanes::both (sign * (airFrom + position * airStep));
    ++position;
    // The air filter takes x after the shelf's part has been added.
    x += shelf * shelfRun.step (x);
    x += air * airRun.step (x);
    return x;
}

void Ferrel::HighShelfStep::finish() noexcept
{
    shelfRun.finish();
    airRun.finish();
}

void Ferrel::processHighShelf (int numChannels, int n) noexcept
{
    if (! isOn (control (highShelfOnId)))
        return;

    const auto channels = (size_t) numChannels;
    double* w[2] = { wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (1) };

    if (channels == 2)
    {
        HighShelfStep step (*this, n);

        for (int i = 0; i < n; ++i)
            step (StereoLanes::load (w[0] + i, w[1] + i)).store (w[0] + i, w[1] + i);

        step.finish();
    }
    else if (channels == 1)
    {
        const auto sign = isOn (control (highShelfCutId)) ? -1.0 : 1.0;
        const auto shelfFrom = (double) lastHighShelfGain, airFrom = (double) lastAirGain;
        const auto shelfStep = ((double) highShelfGain - shelfFrom) / n;
        const auto airStep = ((double) airGain - airFrom) / n;

        for (int i = 0; i < n; ++i)
        {
            const auto shelf = sign * (shelfFrom + i * shelfStep);
            const auto air = sign * (airFrom + i * airStep);
            auto x = w[0][i];
            x += shelf * highShelfFilter.processSample (0, x);
            x += air * airFilter.processSample (0, x);
            w[0][i] = x;
        }
    }

    // These are stored only when the shelf is on; while it is off the last gains stay, so
    // switching it on glides from the gains it last used.
    lastHighShelfGain = highShelfGain;
    lastAirGain = airGain;
}

// The bands' series, then the high shelf: on two channels the shelf's
// filters ride on the series' last loop, their recursions beside its.
void Ferrel::processBandsAndHighShelf (int numChannels, int n, MSIIR* leading) noexcept
{
    // Room for a leading filter plus up to three filters for each of the three bands.
    MSIIR* series[10];
    const auto count = collectBands (series, leading);
    const auto wet = block (wetBuffer, numChannels, n);

    if (numChannels != 2 || ! isOn (control (highShelfOnId)))
    {
        MSIIR::processSeries (series, count, wet);
        processHighShelf (numChannels, n);
        return;
    }

    HighShelfStep step (*this, n);
    MSIIR::processSeriesThen (series, count, wet, step);
    step.finish();
    // Recorded here because this path bypasses processHighShelf, which otherwise stores them.
    lastHighShelfGain = highShelfGain;
    lastAirGain = airGain;
}

// Each band runs its fixed resonance and its main bell; the companion
// widens the band only for a cut. The bands' filters (after a leading one)
// go into one series, their recursions overlapping.
size_t Ferrel::collectBands (MSIIR** series, MSIIR* leading) noexcept
{
    size_t count = 0;

    if (leading != nullptr)
        series[count++] = leading;

    for (auto [band, onId] : { std::pair<Band*, int> { &bandOne, lowBandOnId }, { &bandTwo, midBandOnId },
                               { &bandThree, highBandOnId } })
    {
        if (! isOn (control (onId)))
            continue;

        series[count++] = &band->fixed;
        series[count++] = &band->filter;

        // onId + 5 is the band's gain step; a negative step is a cut and adds the companion after
        // the main bell.
        if (stepOf (control (onId + 5)) < 0)
            series[count++] = &band->companion;
    }

    return count;
}

void Ferrel::processSoulSection (int numChannels, int n) noexcept
{
    if (! isOn (control (soulOnId)))
        return;

    auto wet = block (wetBuffer, numChannels, n);
    const auto o2On = isOn (control (o2OnId));
    auto* os = soulOversamplers[(size_t) osIndex].get();

    if (! isOn (control (oversamplingId)) || os == nullptr)
    {
        processSoulThenO2 (wet, o2On);
        return;
    }

    const auto soulAtBase = isOn (control (soulAtBaseRateId));
    const auto o2AtBase = isOn (control (o2AtBaseRateId));
    // o2High runs O2 at the oversampled rate and o2Base at the base rate; at most one of them is
    // true.
    const auto o2High = o2On && ! o2AtBase, o2Base = o2On && o2AtBase;
    auto high = os->processSamplesUp (juce::dsp::AudioBlock<const double> (wet));

    // Whatever rates Soul and O2 choose, the block is always up- and downsampled here, so the
    // latency checkLatency reports stays true.
    if (! soulAtBase)
        processSoulThenO2 (high, o2High);
    else if (o2High)
        processO2Saturations (high);

    os->processSamplesDown (wet);

    if (soulAtBase)
        processSoulThenO2 (wet, o2Base);
    else if (o2Base)
        processO2Saturations (wet);
}

// Soul, then the O2 pairs where they are on at the same rate: both at once
// where their recursions can run side by side.
void Ferrel::processSoulThenO2 (Block& b, bool o2On) noexcept
{
    // The driven pair is stages two and four and the plain pair stages one and three, as in
    // processO2Saturations.
    const Losset::ParallelPair o2 { { &o2StageTwo, &o2StageFour }, { &o2StageOne, &o2StageThree }, 1.0 };

    // The combined render is tried only in stereo with O2 on; if it returns false, the separate
    // Soul and O2 passes run instead.
    if (o2On && b.getNumChannels() == 2 && Losset::renderSeriesThenPair ({ &soulStageB, &soulStageA }, 1.0, o2, b))
        return;

    processSoulStages (b);

    if (o2On)
        processO2Saturations (b);
}

void Ferrel::processSoulStages (Block& b) noexcept
{
    // Stage B runs first, then stage A.
    Losset::renderSeries ({ &soulStageB, &soulStageA }, b);
}

// The difference of two stage pairs: what the driven pair adds beyond the
// pair at the Soul volumes.
void Ferrel::processO2Saturations (Block& b) noexcept
{
    const auto numChannels = (int) b.getNumChannels();
    const auto n = (int) b.getNumSamples();
    // Both scratch views come from buffers sized for the largest oversampling factor, so an
    // upsampled block fits.
    auto driven = block (scratchBuffer, numChannels, n);
    auto plain = block (scratchBuffer2, numChannels, n);
    // Both copies start from the same input; at o2 amount 0 the pairs get equal volumes, so the
    // driven pair adds nothing beyond the plain one.
    driven.copyFrom (b);
    plain.copyFrom (b);

    // The pairs are independent: their first stages, then their second stages
    // (sine stages) together, so that the four recursions run side by side.
    o2StageTwo.renderBlock (driven);
    o2StageOne.renderBlock (plain);
    Losset::renderBlocks (o2StageFour, driven, o2StageThree, plain);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto c = (size_t) ch;
        auto* x = b.getChannelPointer (c);
        const auto* d = driven.getChannelPointer (c);
        const auto* p = plain.getChannelPointer (c);

        for (int i = 0; i < n; ++i)
            x[i] += d[i] - p[i];
    }
}

void Ferrel::processOutputGain (int numChannels, int n) noexcept
{
    // The ramp advances sample by sample, so where the host cuts its blocks
    // changes nothing.
    if (! outputGain.isSmoothing())
    {
        // When steady, one gain is converted from decibels per slice; during a ramp each sample
        // takes the next ramp value.
        block (wetBuffer, numChannels, n).multiplyBy ((double) FerrelCurves::gainFromDb (outputGain.getCurrentValue()));
        return;
    }

    double* w[2] = { wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (1) };

    for (int i = 0; i < n; ++i)
    {
        const auto g = (double) FerrelCurves::gainFromDb (outputGain.getNextValue());

        for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
            w[ch][i] *= g;
    }
}

void Ferrel::processChannelModes (int n) noexcept
{
    // Mode 0 is stereo (solo sums to mono), modes 1 and 2 are mid/side, and modes 3 and 4 copy one
    // channel over the other; any other step leaves the channels as they are.
    const auto mode = stepOf (control (channelModeId));
    const auto solo = control (soloId) == 1.0f;
    auto* w0 = wetBuffer.getWritePointer (0);
    auto* w1 = wetBuffer.getWritePointer (1);
    const auto* i0 = inputBuffer.getReadPointer (0);
    const auto* i1 = inputBuffer.getReadPointer (1);

    switch (mode)
    {
        case 0:
            if (solo)
                for (int i = 0; i < n; ++i)
                    w0[i] = w1[i] = monoMid (w0[i], w1[i]);
            break;

        case 1:
        case 2:
            // Mode 1 processes the mid and keeps the dry side; mode 2 the reverse.
            for (int i = 0; i < n; ++i)
            {
                // In mode 1 without solo, left is the processed mid plus the dry side and right
                // the processed mid minus it; mode 2 pairs the dry mid with the processed side.
                const auto mid = mode == 1 ? monoMid (w0[i], w1[i]) : monoMid (i0[i], i1[i]);
                const auto side = mode == 1 ? (i0[i] - i1[i]) / 2.0 : (w0[i] - w1[i]) / 2.0;

                if (solo)
                {
                    w0[i] = w1[i] = (mode == 1 ? mid : side);
                }
                else
                {
                    w0[i] = mid + side;
                    w1[i] = mid - side;
                }
            }
            break;

        case 3:
            // Mode 3: with solo the processed left goes to both channels; otherwise the dry right
            // replaces the processed right.
            std::copy (solo ? w0 : i1, (solo ? w0 : i1) + n, w1);
            break;

        case 4:
            // Mode 4: with solo the processed right goes to both channels; otherwise the dry left
            // replaces the processed left.
            std::copy (solo ? w1 : i0, (solo ? w1 : i0) + n, w0);
            break;

        default:
            break;
    }
}

void Ferrel::processCrossFeed (int n) noexcept
{
    // Step 0 turns the cross-feed off. Steps 1 to 4 high-pass the feed with the biquad, step 5
    // with the TPT filter whose cutoff drifts, and higher steps leave the feed unfiltered.
    const auto type = stepOf (control (crossFeedTypeId));

    if (type == 0)
        return;

    auto wet = block (wetBuffer, 2, n);
    auto feed = saturatedFeed (n);

    if (type >= 1 && type <= 4)
    {
        hwHighPass.process (feed);
    }
    else if (type == 5)
    {
        filterChannels (hwFilter, feed);
    }

    // The feed's level and the crossing in one pass, two samples at a time:
    // each feed sample scaled, then added to the other channel.
    const auto level = crossFeedLevel();
    const auto levels = StereoLanes::both (level);
    auto* w0 = wet.getChannelPointer (0);
    auto* w1 = wet.getChannelPointer (1);
    const auto* f0 = feed.getChannelPointer (0);
    const auto* f1 = feed.getChannelPointer (1);
    int i = 0;

    // The left feed is added to the right channel and the right feed to the left.
    for (; i + 2 <= n; i += 2)
    {
        (StereoLanes::loadPair (w1 + i) + StereoLanes::loadPair (f0 + i) * levels).storePair (w1 + i);
        (StereoLanes::loadPair (w0 + i) + StereoLanes::loadPair (f1 + i) * levels).storePair (w0 + i);
    }

    for (; i < n; ++i)
    {
        w1[i] += f0[i] * level;
        w0[i] += f1[i] * level;
    }
}

Block Ferrel::saturatedFeed (int n) noexcept
{
    // The feed is a saturated copy of wet in scratchBuffer, so wet itself is untouched until the
    // feed is added.
    auto feed = block (scratchBuffer, 2, n);
    feed.copyFrom (block (wetBuffer, 2, n));
    hwStage.renderBlock (feed);
    return feed;
}

double Ferrel::crossFeedLevel() const noexcept
{
    // A level of -90.2 dB gives about 3.1e-5 as a linear gain; -100 dB or below gives silence.
    return hwLevelDb > -100.0 ? std::pow (10.0, hwLevelDb / 20.0) : 0.0;
}

// The filtered cross-feed (type 5) followed by the trim back and the Quarn
// section whose stages are silent (nothing sets their volumes yet) and whose
// side shelf is off: the feed's filter and the Quarn's side filter then run in
// one per-sample loop, their recursions side by side.
bool Ferrel::crossFeedRunsWithQuarn() const noexcept
{
    // singlePassEnd gates this path; when it is false the separate passes always run.
    return singlePassEnd && stepOf (control (crossFeedTypeId)) == 5 && isOn (control (quarnAmountId))
           && ! isOn (control (quarnSideShelfId)) && ! (quarnStageOne.getVolume() > 0.0f)
           && ! (quarnStageTwo.getVolume() > 0.0f);
}

// processCrossFeed(), the trim back into out and processQuarn() in one pass,
// each frame through the same steps in the same order.
void Ferrel::processCrossFeedAndQuarn (Block& out, double trimBack) noexcept
{
    const auto n = (int) out.getNumSamples();
    const auto feed = saturatedFeed (n);
    const auto levels = StereoLanes::both (crossFeedLevel()), trims = StereoLanes::both (trimBack);
    const auto q = quarnStep();
    const auto* f0 = feed.getChannelPointer (0);
    const auto* f1 = feed.getChannelPointer (1);
    const auto* w0 = wetBuffer.getReadPointer (0);
    const auto* w1 = wetBuffer.getReadPointer (1);
    auto* l = out.getChannelPointer (0);
    auto* r = out.getChannelPointer (1);
    TptFilter::StereoRun hw (hwFilter);

    for (int i = 0; i < n; ++i)
    {
        // One step filters both feed channels; swapped() crosses them, so the left feed reaches
        // the right channel before the sum is trimmed back.
        const auto crossing = hw.step (StereoLanes::load (f0 + i, f1 + i)) * levels;
        const auto trimmed = (StereoLanes::load (w0 + i, w1 + i) + crossing.swapped()) * trims;
        const auto x = trimmed.left(), y = trimmed.right();
        // The same Quarn feed that processQuarn computes; with both stages passed over, it goes
        // straight to the output scaled by driveOut.
        const auto t = q.feed (quarnFilters[1], x, y);
        l[i] = x + t * q.driveOut;
        r[i] = y + t * q.driveOut;
    }

    hw.finish();
}

// The side path of the Quarn section. Its difference signal is a pure side
// signal, so the mid it feeds the stages is zero apart from rounding: the
// section changes the output only at that level. The arithmetic is kept as
// voiced until the section is given an audible role.
Ferrel::QuarnStep Ferrel::quarnStep() const noexcept
{
    const auto trimGain = FerrelCurves::gainFromDb (control (trimId));
    const auto satGain = FerrelCurves::gainFromDb (1.9f * control (quarnSatId));
    // driveIn is 10^-0.95 plus the trim and saturation gains, and driveOut is 10^0.95 minus them,
    // each rounded to float; the side gains and the rise are 10^-1.2, 10^1.2 and 10^0.3.
    return { (double) ((float) std::pow (10.0, -quarnDrive) + trimGain + satGain),
             (double) ((float) std::pow (10.0, quarnDrive) - trimGain - satGain),
             std::pow (10.0, -quarnSideGain), std::pow (10.0, quarnSideGain),
             (double) (float) std::pow (10.0, quarnRise) };
}

// The signal the Quarn stages get for one frame: the side through its
// filter, the frame moved to the mid and that, driven in.
forcedinline double Ferrel::QuarnStep::feed (TptFilter& sideFilter, double l, double r) const noexcept
{
    const auto mid = monoMid (l, r);
    const auto side = sideFilter.processSample (0, (l - r) / 2.0 * sideDown) * sideUp;
    // Each channel's move to the mid plus or minus the filtered side, scaled by rise.
    const auto cLeft = (mid + side - l) * rise;
    const auto cRight = (mid - side - r) * rise;
    return monoMid (cLeft, cRight) * driveIn;
}

void Ferrel::processQuarn (Block& out) noexcept
{
    const auto n = (int) out.getNumSamples();
    const auto q = quarnStep();
    const auto driveOut = q.driveOut;
    auto* l = out.getChannelPointer (0);
    auto* r = out.getChannelPointer (1);
    auto t = block (scratchBuffer, 2, n);
    auto* t0 = t.getChannelPointer (0);
    auto* t1 = t.getChannelPointer (1);

    // Both scratch channels hold the same mono feed, so each output channel gets the same
    // addition.
    for (int i = 0; i < n; ++i)
        t0[i] = t1[i] = q.feed (quarnFilters[1], l[i], r[i]);

    // A stage at volume 0 hands every sample back unchanged; nothing sets
    // these stages' volumes yet, so they are passed over until something does.
    for (auto* stage : { &quarnStageTwo, &quarnStageOne })
        if (stage->getVolume() > 0.0f)
            stage->renderBlock (t);

    for (int i = 0; i < n; ++i)
    {
        l[i] += t0[i] * driveOut;
        r[i] += t1[i] * driveOut;
    }

    // The side shelf runs after the drive is added, on the already summed output.
    if (isOn (control (quarnSideShelfId)))
        processSideShelf (out);
}

void Ferrel::processSideShelf (Block& out) noexcept
{
    auto* l = out.getChannelPointer (0);
    auto* r = out.getChannelPointer (1);

    for (size_t i = 0; i < out.getNumSamples(); ++i)
    {
        const auto mid = monoMid (l[i], r[i]);
        // The side goes through the third Quarn filter, and the pair is rebuilt as mid plus and
        // minus that side.
        const auto side = quarnFilters[2].processSample (0, (l[i] - r[i]) / 2.0);
        l[i] = mid + side;
        r[i] = mid - side;
    }
}

void Ferrel::snapFilterStates() noexcept
{
    // Only the TPT filters are snapped here; the biquads are not in this list.
    for (auto* filter : { &lowShelfFilter, &highShelfFilter, &airFilter, &highPassFilter, &hwFilter,
                          &quarnFilters[0], &quarnFilters[1], &quarnFilters[2] })
        filter->snapToZero();
}

//==============================================================================
float Ferrel::drawDeviation (float depth) noexcept
{
    // With drift disabled every deviation is 0, so each interval keeps its base length and no
    // setting moves.
    if (! driftEnabled.load (std::memory_order_relaxed))
        return 0.0f;

    const auto n = randomGenerator().nextInt (10000);
    // n runs from 0 to 9999, giving a factor in [-1, 0.9998) times depth percent: depth 5 gives at
    // most about ±0.05, which puts the cross-feed interval between about 800 and 885 ms.
    return depth * (2.0f * (float) (n - 5000) / 10000.0f) / 100.0f;
}

bool Ferrel::driftDue (DriftClock& drift, juce::uint32 nowMs, double intervalMs) noexcept
{
    // A clock not yet started fires at once; otherwise it fires when elapsedMs since its last
    // firing reaches the interval.
    if (drift.started && (double) elapsedMs (drift.last, nowMs) < intervalMs)
        return false;

    drift.started = true;
    drift.last = nowMs;
    return true;
}

void Ferrel::runDrifts() noexcept
{
    const auto nowMs = now();
    // Dual drift applies only in stereo mode, which is channel mode 0.
    const auto stereoMode = stepOf (control (channelModeId)) == 0;
    const auto dual = isOn (control (VoicingIds::dualMono)) && stereoMode;

    // d is drawn on every slice, whether or not this drift fires, and it sets both the interval
    // and the new cutoff ratio.
    const auto d = drawDeviation (5.0f);
    if (driftDue (hwDriftTime, nowMs, crossFeedInterval * (1.0 + d)))
    {
        auto ratio = 1.0 + d;

        if (dual)
        {
            checkTheStateOfHighshelf (drawDeviation (0.5f));
            // In dual form the high shelf drifts by up to ±0.005, and the cutoff deviation is
            // divided by the golden ratio, so d = 0.05 moves the cutoff about 3.1% instead of 5%.
            ratio = 1.0 + d / goldenRatio;
        }

        hwFilter.setCutoffFrequency (hwBaseCutoff * ratio);
    }

    // A 60 ms interval varied by up to ±20%, so the tremor moves every 48 to 72 ms.
    if (driftDue (tremorDriftTime, nowMs, tremorInterval * (1.0 + drawDeviation (20.0f))))
    {
        // Stereo mode moves the tremor by up to ±0.0015, other modes by up to ±0.0003; the same
        // draw goes to frequency, Q and gain.
        const auto e = drawDeviation (stereoMode ? 0.15f : 0.03f);
        tremorFilter.setFilterFreqRand (e, 0.0f);
        tremorFilter.setFilterQValueRand (e, 0.0f);
        tremorFilter.setFilterQGainRand (e, 0.0f);
        checkTheStateOfTremor();
    }

    // Each band waits about 30 ms, varied by only a tiny share; each draw for a due band is made
    // after the checks of the bands before it.
    if (driftDue (bandOneDriftTime, nowMs, bandInterval * (1.0 + drawDeviation (0.0927f))))
    {
        driftBand (bandOne, 0.0927f, 0.0927f, dual);
        checkTheStateOfBandOne();
    }

    if (driftDue (bandTwoDriftTime, nowMs, bandInterval * (1.0 + drawDeviation (0.15f))))
    {
        driftBand (bandTwo, 0.15f, 0.15f, dual);
        checkTheStateOfBandTwo();
    }

    if (driftDue (bandThreeDriftTime, nowMs, bandInterval * (1.0 + drawDeviation (0.15f))))
    {
        // The third band's right channel drifts less in dual form (up to ±0.001) than its left
        // does in single form (up to ±0.0015).
        driftBand (bandThree, 0.15f, 0.1f, dual);
        checkTheStateOfBandThree();
    }
}

// Each deviation is drawn on its own. In the dual form the right channel
// drifts apart from the left; a negative right draw leaves it on the left's.
void Ferrel::driftBand (Band& band, float singleDepth, float dualDepth, bool dual) noexcept
{
    using Setter = void (MSIIR::*) (float, float);

    for (auto setter : { (Setter) &MSIIR::setFilterFreqRand, (Setter) &MSIIR::setFilterQValueRand,
                         (Setter) &MSIIR::setFilterQGainRand })
    {
        for (auto* filter : { &band.filter, &band.companion })
        {
            // Three setters times two filters give six left draws, plus six right draws in dual
            // form, each taking new numbers from the generator.
            const auto left = drawDeviation (dual ? dualDepth : singleDepth);
            const auto right = dual ? drawDeviation (dualDepth) : 0.0f;
            (filter->*setter) (left, right);
        }
    }
}
