#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>
#include <vector>

/** The level detector of a compressor.

    Per channel, a one-pole attack/release envelope of the rectified key signal:
    the coefficient for a time t (ms) is exp (tauFactor * -2 pi / fs / t), so the
    tau factor scales every time constant (1000 / 2 pi makes t the plain time
    constant). Optionally, once per block, the key's crest factor sets the attack
    and the release automatically: a peaky key gets short times, a dense one long
    times.

    Threads: the tau factor, the automatic switches and their factors may be set
    from any thread; a new tau factor takes effect at the next
    applyPendingSettings(), which the owning compressor calls on the audio thread.
    Everything else is for the audio thread, or for preparation while processing
    is suspended. */
template <typename SampleType>
class MBallisticsFilter
{
public:
    MBallisticsFilter();

    /** Sizes the per-channel envelopes, picks up a pending tau factor, recomputes
        the coefficients for the new rate and clears the state. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the envelopes and the crest analysis; the times are kept. */
    void reset() noexcept;

    //==========================================================================
    // Any thread
    /** Clamped to [10, 1000]; a NaN is ignored. */
    void setTauFactor (float newTauFactor) noexcept;
    float getTauFactor() const noexcept { return pendingTauFactor.load(); }

    void setAutoAttack (bool shouldBeAutomatic) noexcept  { autoAttack.store (shouldBeAutomatic); }
    void setAutoRelease (bool shouldBeAutomatic) noexcept { autoRelease.store (shouldBeAutomatic); }
    bool isAutoAttack() const noexcept  { return autoAttack.load(); }
    bool isAutoRelease() const noexcept { return autoRelease.load(); }

    /** Scales of the automatic times (0.9 each by default). */
    void setAutoAttackFactor (float factor) noexcept  { autoAttackFactor.store (factor); }
    void setAutoReleaseFactor (float factor) noexcept { autoReleaseFactor.store (factor); }

    //==========================================================================
    // Audio thread
    /** Applies a tau factor set since the last call. */
    void applyPendingSettings() noexcept;

    /** Times in ms; below 0.001 ms (or NaN) the envelope follows the key at once. */
    void setAttackTime (double ms) noexcept;
    void setReleaseTime (double ms) noexcept;

    /** One envelope step for the key sample; returns the channel's new level.
        A non-finite key sample leaves the envelope where it was, so one bad
        sample cannot latch the detector. */
    SampleType processSample (int channel, SampleType keySample) noexcept;

    /** processSample() over a run of one channel (a valid one): levels[i] gets
        the level after keySamples[i]. Inline, so the recursion is not a call. */
    void processRun (int channel, const SampleType* keySamples, SampleType* levelsOut, int numSamples) noexcept
    {
        auto level = levels[(size_t) channel];
        const auto attack = (SampleType) attackCoefficient, release = (SampleType) releaseCoefficient;

        for (int i = 0; i < numSamples; ++i)
            levelsOut[i] = level = follow (level, keySamples[i], attack, release);

        levels[(size_t) channel] = level;
    }

    /** processRun() on channels 0 and 1 (both valid) at once: the recursion of
        one runs while the other waits on its latency. */
    void processRunPair (const SampleType* firstKeys, const SampleType* secondKeys, SampleType* firstLevels,
                         SampleType* secondLevels, int numSamples) noexcept
    {
        auto first = levels[0], second = levels[1];
        const auto attack = (SampleType) attackCoefficient, release = (SampleType) releaseCoefficient;

        for (int i = 0; i < numSamples; ++i)
        {
            firstLevels[i] = first = follow (first, firstKeys[i], attack, release);
            secondLevels[i] = second = follow (second, secondKeys[i], attack, release);
        }

        levels[0] = first;
        levels[1] = second;
    }

    /** The envelope of a valid channel, for a holder that runs the recursion
        in a loop of its own with follow(). */
    SampleType& envelopeOf (int channel) noexcept { return levels[(size_t) channel]; }

    /** One envelope step, as processSample() takes it. A non-finite key leaves
        the level where it was. */
    static SampleType follow (SampleType level, SampleType key, SampleType attack, SampleType release) noexcept
    {
        if (! std::isfinite (key))
            return level;

        const auto x = std::abs (key);
        return x + (x > level ? attack : release) * (level - x);
    }

    /** The once-per-block automatic attack and release from the key's crest
        factor. Does nothing unless an automatic time is switched on. A block
        that gives no crest factor at all (silence from the start, or only
        non-finite samples, which count as silence) keeps the previous times. */
    void processCrestFactor (const SampleType* keySamples, int numSamples) noexcept;

    //==========================================================================
    double getAttackTime() const noexcept        { return attackMs; }
    double getReleaseTime() const noexcept       { return releaseMs; }
    double getAttackCoefficient() const noexcept  { return attackCoefficient; }
    double getReleaseCoefficient() const noexcept { return releaseCoefficient; }
    double getCrestSquared() const noexcept      { return crestSquared; }
    int getNumChannels() const noexcept          { return (int) levels.size(); }
    SampleType getLevel (int channel) const noexcept;

private:
    double coefficientFor (double timeMs) const noexcept;
    void updateTimeConstantScale() noexcept;
    void seedCrest (double firstSample) noexcept;

    std::atomic<bool> autoAttack { false }, autoRelease { false };

    // Crest-factor analysis of the squared key over a 0.2 s window.
    double peakEnvelope = 0.0, meanSquare = 0.0;
    double alpha = 0.0, oneMinusAlpha = 1.0;
    static constexpr double maxAttack = 0.08, maxRelease = 1.0; // seconds
    double crestSquared = 0.0;

    std::atomic<float> autoAttackFactor { 0.9f }, autoReleaseFactor { 0.9f };

    std::atomic<float> pendingTauFactor { 100.0f };
    std::atomic<bool> tauFactorChanged { false };
    float tauFactor = 100.0f;

    std::vector<SampleType> levels;
    double sampleRate = 44100.0;
    double expFactor = -0.142; // tauFactor * -2 pi / fs once prepared
    double attackMs = 1.0, releaseMs = 100.0;
    double attackCoefficient, releaseCoefficient;

    JUCE_DECLARE_NON_COPYABLE (MBallisticsFilter)
};
