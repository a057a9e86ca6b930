#pragma once

#include "dsp/CompressorKernels.h"
#include "dsp/MBallisticsFilter.h"

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

/** A feed-forward compressor or downward expander, driven sample by sample from
    a separate key (side-chain) value: threshold, ratio, a soft knee, a range that
    bounds the gain reduction, and an optional small random shortening of the
    attack and release each time the level turns, so repeated hits never move
    the gain quite alike.

    Threads: every setter may be called from any thread. The values are handed
    over through atomics; the audio thread takes them, whole, at beginBlock() or
    at the first sample it processes after the change, and recomputes its
    derived values there. */
template <typename SampleType>
class MCompressor
{
public:
    enum class OpMode
    {
        compressor = 0, // acts above the threshold
        expander = 1    // acts below it
    };

    MCompressor();

    /** Prepares the detector for the rate and channels, takes every value set so
        far and clears the envelopes and the crest analysis. The level-direction
        memory of the random variation is kept. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the envelopes, the crest analysis and the level-direction memory. */
    void reset() noexcept;

    //==========================================================================
    // Any thread
    void setThreshold (double dB) noexcept;
    /** At least 1 (1 leaves the signal untouched). */
    void setRatio (double ratio) noexcept;
    void setAttack (double ms) noexcept;
    void setRelease (double ms) noexcept;
    void setOpMode (OpMode mode) noexcept;
    /** Knee width in dB; 0 for a hard knee. */
    void setKnee (double dB) noexcept;
    /** The largest gain reduction in dB. */
    void setRange (double dB) noexcept;
    /** Switch the random shortening of the attack (up to 1 %) or release (up to 10 %). */
    void setRandomAttack (bool shouldVary) noexcept;
    void setRandomRelease (bool shouldVary) noexcept;

    /** Seeds the generator of the random variation. Call while not processing. */
    void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    /** The level detector: its tau factor and automatic times are set there, and
        its crest analysis is run by the holder once per block. */
    MBallisticsFilter<SampleType>& getDetector() noexcept { return detector; }

    //==========================================================================
    // Audio thread
    /** Takes the settings changed since the last block. Call at the start of a
        block, before the detector's crest analysis, so every channel of the block
        runs with the same settings; processing also takes them by itself. */
    void beginBlock() noexcept;

    /** Runs the detector on the key and returns input times the gain. rangeActive
        is set to 1 when the range floor decided the gain, else 0. */
    SampleType processSampleWithSideChain (int channel, SampleType sideChain, SampleType input,
                                           int& rangeActive) noexcept;

    /** processSampleWithSideChain() over a run of one channel, the settings
        taken once at its start: the same results to single-precision rounding
        (the gain computer's logarithms and powers are vector ones, each gain
        within a few units in the last place; a ratio of 1 gives exactly 1).
        gains, when given, receives each sample's gain factor, as
        getGainFactor() would have read it. While the random variation may move
        the detector's times, the run is processed one sample at a time. */
    void processBlockWithSideChain (int channel, const SampleType* sideChain, SampleType* samples,
                                    int numSamples, float* gains = nullptr) noexcept;

    /** processBlockWithSideChain() on channel 0 and then channel 1, with the
        same results as those two calls (bit for bit), the two detectors'
        recursions run side by side. gains, when given, holds one array per
        channel. A block longer than the prepared size, or one while the random
        variation may move the times, is processed as the two calls. */
    void processStereoBlockWithSideChain (const SampleType* const* sideChains, SampleType* const* samples,
                                          int numSamples, float* const* gains = nullptr) noexcept;

    /** The plain hard-knee gain computer keyed by the sample itself (no knee,
        range, mode or random variation): the limiter's stage step. */
    SampleType processSampleHardKnee (int channel, SampleType input) noexcept;

    /** Every channel of the block through first's processSampleHardKnee(), then
        through second's, with the same results bit for bit (samples and each
        stage's gain factor): the two stages run sample by sample in one loop,
        two channels at a time, so their four recursions overlap. */
    static void processHardKneeSeries (MCompressor& first, MCompressor& second,
                                       const juce::dsp::AudioBlock<SampleType>& block) noexcept;

    /** The gain applied to the last processed sample (at most 1), for the gain-reduction meter. */
    float getGainFactor() const noexcept { return gainFactor; }

