/*
 * Computes a compressor or downward-expander gain from a ballistic envelope of a key signal and
 * multiplies it into the audio, with settings passed from any thread through atomics and two
 * version counters that the audio thread checks before each sample, block or run. The gain can be
 * computed one sample at a time, in runs of up to 64 samples through the vector kernels (falling
 * back to the scalar curve where a kernel leaves a NaN), or for two channels with their detector
 * recursions interleaved. Every path records the direction of the rounded level in the same order,
 * so the random shortening of attack and release times stays consistent between paths. A separate
 * static path chains two hard-knee stages over a whole block for limiter use.
 */
#include "dsp/MCompressor.h"
#include "dsp/StereoLanes.h"

#include <cmath>
#include <type_traits>

namespace
{
    // Conversions between gain and dB clamp to this value: a zero envelope reads as -100 dB, and a
    // gain of 0 is reported as -100 dB.
    constexpr double floorDb = -100.0;

    // Levels at or below this never turn the random variation.
    constexpr double variationFloorDb = -60.0;
}

// The members' defaults match SharedSettings' defaults, so deriving gains and pushing the set
// times here leaves the detector consistent before the first prepare().
template <typename SampleType>
MCompressor<SampleType>::MCompressor()
{
    // Computes the cached threshold gain, ratio inverse and run curve from the member defaults,
    // then writes the default attack and release times into the detector.
    updateParameters();
}

template <typename SampleType>
void MCompressor<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The detector is prepared before the set times are restored into it at the end of this
    // method.
    detector.prepare (spec);
    // The stereo path stores channel 1's levels here for a whole block, so blocks longer than
    // maximumBlockSize go through the per-channel path.
    laterLevelsDb.assign (spec.maximumBlockSize, 0.0);
    laterRoundedLevelsDb.assign (spec.maximumBlockSize, 0.0);
    // Both counters are read before the values are loaded, so a setter that publishes during the
    // load changes the version and is picked up by the next takeSettings().
    takenVersion = shared.version.load (std::memory_order_acquire);
    takenParameterUpdates = shared.parameterUpdates.load (std::memory_order_acquire);
    loadSettings();
    restoreSetTimes();

    // The level-direction memory carries over, so a re-preparation in the
    // middle of a rise does not count as a new turn of the level.
    detector.reset();
}

// Both reset() and prepare() clear the detector, but only reset() also clears the level-direction
// state.
template <typename SampleType>
void MCompressor<SampleType>::reset() noexcept
{
    detector.reset();
    levelRising = 0;
    // The sentinel is below any rounded level, since levels are floored at -100 dB, so after a
    // reset the first audible sample counts as a rise: levelRising 0, rounded level -30 > -999,
    // turn = 1.
    lastRoundedLevel = -999.0;
}

//==============================================================================
template <typename SampleType>
void MCompressor<SampleType>::publish() noexcept
{
    // The release increment pairs with the acquire load in takeSettings(), so a reader that sees
    // the new version also sees the values stored before it.
    shared.version.fetch_add (1, std::memory_order_release);
}

template <typename SampleType>
void MCompressor<SampleType>::publishUpdate() noexcept
{
    // The update count is incremented before the version, so a reader that sees the new version
    // and then loads the count also sees this increment.
    shared.parameterUpdates.fetch_add (1, std::memory_order_release);
    publish();
}

// Threshold, ratio, attack, release and mode go through publishUpdate(), so taking them also
// writes the set times back into the detector and discards any randomised or automatic times.
template <typename SampleType>
void MCompressor<SampleType>::setThreshold (double dB) noexcept       { shared.thresholdDb.store (dB); publishUpdate(); }

template <typename SampleType>
void MCompressor<SampleType>::setRatio (double newRatio) noexcept     { shared.ratio.store (newRatio); publishUpdate(); }

template <typename SampleType>
void MCompressor<SampleType>::setAttack (double ms) noexcept          { shared.attackMs.store (ms); publishUpdate(); }

template <typename SampleType>
void MCompressor<SampleType>::setRelease (double ms) noexcept         { shared.releaseMs.store (ms); publishUpdate(); }

template <typename SampleType>
void MCompressor<SampleType>::setOpMode (OpMode mode) noexcept        { shared.opMode.store ((int) mode); publishUpdate(); }

