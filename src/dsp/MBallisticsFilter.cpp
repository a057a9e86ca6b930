#include "dsp/MBallisticsFilter.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The averaging window of the crest analysis, in seconds.
    constexpr double crestWindowSeconds = 0.2;
}

template <typename SampleType>
MBallisticsFilter<SampleType>::MBallisticsFilter()
    : attackCoefficient (coefficientFor (attackMs)),
      releaseCoefficient (coefficientFor (releaseMs))
{
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    jassert (spec.sampleRate > 0.0);
    sampleRate = spec.sampleRate;
    alpha = std::exp (-1.0 / (crestWindowSeconds * sampleRate));
    oneMinusAlpha = 1.0 - alpha;

    tauFactorChanged.store (false);
    tauFactor = pendingTauFactor.load();
    updateTimeConstantScale();

    levels.assign ((size_t) spec.numChannels, SampleType (0));
    reset();
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::reset() noexcept
{
    std::fill (levels.begin(), levels.end(), SampleType (0));
    peakEnvelope = 0.0;
    meanSquare = 0.0;
    crestSquared = 0.0;
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::setTauFactor (float newTauFactor) noexcept
{
    if (std::isnan (newTauFactor))
        return;

    pendingTauFactor.store (juce::jlimit (10.0f, 1000.0f, newTauFactor));
    tauFactorChanged.store (true, std::memory_order_release);
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::applyPendingSettings() noexcept
{
    if (tauFactorChanged.load (std::memory_order_relaxed)
        && tauFactorChanged.exchange (false, std::memory_order_acquire))
    {
        tauFactor = pendingTauFactor.load();
        updateTimeConstantScale();
    }
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::updateTimeConstantScale() noexcept
{
    expFactor = (double) tauFactor * -juce::MathConstants<double>::twoPi / sampleRate;
    attackCoefficient = coefficientFor (attackMs);
    releaseCoefficient = coefficientFor (releaseMs);
}

template <typename SampleType>
double MBallisticsFilter<SampleType>::coefficientFor (double timeMs) const noexcept
{
    // Written so that a NaN time also gives the instant coefficient.
    if (! (timeMs >= 0.001))
        return 0.0;

    return std::exp (expFactor / timeMs);
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::setAttackTime (double ms) noexcept
{
    attackMs = ms;
    attackCoefficient = coefficientFor (ms);
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::setReleaseTime (double ms) noexcept
{
    releaseMs = ms;
    releaseCoefficient = coefficientFor (ms);
}

template <typename SampleType>
SampleType MBallisticsFilter<SampleType>::getLevel (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, getNumChannels()) ? levels[(size_t) channel] : SampleType (0);
}

template <typename SampleType>
SampleType MBallisticsFilter<SampleType>::processSample (int channel, SampleType keySample) noexcept
{
    if (! juce::isPositiveAndBelow (channel, getNumChannels()))
        return SampleType (0);

    auto& level = levels[(size_t) channel];
    level = follow (level, keySample, (SampleType) attackCoefficient, (SampleType) releaseCoefficient);
    return level;
}

// An empty analysis starts from the first sample's magnitude: a sound that
// starts at its peak gets long times, one that starts at zero short ones. The
// magnitude keeps a negative first sample from making the mean square negative.
template <typename SampleType>
void MBallisticsFilter<SampleType>::seedCrest (double firstSample) noexcept
{
    const auto seed = std::isfinite (firstSample) ? std::abs (firstSample) : 0.0;

    if (peakEnvelope == 0.0)
        peakEnvelope = seed;

    if (meanSquare == 0.0)
        meanSquare = seed;
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::processCrestFactor (const SampleType* keySamples, int numSamples) noexcept
{
    const auto attackIsAutomatic = autoAttack.load();
    const auto releaseIsAutomatic = autoRelease.load();

    if (! (attackIsAutomatic || releaseIsAutomatic) || numSamples <= 0)
        return;

    seedCrest ((double) keySamples[0]);

    double attackSum = 0.0, releaseSum = 0.0;
    bool anyCrest = false;

    // The analysis state stays in registers for the block: the two recursions
    // are the loop's only chains of dependent steps.
    auto peak = peakEnvelope, mean = meanSquare, crest = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        // A key sample that is not finite counts as silence, so it cannot
        // latch the analysis.
        const auto x = (double) keySamples[i];
        const auto square = std::isfinite (x) ? x * x : 0.0;
        peak = std::max (alpha * peak + oneMinusAlpha * square, square);
        mean = alpha * mean + oneMinusAlpha * square;
        crest = peak / mean;

        if (crest > 0.0)
        {
            const auto attack = 2.0 * maxAttack / crest;
            attackSum += attack;
            releaseSum += 2.0 * maxRelease / crest - attack;
            anyCrest = true;
        }
    }

    peakEnvelope = peak;
    meanSquare = mean;
    crestSquared = crest > 0.0 ? crest : 0.0;

    // A block that gives no crest factor at all (silence from the start) keeps
    // the previous times instead of dropping them to zero.
    if (! anyCrest)
        return;

    // The block's mean times in seconds, scaled into the detector's times in ms.
    // Samples without a crest factor count in the mean as zero times.
    const auto averageAttack = attackSum / numSamples;
    const auto averageRelease = releaseSum / numSamples;

    if (attackIsAutomatic)
        setAttackTime ((double) autoAttackFactor.load() * (averageAttack * 1000.0) * 2.0);

    if (releaseIsAutomatic)
        setReleaseTime ((double) autoReleaseFactor.load() * (averageRelease * 1000.0));
}

template class MBallisticsFilter<double>;
