#pragma once

#include "dsp/DCBlockerCorner.h"
#include "dsp/OnePoleLP.h"
#include "dsp/Stk.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <initializer_list>

/** Output gains of the two shapers: -4 dB after the clip cascade, +4 dB after
    the sine cascade. */
extern const float kGainCompensate;
extern const float kAltGainCompensate;

/** The saturation stage: each sample is blended with a waveshaped copy of
    itself, one smoothed volume (0 to 1) setting both the drive into the shaper
    and the blend. Two shapers: three cubic soft clippers in series (odd
    harmonics), or a cascade of offset sines (even harmonics) followed by a DC
    blocker per channel. The shaping runs in single precision.

    Until its first volume is set the stage passes the signal untouched.

    Threads: the volume, the shaper and the DC-blocker corner may be set from any
    thread. The audio thread takes a new volume or shaper, whole, at the first
    sample it renders on each channel after the change; the pole is atomic.
    prepare() runs while processing is suspended. */
class Losset
{
public:
    enum class StageType
    {
        clipCascade = 0,
        sineCascade = 1
    };

    /** rateSource: the owner's sample-rate holder, which the DC blockers read
        their rate from (without one they use the prepared rate). sharedCorner:
        the instance's DC-blocker corner, which setDCBlockerHpfFreq also writes. */
    explicit Losset (const stk::Stk* rateSource = nullptr, DCBlockerCorner* sharedCorner = nullptr);

    /** Sets the DC blockers' corner and a 50 ms volume ramp for this rate. The
        stage restarts from volume 0: a volume set earlier is kept and fades in
        over the ramp. The DC blockers' state is kept. */
    void prepare (double sampleRate, float dcBlockerFc);

    /** The stage as a fresh one holds it after prepare(): the DC blockers at
        their rest (what they settle to on silence) and the volume fading in
        from 0 again. Real-time safe. */
    void reset() noexcept;

    //==========================================================================
    // Any thread
    void setStageType (StageType type) noexcept;
    StageType getStageType() const noexcept;

    /** Above 1 gives 1; 0.0001 or less (or NaN) gives 0. Ramps over 50 ms once
        prepared, and switches the stage from passing to saturating. */
    void setVolume (float newVolume) noexcept;
    float getVolume() const noexcept { return volume.load(); }

    /** Moves both DC blockers' corner and stores it as the instance's corner. */
    void setDCBlockerHpfFreq (float fcHz) noexcept;
    float getDCBlockerPole (int channel) const noexcept;

    //==========================================================================
    // Audio thread
    /** Renders one sample of channel 0 or 1 in place; other channels are left as they are. */
    void render (double& sample, int channel) noexcept;

    /** Renders a run of one channel: the result of render() on each sample in
        turn (exactly, for the clip cascade; within a few units in the last
        place of the shaped part for the sine cascade, which uses vector sines). */
    void renderBlock (double* samples, int numSamples, int channel) noexcept;

    /** renderBlock() on channels 0 and 1 together; the faster way for a stereo block. */
    void renderBlock (double* left, double* right, int numSamples) noexcept;

    /** The stereo renderBlock() on a block's first two channels, or the
        one-channel renderBlock() on channel 0 of a one-channel block; further
        channels are left as they are. */
    void renderBlock (const juce::dsp::AudioBlock<double>& block) noexcept;

    /** renderBlock (block) of each stage in turn (at most four), with the
        results of those calls bit for bit. With two channels and two or more
        sine stages each stage runs one run behind the last sine stage before
        it, so the DC-blocker recursions of stages in series run side by side. */
    static void renderSeries (std::initializer_list<Losset*> stages, const juce::dsp::AudioBlock<double>& block) noexcept;

    /** Two chains of two stages side by side after a series, as the drive
        chains' parallel pair has them: each sample x becomes
        gain ((hot - cool) + x), hot being x through hot[0] then hot[1], cool x
        through cool[0] then cool[1]. */
    struct ParallelPair
    {
        Losset* hot[2];
        Losset* cool[2];
        double gain;
    };