// Knee, range and the random switches only bump the version, so any time currently varied in the
// detector stays in effect.
template <typename SampleType>
void MCompressor<SampleType>::setKnee (double dB) noexcept            { shared.kneeDb.store (dB); publish(); }

template <typename SampleType>
void MCompressor<SampleType>::setRange (double dB) noexcept           { shared.rangeDb.store (dB); publish(); }

template <typename SampleType>
void MCompressor<SampleType>::setRandomAttack (bool shouldVary) noexcept  { shared.randomAttack.store (shouldVary); publish(); }

template <typename SampleType>
void MCompressor<SampleType>::setRandomRelease (bool shouldVary) noexcept { shared.randomRelease.store (shouldVary); publish(); }

//==============================================================================
template <typename SampleType>
void MCompressor<SampleType>::beginBlock() noexcept
{
    takeSettings();
}

template <typename SampleType>
void MCompressor<SampleType>::takeSettings() noexcept
{
    // When the version has not changed, only the detector's pending settings are applied; the
    // cached values and derived gains are left as they are.
    const auto version = shared.version.load (std::memory_order_acquire);

    if (version != takenVersion)
    {
        takenVersion = version;

        // Read before the values: an update counted here has its value in place.
        const auto updates = shared.parameterUpdates.load (std::memory_order_acquire);
        loadSettings();

        // Knee, range and the random switches are only read; the other settings
        // run the update, which puts the set times back into the detector.
        if (updates != takenParameterUpdates)
        {
            takenParameterUpdates = updates;
            restoreSetTimes();
        }
    }

    // Runs on every take, whether or not any setting changed.
    detector.applyPendingSettings();
}

template <typename SampleType>
void MCompressor<SampleType>::loadSettings() noexcept
{
    thresholdDb = shared.thresholdDb.load();
    ratio = shared.ratio.load();
    attackMs = shared.attackMs.load();
    releaseMs = shared.releaseMs.load();
    kneeDb = shared.kneeDb.load();
    rangeDb = shared.rangeDb.load();
    // Any stored integer other than the expander's value is read as the compressor.
    opMode = shared.opMode.load() == (int) OpMode::expander ? OpMode::expander : OpMode::compressor;
    randomAttack = shared.randomAttack.load();
    randomRelease = shared.randomRelease.load();
    // The derived gains and the run curve are rebuilt after every load, so the scalar and run
    // paths use the same values.
    deriveGains();
}

template <typename SampleType>
void MCompressor<SampleType>::updateParameters() noexcept
{
    deriveGains();
    restoreSetTimes();
}

// Callers must set thresholdDb, ratio, opMode, kneeDb and rangeDb before this runs, because
// gainCurve() reads all of them.
template <typename SampleType>
void MCompressor<SampleType>::deriveGains() noexcept
{
    thresholdGain = juce::Decibels::decibelsToGain (thresholdDb, -200.0);
    thresholdInverse = 1.0 / thresholdGain;
    // Example: ratio 4 gives 0.25, which curveExponent() turns into -0.75 for the compressor and
    // 0.75 for the expander.
    ratioInverse = 1.0 / ratio;
    runCurve = gainCurve();
}

// Replaces automatic or randomised times by the set ones until the next crest
// analysis or random draw.
template <typename SampleType>
void MCompressor<SampleType>::restoreSetTimes() noexcept
{
    detector.setAttackTime (attackMs);
    detector.setReleaseTime (releaseMs);
}

//==============================================================================
template <typename SampleType>
SampleType MCompressor<SampleType>::processSampleWithSideChain (int channel, SampleType sideChain,
                                                                SampleType input, int& rangeActive) noexcept
{
    // Settings are taken on every sample, so a setter takes effect at the next sample even without
    // beginBlock().
    takeSettings();
    rangeActive = 0;

    // If the channel is out of range, the input is returned unchanged with rangeActive 0, and
    // gainFactor keeps its previous value.
    if (! juce::isPositiveAndBelow (channel, detector.getNumChannels()))
        return input;

    // The envelope follows the side-chain key, not the input it scales.
    const auto envelope = (double) detector.processSample (channel, sideChain);
    const auto levelDb = juce::Decibels::gainToDecibels (envelope, floorDb);

    float gainDb = 0.0f;
    const auto gain = staticGain (envelope, levelDb, gainDb, rangeActive);
    // The turn tracking and time variation use the uncapped gain in dB from the curve, before the
    // cap below.
    varyTimes (levelDb, gainDb);

    // The cap means the applied gain can only reduce the level, never boost it.
    gainFactor = std::min (1.0f, gain);
    return input * (SampleType) gainFactor;
}

