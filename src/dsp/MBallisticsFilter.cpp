#include "dsp/MBallisticsFilter.h"

#include <algorithm>
#include <cmath>

namespace
{
    // A power at or below this (-300 dBFS) counts as silence: it carries no
    // crest factor, and the analysis restarts from the next sound.
    constexpr double silentPower = 1.0e-30;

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

    if (! std::isfinite (keySample))
        return level;

    const auto x = std::abs (keySample);
    const auto coefficient = (SampleType) (x > level ? attackCoefficient : releaseCoefficient);
    level = x + coefficient * (level - x);
    return level;
}

template <typename SampleType>
bool MBallisticsFilter<SampleType>::analyseCrest (double x) noexcept
{
    if (! std::isfinite (x))
        return false;

    const auto square = x * x;

    // After silence both envelopes restart from the first sound, so its crest
    // factor starts at 1 instead of growing from an empty window.
    if (meanSquare <= silentPower)
        peakEnvelope = meanSquare = square;

    peakEnvelope = std::max (alpha * peakEnvelope + oneMinusAlpha * square, square);
    meanSquare = alpha * meanSquare + oneMinusAlpha * square;

    if (meanSquare <= silentPower)
    {
        crestSquared = 0.0;
        return false;
    }

    crestSquared = peakEnvelope / meanSquare;

    // Only samples that carry sound set the times: silence keeps the previous ones.
    return square > silentPower;
}

template <typename SampleType>
void MBallisticsFilter<SampleType>::processCrestFactor (const SampleType* keySamples, int numSamples) noexcept
{
    const auto attackIsAutomatic = autoAttack.load();
    const auto releaseIsAutomatic = autoRelease.load();

    if (! (attackIsAutomatic || releaseIsAutomatic))
        return;

    double attackSum = 0.0, releaseSum = 0.0;
    int analysedSamples = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        if (! analyseCrest ((double) keySamples[i]))
            continue;

        const auto attack = 2.0 * maxAttack / crestSquared;
        attackSum += attack;
        releaseSum += 2.0 * maxRelease / crestSquared - attack;
        ++analysedSamples;
    }

    if (analysedSamples == 0)
        return;

    // The block's mean times in seconds, scaled into the detector's times in ms.
    const auto averageAttack = attackSum / analysedSamples;
    const auto averageRelease = releaseSum / analysedSamples;

    if (attackIsAutomatic)
        setAttackTime ((double) autoAttackFactor.load() * (averageAttack * 1000.0) * 2.0);

    if (releaseIsAutomatic)
        setReleaseTime ((double) autoReleaseFactor.load() * (averageRelease * 1000.0));
}

template class MBallisticsFilter<double>;