    /** renderSeries (series, block), the first two channels times seriesGain,
        then the pair on them, with the results of those steps bit for bit; each
        stage runs a run behind the last sine stage before it, so the DC-blocker
        recursions of up to four sine stages run side by side. Renders nothing
        and returns false unless the block has two channels or more (further
        channels are left as they are) and neither chain of the pair starts with
        a sine stage. */
    static bool renderSeriesThenPair (std::initializer_list<Losset*> series, double seriesGain,
                                      const ParallelPair& pair, const juce::dsp::AudioBlock<double>& block) noexcept;

    /** The stereo renderBlock() of two stages, each on its own pair of runs,
        with the results of the two calls (bit for bit). Where both are sine
        stages their four DC-blocker recursions run side by side. */
    static void renderBlocks (Losset& first, double* const* firstChannels, Losset& second,
                              double* const* secondChannels, int numSamples) noexcept;

    /** renderBlock (firstBlock) and renderBlock (secondBlock) of two stages,
        together where both blocks have two channels. The blocks are of one length. */
    static void renderBlocks (Losset& first, const juce::dsp::AudioBlock<double>& firstBlock, Losset& second,
                              const juce::dsp::AudioBlock<double>& secondBlock) noexcept;

private:
    using RenderFunction = void (Losset::*) (double&, int) noexcept;
    using StageFunction = double (Losset::*) (double, int) noexcept;

    static constexpr int numChannels = 2;

    void selectFunctions() noexcept;
    void restartVolume() noexcept;
    void takeSettings (int channel) noexcept;

    void cleanRender (double& sample, int channel) noexcept;
    void satRender (double& sample, int channel) noexcept;
    double satClipCascade (double x, int channel) noexcept;
    double satStageCascade (double x, int channel) noexcept;

    // The run forms, over at most runLength samples of one or two channels.
    static constexpr int runLength = 64;
    void renderRuns (double* const* samples, const int* channels, int numChannelsToRender, int numSamples) noexcept;
    void clipRun (double* const* samples, const int* channels, int numChannelsToRender, int numSamples) noexcept;
    const float* volumesFor (int channel, float* scratch, int numSamples) noexcept;
    bool isSilentVolume (int channel) const noexcept;
    bool rendersSineCascade() const noexcept;

    // One run of the sine cascade in three steps: the shaping, the DC blockers
    // (the recursion) and the blend.
    struct SineRun
    {
        float volumeScratch[numChannels][runLength];
        const float* volumes[numChannels];
        float shaped[numChannels][runLength], lowPassed[numChannels][runLength];
    };

    void shapeSineRun (const double* const* samples, const int* channels, int numChannelsToRender, int numSamples,
                       SineRun& run) noexcept;
    void blockSineRun (const int* channels, int numChannelsToRender, int numSamples, SineRun& run) noexcept;
    void blendSineRun (double* const* samples, int numChannelsToRender, int numSamples, const SineRun& run) noexcept;

    // The series form over two channels, each stage one run behind the last
    // sine stage before it, optionally followed by a parallel pair.
    static constexpr int maxSeriesStages = 4;
    struct SkewedStep;
    struct PairedSeries
    {
        const ParallelPair* pair;
        double seriesGain;
    };

    static void takeSettingsOfAll (Losset* const* stages, int numStages) noexcept;
    static void renderSkewed (Losset* const* stages, int numStages, const PairedSeries& paired,
                              double* const* channels, int numSamples) noexcept;
    static void renderPairRun (const PairedSeries& paired, double* const* run, int numSamples, SkewedStep& step) noexcept;
    void startSkewedRun (double* const* run, int numSamples, SkewedStep& step) noexcept;

    std::atomic<float> volume { 0.5f };
    std::atomic<bool> saturating { false };
    std::atomic<int> stageType { (int) StageType::clipCascade };
    std::atomic<unsigned> settingsVersion { 0 };

    RenderFunction renderFunction = &Losset::cleanRender;
    StageFunction stageFunction = &Losset::satClipCascade;
    unsigned takenVersion[numChannels] {};

    OnePoleLP dcBlocker[numChannels];
    std::atomic<int> sampleRate { 44100 };
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> smoothedVolume[numChannels];

    // A run of the volume a channel's ramp rests at, kept while it rests there.
    float steadyVolumes[numChannels][runLength] {};
    float steadyVolume[numChannels] {};
    DCBlockerCorner* sharedCorner;

    JUCE_DECLARE_NON_COPYABLE (Losset)
};