template <typename SampleType>
void MCompressor<SampleType>::processBlockWithSideChain (int channel, const SampleType* sideChain,
                                                         SampleType* samples, int numSamples, float* gains) noexcept
{
    takeSettings();

    // If the channel is out of range, the samples are left untouched and gains is filled with the
    // previous gain factor; the std::max keeps a negative count from becoming an invalid range.
    if (! juce::isPositiveAndBelow (channel, detector.getNumChannels()))
    {
        if (gains != nullptr)
            std::fill (gains, gains + std::max (0, numSamples), gainFactor);

        return;
    }

    // A turn of the level may then change the detector's times for the very
    // next sample, so the envelope cannot run ahead of the gain computer.
    if (randomMayVaryTimes())
    {
        // On this per-sample path, each sample re-runs takeSettings() and varyTimes(), so a
        // randomised time applies from the next sample on.
        for (int i = 0; i < numSamples; ++i)
        {
            int rangeActive = 0;
            samples[i] = processSampleWithSideChain (channel, sideChain[i], samples[i], rangeActive);

            if (gains != nullptr)
                gains[i] = gainFactor;
        }

        return;
    }

    // Blocks are cut into runs of runLength so that processRun's stack arrays fit: 150 samples
    // become runs of 64, 64 and 22.
    for (int start = 0; start < numSamples; start += runLength)
    {
        const auto n = std::min (runLength, numSamples - start);
        processRun (channel, sideChain + start, samples + start, n, gains != nullptr ? gains + start : nullptr);
    }
}

template <typename SampleType>
void MCompressor<SampleType>::processStereoBlockWithSideChain (const SampleType* const* sideChains,
                                                               SampleType* const* samples, int numSamples,
                                                               float* const* gains) noexcept
{
    takeSettings();

    // Falls back to two per-channel calls if there are fewer than two detector channels, if random
    // variation may change times mid-block, or if the block is too long for the later-levels
    // buffers.
    if (detector.getNumChannels() < 2 || randomMayVaryTimes() || numSamples > (int) laterLevelsDb.size())
    {
        for (int ch = 0; ch < 2; ++ch)
            processBlockWithSideChain (ch, sideChains[ch], samples[ch], numSamples,
                                       gains != nullptr ? gains[ch] : nullptr);
        return;
    }

    // Each run pair tracks channel 0's level turns as it goes; channel 1's levels are only stored.
    for (int start = 0; start < numSamples; start += runLength)
        processRunPair (sideChains, samples, start, std::min (runLength, numSamples - start), gains);

    // Channel 1's turns are tracked once, after all of channel 0's, in the same order two
    // one-channel calls would produce.
    trackLevelTurns (laterLevelsDb.data(), laterRoundedLevelsDb.data(), numSamples);
}

template <typename SampleType>
void MCompressor<SampleType>::processRun (int channel, const SampleType* sideChain, SampleType* samples,
                                          int numSamples, float* gains) noexcept
{
    // The arrays hold runLength entries, so numSamples must not exceed runLength; both callers cut
    // runs to that size.
    SampleType envelopes[runLength];
    double levelsDb[runLength], roundedLevelsDb[runLength];
    float runGains[runLength];

    detector.processRun (channel, sideChain, envelopes, numSamples);
    // The kernel fills the gains, levels and rounded levels, marks the samples it leaves to the
    // scalar form with NaN gains, and returns the first index at which such a sample can occur.
    const auto firstPlain = CompressorKernels::gainRun (runCurve, envelopes, runGains, levelsDb, roundedLevelsDb,
                                                        numSamples);
    finishRun (envelopes, levelsDb, roundedLevelsDb, runGains, samples, firstPlain, numSamples, gains);
    // Turns are tracked but no times are varied here, since this path only runs when
    // randomMayVaryTimes() is false.
    trackLevelTurns (levelsDb, roundedLevelsDb, numSamples);
}