    /** The static curve: the gain for a steady envelope level, without the random
        variation, with the settings last taken. Audio thread, or while not processing. */
    float getStaticGain (double envelope, int& rangeActive) const noexcept;

private:
    struct SharedSettings
    {
        std::atomic<double> thresholdDb { 0.0 }, ratio { 1.0 }, attackMs { 1.0 }, releaseMs { 100.0 },
            kneeDb { 0.0 }, rangeDb { 50.0 };
        std::atomic<int> opMode { 0 };
        std::atomic<bool> randomAttack { false }, randomRelease { false };
        std::atomic<unsigned> version { 0 };
        // Counts the settings that run the parameter update (threshold, ratio, times, mode).
        std::atomic<unsigned> parameterUpdates { 0 };
    };

    struct GainComputation
    {
        float gain;
        bool valid;
    };

    struct KneeBounds
    {
        double start, end;
    };

    // processSampleHardKnee() with the settings and coefficients in registers.
    struct HardKneeStep
    {
        SampleType attack, release;
        double thresholdGain, thresholdInverse, exponent;

        SampleType apply (SampleType& level, SampleType input, double& gain) const noexcept
        {
            level = MBallisticsFilter<SampleType>::follow (level, input, attack, release);
            const auto envelope = (double) level;
            gain = thresholdGain > envelope ? 1.0 : std::pow (envelope * thresholdInverse, exponent);
            return input * (SampleType) gain;
        }
    };

    HardKneeStep hardKneeStep() const noexcept;
    static void processHardKneePair (MCompressor& first, MCompressor& second, SampleType* left, SampleType* right,
                                     int leftChannel, int numSamples) noexcept;
    static void processHardKneeChannel (MCompressor& first, MCompressor& second, SampleType* samples, int channel,
                                        int numSamples) noexcept;

    void publish() noexcept;
    void publishUpdate() noexcept;
    void takeSettings() noexcept;
    void loadSettings() noexcept;
    void updateParameters() noexcept;
    void deriveGains() noexcept;
    void restoreSetTimes() noexcept;

    float staticGain (double envelope, double levelDb, float& gainDb, int& rangeActive) const noexcept;
    GainComputation computeCurveGain (double envelope, double levelDb) const noexcept;
    KneeBounds kneeBounds() const noexcept;
    float kneeGain (double envelope, float exponent) const noexcept;

    struct KneeShape
    {
        float boundGain, exponent;
    };

    KneeShape kneeShape (float exponent) const noexcept;
    float curveExponent() const noexcept;
    float rangeFloorGain() const noexcept;
    CompressorKernels::GainCurve gainCurve() const noexcept;
    bool randomMayVaryTimes() const noexcept;
    int trackLevelTurn (double levelDb, double roundedLevelDb) noexcept;
    static constexpr int runLength = 64;
    void processRun (int channel, const SampleType* sideChain, SampleType* samples, int numSamples,
                     float* gains) noexcept;
    void processRunPair (const SampleType* const* sideChains, SampleType* const* samples, int start,
                         int numSamples, float* const* gains) noexcept;
    void finishRun (const SampleType* envelopes, double* levelsDb, double* roundedLevelsDb, float* runGains,
                    SampleType* samples, int firstPlain, int numSamples, float* gains) noexcept;
    static void applyGains (SampleType* samples, const float* runGains, int numSamples) noexcept;
    void trackLevelTurns (const double* levelsDb, const double* roundedLevelsDb, int numSamples) noexcept;
    float applyRange (GainComputation computed, float gainDb, int& rangeActive) const noexcept;
    void varyTimes (double levelDb, float gainDb) noexcept;
    double drawTimeScale (float slope, float gainDb) noexcept;

    int levelRising = 0;
    float gainFactor = 0.0f;
    MBallisticsFilter<SampleType> detector;

    double thresholdGain = 1.0, thresholdInverse = 1.0, ratioInverse = 1.0;
    double thresholdDb = 0.0, ratio = 1.0, attackMs = 1.0, releaseMs = 100.0;
    double kneeDb = 0.0, rangeDb = 50.0;
    OpMode opMode = OpMode::compressor;
    double lastRoundedLevel = -999.0;
    // The run form's curve, worked out with the derived gains.
    CompressorKernels::GainCurve runCurve {};
    // The stereo form's channel-1 levels, sized in prepare(): their turns are
    // tracked after all of channel 0's, in the order of two one-channel calls.
    std::vector<double> laterLevelsDb, laterRoundedLevelsDb;
    bool randomAttack = false, randomRelease = false;

    SharedSettings shared;
    unsigned takenVersion = 0, takenParameterUpdates = 0;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE (MCompressor)
};