// Channel 1's levels go to the block's later levels at the run's start.
template <typename SampleType>
void MCompressor<SampleType>::processRunPair (const SampleType* const* sideChains, SampleType* const* samples,
                                              int start, int numSamples, float* const* gains) noexcept
{
    SampleType envelopes[2][runLength];
    double levelsDb[runLength], roundedLevelsDb[runLength];
    float runGains[runLength];

    // Both channels' envelopes come from one interleaved call, so the two recursions overlap.
    detector.processRunPair (sideChains[0] + start, sideChains[1] + start, envelopes[0], envelopes[1], numSamples);

    // Channel 0 writes its levels to the local arrays; channel 1 writes to the block-wide buffers
    // at this run's offset, to be tracked later.
    double* channelLevelsDb[] { levelsDb, laterLevelsDb.data() + start };
    double* channelRoundedLevelsDb[] { roundedLevelsDb, laterRoundedLevelsDb.data() + start };

    // runGains is reused for channel 1, which works because finishRun() has already applied
    // channel 0's gains and copied them out.
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto firstPlain = CompressorKernels::gainRun (runCurve, envelopes[ch], runGains, channelLevelsDb[ch],
                                                            channelRoundedLevelsDb[ch], numSamples);
        finishRun (envelopes[ch], channelLevelsDb[ch], channelRoundedLevelsDb[ch], runGains, samples[ch] + start,
                   firstPlain, numSamples, gains != nullptr ? gains[ch] + start : nullptr);
    }

    // Only channel 0's levels are tracked here, in run order.
    trackLevelTurns (levelsDb, roundedLevelsDb, numSamples);
}

// Works out in the plain form the samples the vector form leaves to it (none
// before firstPlain), then applies the gains.
template <typename SampleType>
void MCompressor<SampleType>::finishRun (const SampleType* envelopes, double* levelsDb, double* roundedLevelsDb,
                                         float* runGains, SampleType* samples, int firstPlain, int numSamples,
                                         float* gains) noexcept
{
    for (int i = firstPlain; i < numSamples; ++i)
    {
        // A NaN gain marks a sample the kernel did not compute; its level, rounded level and gain
        // are recomputed with the scalar curve and the same cap of 1.
        if (std::isnan (runGains[i]))
        {
            const auto envelope = (double) envelopes[i];
            levelsDb[i] = juce::Decibels::gainToDecibels (envelope, floorDb);
            roundedLevelsDb[i] = std::round (levelsDb[i]);
            float gainDb = 0.0f;
            int rangeActive = 0;
            runGains[i] = std::min (1.0f, staticGain (envelope, levelsDb[i], gainDb, rangeActive));
        }
    }

    // Gains are applied only after every NaN gain has been replaced, so no sample is multiplied by
    // NaN.
    applyGains (samples, runGains, numSamples);

    // An empty run leaves gainFactor as it was; otherwise it holds the last sample's gain, which
    // is what the per-sample path would leave.
    if (numSamples > 0)
        gainFactor = runGains[numSamples - 1];

    if (gains != nullptr)
        std::copy (runGains, runGains + numSamples, gains);
}

// Two samples at a time where the samples are doubles; each is the plain
// product with its gain widened to double.
template <typename SampleType>
void MCompressor<SampleType>::applyGains (SampleType* samples, const float* runGains, int numSamples) noexcept
{
    int i = 0;

    // Pairs run at 0, 2, … while two samples remain, and the scalar loop handles the odd tail:
    // five samples give pairs at 0 and 2 and a scalar sample at 4. For non-double sample types,
    // the whole run takes the scalar loop.
    if constexpr (std::is_same_v<SampleType, double>)
        for (; i + 2 <= numSamples; i += 2)
            (StereoLanes::loadPair (samples + i)
             * StereoLanes::widenPair (runGains + i)).storePair (samples + i);

    for (; i < numSamples; ++i)
        samples[i] = samples[i] * (SampleType) runGains[i];
}

// trackLevelTurn() over a run, its turns not wanted. A rise seen while rising
// or a fall while falling changes nothing, so the direction after the run is
// that of its last audible change of the rounded level: looked for from the end.
template <typename SampleType>
void MCompressor<SampleType>::trackLevelTurns (const double* levelsDb, const double* roundedLevelsDb,
                                               int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // A negative result means no audible change of the rounded level was found, so the direction
    // stays as it was; 0 or 1 becomes the new direction.
    const auto turn = CompressorKernels::lastLevelTurn (levelsDb, roundedLevelsDb, lastRoundedLevel,
                                                        variationFloorDb, numSamples);
    if (turn >= 0)
        levelRising = turn;

    // Like trackLevelTurn(), this stores the last rounded level even when that sample is
    // inaudible.
    lastRoundedLevel = roundedLevelsDb[numSamples - 1];
}

template <typename SampleType>
CompressorKernels::GainCurve MCompressor<SampleType>::gainCurve() const noexcept
{
    CompressorKernels::GainCurve curve {};
    curve.thresholdGain = thresholdGain;
    curve.thresholdInverse = thresholdInverse;
    curve.exponent = curveExponent();
    curve.expanding = opMode == OpMode::expander;
    // The knee fields are only filled when the knee is active, matching the check in
    // computeCurveGain(); otherwise they stay zero from the initialiser.
    curve.kneeActive = ratio > 1.0 && kneeDb > 0.0;

    if (curve.kneeActive)
    {
        const auto knee = kneeBounds();
        const auto shape = kneeShape (curve.exponent);
        curve.kneeStartDb = knee.start;
        curve.kneeEndDb = knee.end;
        curve.kneeBoundGain = shape.boundGain;
        // The compressor scale is computed as 1.0f / boundGain in float and then widened, the same
        // rounding kneeGain() uses. The expander scale is the bound gain itself, which kneeGain()
        // divides by.
        curve.kneeScale = curve.expanding ? (double) shape.boundGain : (double) (1.0f / shape.boundGain);
        curve.kneeExponent = shape.exponent;
        // The sign is set so that the log form matches kneeGain(): the compressor multiplies by
        // the scale and the expander divides by it.
        curve.logKneeScale = curve.expanding ? -std::log (curve.kneeScale) : std::log (curve.kneeScale);
    }

    curve.logThresholdInverse = std::log (thresholdInverse);

    curve.rangeDb = rangeDb;
    curve.floorGain = rangeFloorGain();
    return curve;
}

template <typename SampleType>
SampleType MCompressor<SampleType>::processSampleHardKnee (int channel, SampleType input) noexcept
{
    // This path neither takes settings nor varies times; it uses the values cached at the last
    // take.
    if (! juce::isPositiveAndBelow (channel, detector.getNumChannels()))
        return input;

    const auto envelope = (double) detector.processSample (channel, input);
    // Example: threshold -20 dB gives thresholdGain 0.1, and ratio 4 gives exponent -0.75; an
    // envelope of 1.0 gives 10^-0.75 ≈ 0.178, which is -15 dB, taking a 0 dB level to -15 dB.
    const auto gain = thresholdGain > envelope ? 1.0 : std::pow (envelope * thresholdInverse, ratioInverse - 1.0);

    gainFactor = (float) gain;
    return input * (SampleType) gain;
}

template <typename SampleType>
typename MCompressor<SampleType>::HardKneeStep MCompressor<SampleType>::hardKneeStep() const noexcept
{
    // The step copies the detector's current coefficients and the derived gains, so later changes
    // to the compressor do not affect a step already taken.
    return { (SampleType) detector.getAttackCoefficient(), (SampleType) detector.getReleaseCoefficient(),
             thresholdGain, thresholdInverse, ratioInverse - 1.0 };
}

// Channels that only one stage has (stages prepared apart) go sample by sample
// after the others, as the plain order leaves them last for each stage's gain.
template <typename SampleType>
void MCompressor<SampleType>::processHardKneeSeries (MCompressor& first, MCompressor& second,
                                                     const juce::dsp::AudioBlock<SampleType>& block) noexcept
{
    const auto numSamples = (int) block.getNumSamples();
    const auto numChannels = (int) block.getNumChannels();
    // Pairs and single channels are only formed from channels that the block and both detectors
    // all have.
    const auto numInBoth = std::min (numChannels, std::min (first.detector.getNumChannels(),
                                                            second.detector.getNumChannels()));
    // An empty block returns before any envelope or gain factor changes.
    if (numSamples <= 0)
        return;

    int c = 0;

    for (; c + 1 < numInBoth; c += 2)
        processHardKneePair (first, second, block.getChannelPointer ((size_t) c),
                             block.getChannelPointer ((size_t) c + 1), c, numSamples);

    for (; c < numInBoth; ++c)
        processHardKneeChannel (first, second, block.getChannelPointer ((size_t) c), c, numSamples);

    // Each remaining channel goes through the whole of the first stage and then the second; a
    // channel beyond a stage's detector comes back unchanged from processSampleHardKnee().
    for (auto* stage : { &first, &second })
        for (int rest = numInBoth; rest < numChannels; ++rest)
        {
            auto* x = block.getChannelPointer ((size_t) rest);

            for (int i = 0; i < numSamples; ++i)
                x[i] = stage->processSampleHardKnee (rest, x[i]);
        }
}

template <typename SampleType>
void MCompressor<SampleType>::processHardKneePair (MCompressor& first, MCompressor& second, SampleType* left,
                                                   SampleType* right, int leftChannel, int numSamples) noexcept
{
    const auto firstStep = first.hardKneeStep(), secondStep = second.hardKneeStep();
    // The four envelopes are copied into locals for the loop and written back after it, so the
    // detector's stored state reflects the last sample.
    auto firstLeft = first.detector.envelopeOf (leftChannel), firstRight = first.detector.envelopeOf (leftChannel + 1);
    auto secondLeft = second.detector.envelopeOf (leftChannel), secondRight = second.detector.envelopeOf (leftChannel + 1);
    // The left channel's gains go into unused, because in the channel-by-channel order the right
    // channel is processed later and its last gain is what each gainFactor ends on.
    double firstGain = 1.0, secondGain = 1.0, unused = 1.0;

    for (int i = 0; i < numSamples; ++i)
    {
        // For each sample the first stage runs before the second, and the second stage takes the
        // first stage's output as both its key and its input.
        const auto l = firstStep.apply (firstLeft, left[i], unused);
        const auto r = firstStep.apply (firstRight, right[i], firstGain);
        left[i] = secondStep.apply (secondLeft, l, unused);
        right[i] = secondStep.apply (secondRight, r, secondGain);
    }

    first.detector.envelopeOf (leftChannel) = firstLeft;
    first.detector.envelopeOf (leftChannel + 1) = firstRight;
    second.detector.envelopeOf (leftChannel) = secondLeft;
    second.detector.envelopeOf (leftChannel + 1) = secondRight;
    first.gainFactor = (float) firstGain;
    second.gainFactor = (float) secondGain;
}

template <typename SampleType>
void MCompressor<SampleType>::processHardKneeChannel (MCompressor& first, MCompressor& second, SampleType* samples,
                                                      int channel, int numSamples) noexcept
{
    const auto firstStep = first.hardKneeStep(), secondStep = second.hardKneeStep();
    // As in the pair form, each stage's envelope is held in a local and written back after the
    // loop, and a later call overwrites the gain factors, as the plain order would.
    auto firstLevel = first.detector.envelopeOf (channel), secondLevel = second.detector.envelopeOf (channel);
    double firstGain = 1.0, secondGain = 1.0;

    for (int i = 0; i < numSamples; ++i)
        samples[i] = secondStep.apply (secondLevel, firstStep.apply (firstLevel, samples[i], firstGain), secondGain);

    first.detector.envelopeOf (channel) = firstLevel;
    second.detector.envelopeOf (channel) = secondLevel;
    first.gainFactor = (float) firstGain;
    second.gainFactor = (float) secondGain;
}

template <typename SampleType>
float MCompressor<SampleType>::getStaticGain (double envelope, int& rangeActive) const noexcept
{
    // The settings are not taken here, so changes published since the last take are not reflected.
    float gainDb = 0.0f;
    return std::min (1.0f, staticGain (envelope, juce::Decibels::gainToDecibels (envelope, floorDb),
                                       gainDb, rangeActive));
}

//==============================================================================
template <typename SampleType>
float MCompressor<SampleType>::staticGain (double envelope, double levelDb, float& gainDb,
                                           int& rangeActive) const noexcept
{
    const auto computed = computeCurveGain (envelope, levelDb);
    // A gain of 0 or below, such as the expander's pow(0, positive) at a silent envelope, is
    // invalid and reads as -100 dB.
    gainDb = computed.valid ? juce::Decibels::gainToDecibels (computed.gain, (float) floorDb) : (float) floorDb;
    return applyRange (computed, gainDb, rangeActive);
}

template <typename SampleType>
typename MCompressor<SampleType>::GainComputation
MCompressor<SampleType>::computeCurveGain (double envelope, double levelDb) const noexcept
{
    const auto expanding = opMode == OpMode::expander;
    const auto exponent = curveExponent();
    const auto knee = kneeBounds();
    const auto belowThreshold = thresholdGain > envelope;

    float gain;

    // The level must lie strictly inside the knee; at either end the curve and the knee line give
    // the same gain.
    if (ratio > 1.0 && kneeDb > 0.0 && knee.start < levelDb && levelDb < knee.end)
        gain = kneeGain (envelope, exponent);
    else if (belowThreshold == expanding) // the expander acts below the threshold, the compressor above it
        gain = (float) std::pow (envelope * thresholdInverse, (double) exponent);
    else
        gain = 1.0f;

    // The result is valid only when the gain is greater than 0; applyRange() handles the other
    // case.
    return { gain, gain > 0.0f };
}

// The knee is the straight line (in dB) between the curve's values at its two
// ends. Its upper end stays at or below 0 dBFS (and at or above the threshold),
// and the line always meets the curve there, so the curve has no step however
// high the threshold and the knee reach.
template <typename SampleType>
typename MCompressor<SampleType>::KneeBounds MCompressor<SampleType>::kneeBounds() const noexcept
{
    // Example: threshold -10 dB and knee 6 dB give -13 to -7 dB. Threshold -2 dB and knee 8 dB
    // give -6 to 0 dB, clipped at 0 dBFS. Threshold 3 dB and knee 4 dB give 1 to 3 dB, with the
    // end held at the threshold.
    const auto halfKnee = kneeDb / 2.0;
    return { thresholdDb - halfKnee, std::min (thresholdDb + halfKnee, std::max (thresholdDb, 0.0)) };
}

template <typename SampleType>
typename MCompressor<SampleType>::KneeShape MCompressor<SampleType>::kneeShape (float exponent) const noexcept
{
    // The exponent is scaled so that the knee line ends on the curve. For threshold -10 dB, knee 6
    // dB and ratio 4: bound -13 dB, exponent 0.5 × -0.75 = -0.375, so at -7 dB the knee gives 6 ×
    // -0.375 = -2.25 dB, the same as the curve's 3 × -0.75.
    const auto knee = kneeBounds();
    const auto width = knee.end - knee.start;

    // Compressor: from unity at the knee's start up to the curve at its end.
    if (opMode == OpMode::compressor)
        return { juce::Decibels::decibelsToGain ((float) knee.start, (float) floorDb),
                 (float) ((knee.end - thresholdDb) / width) * exponent };

    // Expander: from the curve at the knee's start up to unity at its end.
    return { juce::Decibels::decibelsToGain ((float) knee.end, (float) floorDb),
             (float) ((thresholdDb - knee.start) / width) * exponent };
}

template <typename SampleType>
float MCompressor<SampleType>::kneeGain (double envelope, float exponent) const noexcept
{
    const auto shape = kneeShape (exponent);

    // For the compressor, an envelope below the knee's start bound gets unity gain; above it, the
    // gain follows the knee's power law.
    if (opMode == OpMode::compressor)
    {
        if (shape.boundGain > envelope)
            return 1.0f;

        return (float) std::pow (envelope * (double) (1.0f / shape.boundGain), (double) shape.exponent);
    }

    // For the expander, an envelope at or above the knee's end bound gets unity gain; below it, a
    // positive exponent lowers the gain.
    if (shape.boundGain <= envelope)
        return 1.0f;

    return (float) std::pow (envelope / (double) shape.boundGain, (double) shape.exponent);
}

template <typename SampleType>
float MCompressor<SampleType>::applyRange (GainComputation computed, float gainDb, int& rangeActive) const noexcept
{
    const auto floorGain = rangeFloorGain();

    if (computed.valid)
    {
        // Example: with range 50 dB, a curve gain of -60 dB is below -50 dB, so the floor gain of
        // about 0.00316 is returned and rangeActive is 1.
        rangeActive = -rangeDb > (double) gainDb ? 1 : 0;
        return rangeActive == 1 ? floorGain : juce::Decibels::decibelsToGain (gainDb, (float) floorDb);
    }

    // An invalid gain takes the floor when the range is below 100 dB; at 100 dB or more the gain
    // is 0 and rangeActive is 0.
    rangeActive = rangeDb < 100.0 ? 1 : 0;
    return rangeActive == 1 ? floorGain : 0.0f;
}

template <typename SampleType>
float MCompressor<SampleType>::curveExponent() const noexcept
{
    // Ratio 1 gives exponent 0 in both modes, so pow() returns exactly 1.
    return opMode == OpMode::expander ? 1.0f - (float) ratioInverse : (float) ratioInverse - 1.0f;
}

// The range is a double setting: its gain is worked out in double and rounded once.
template <typename SampleType>
float MCompressor<SampleType>::rangeFloorGain() const noexcept
{
    return (float) juce::Decibels::decibelsToGain (-rangeDb, floorDb);
}

//==============================================================================
// Each turn of the rounded level shortens the release (on a rise) or the attack
// (on a fall) by a random amount that grows with the gain in use.
template <typename SampleType>
void MCompressor<SampleType>::varyTimes (double levelDb, float gainDb) noexcept
{
    // The rounded level is tracked on every sample, even when no random switch is on, so the
    // direction stays current for when one is turned on.
    const auto turn = trackLevelTurn (levelDb, std::round (levelDb));

    // Each new time scales the set time, not the current detector time, so repeated turns do not
    // compound: up to 10 % off the release on a rise, up to 1 % off the attack on a fall.
    if (turn > 0 && randomRelease && ! detector.isAutoRelease())
        detector.setReleaseTime (drawTimeScale (9.99f, gainDb) * releaseMs);
    else if (turn < 0 && randomAttack && ! detector.isAutoAttack())
        detector.setAttackTime (drawTimeScale (0.99f, gainDb) * attackMs);
}

// 1 when the rounded level turns upwards, -1 when it turns downwards, else 0.
template <typename SampleType>
int MCompressor<SampleType>::trackLevelTurn (double levelDb, double roundedLevelDb) noexcept
{
    const auto audible = levelDb > variationFloorDb;
    auto turn = 0;

    // Example: at rounded levels -20 then -19 with levelRising 0, the result is 1; a later -19
    // returns 0; a drop to -20 returns -1 and sets levelRising back to 0.
    if (audible && roundedLevelDb > lastRoundedLevel && levelRising == 0)
    {
        levelRising = 1;
        turn = 1;
    }
    else if (audible && roundedLevelDb < lastRoundedLevel && levelRising == 1)
    {
        levelRising = 0;
        turn = -1;
    }

    // The last level is stored even for inaudible samples, so a rise out of the floor compares
    // against the last quiet level.
    lastRoundedLevel = roundedLevelDb;
    return turn;
}

template <typename SampleType>
bool MCompressor<SampleType>::randomMayVaryTimes() const noexcept
{
    // This is true when either switch is on and the detector is not setting that time
    // automatically, which is exactly when varyTimes() may change a time.
    return (randomRelease && ! detector.isAutoRelease()) || (randomAttack && ! detector.isAutoAttack());
}

// A factor in (1 - m / 100, 1], m growing from 0.01 at 20 dB of gain reduction
// or more to slope + 0.01 at none.
template <typename SampleType>
double MCompressor<SampleType>::drawTimeScale (float slope, float gainDb) noexcept
{
    // Example: slope 9.99 and gain -10 dB give headroom 10 and maxPercent 9.99 × 0.5 + 0.01 =
    // 5.005; gains of -20 dB or below give the minimum of 0.01.
    const auto headroom = gainDb < -20.0f ? 0.0f : gainDb + 20.0f;
    const auto maxPercent = juce::jlimit (0.01f, slope + 0.01f, slope * (headroom / 20.0f) + 0.01f);
    // draw is between 0 and 9999, so a draw of 0 gives a factor of exactly 1.
    const auto draw = random.nextInt (10000);
    // With maxPercent 5.005 and draw 5000, the factor is 1 - 5.005 × 0.5 / 100 = 0.974975; the
    // product is rounded through float before 1 is added.
    return 1.0 + (double) (float) ((double) maxPercent * (-((double) draw / 10000.0) / 100.0));
}

// Only the double form is instantiated here, so other sample types have no definitions to link
// against.
template class MCompressor<double>;
