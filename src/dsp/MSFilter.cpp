/*
 * Drives three MSIIR sections from one centre frequency and gain in dB. refreshSections() sets the
 * main bell, reads back where it has actually moved, and aims the companion bell and the golden
 * band at that. beginProcess() refreshes on request or when the clock shows a period has passed,
 * then lists the main bell, the companion only for cuts and the golden band only when enabled.
 * process() runs that list in series.
 */
#include "dsp/MSFilter.h"

#include <cmath>

namespace
{
// 10^(0.05 dB), exactly 0 at or below -100 dB.
template <typename T>
float decibelsToGainFloored (T db) noexcept
{
    // For example, -6 dB gives 10^-0.3, about 0.501.
    return db > T (-100) ? (float) std::pow (T (10), T (0.05) * db) : 0.0f;
}
} // namespace

MSFilter::MSFilter (MSIIR::FilterType type)
    : filterType (type),
      mainBell (std::make_unique<MSIIR> (type)),
      companionBell (std::make_unique<MSIIR> (type)),
      goldenBand (std::make_unique<MSIIR> (type))
{
}

void MSFilter::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;

    for (auto* section : { mainBell.get(), companionBell.get(), goldenBand.get() })
        section->prepare (spec, 0);

    refreshSections();
}

void MSFilter::reset() noexcept
{
    for (auto* section : { mainBell.get(), companionBell.get(), goldenBand.get() })
        section->reset();
}

void MSFilter::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

float MSFilter::baseQuality (MSIIR::FilterType type, float centreHz, float gain, double sampleRate) noexcept
{
    if (type == MSIIR::matchedZBell)
    {
        // Worked through the non-matched-Z formula below: +12 dB gives 0.387 + 0.28 = 0.667, and 0
        // dB gives 0.28.
        const auto A = gain > 0.0f ? gain / 2.0f : gain + 12.0f;
        const auto halfRate = (float) sampleRate / 2.0f;
        return (A / 12.0f + 1.0f)
             + (2.0f * (centreHz - 2500.0f) / (halfRate - 2500.0f) - 1.5f)
             + (1.6f - ((gain - 1.0f) * 0.29999995f * 0.25f + 0.6f));
    }

    if (gain > 0.0f)
        return 0.387f * gain / 12.0f + 0.28f;

    // The cut branch runs from 1.095 at -12 dB down to 0.28 at 0 dB, so it meets the boost branch
    // at 0 dB without a jump.
    return (gain + 12.0f) * -0.815000057f / 12.0f + 1.0950000286f;
}

void MSFilter::refreshSections() noexcept
{
    const auto F = frequency.load();
    const auto g = gainDb.load();

    // The companion and golden bands follow where the main bell is now, not
    // where it is heading, so they trail its ramp by one refresh.
    mainBell->setFilterFreq (F, -1.0f);
    // A right value of -1 makes storePair() copy the left value to both channels. Applying here
    // lets the read-back below see the new target.
    mainBell->applyPendingChanges();
    const auto mainFrequency = mainBell->getFilterFreq (0);
    companionBell->setFilterFreq (mainFrequency, -1.0f);
    goldenBand->setFilterFreq ((float) ((double) mainFrequency / goldenRatio), -1.0f);

    const auto c = baseQuality (filterType, F, g, spec.sampleRate);

    mainBell->setQGain (decibelsToGainFloored (g), -1.0f);
    // The gain in dB is divided by minus the golden ratio. A -2 dB main bell gives about +1.24 dB,
    // a linear gain near 1.153.
    goldenBand->setQGain (decibelsToGainFloored ((double) g / -goldenRatio), -1.0f);
    // A boost gives a neutral 1.0 for the companion. A cut ramps its gain from 1.0 just below 0 dB
    // to 1.2 at -12 dB.
    companionBell->setQGain (g >= 0.0f ? 1.0f : 2.2f - ((g + 12.0f) * 0.20000005f / 12.0f + 1.0f), -1.0f);

    mainBell->setQValue (c, -1.0f);
    mainBell->applyPendingChanges();
    const auto mainQuality = mainBell->getQValue (0);
    companionBell->setQValue (2.0f * mainQuality, -1.0f);
    goldenBand->setQValue (mainQuality, -1.0f);
}

// The main bell lands first; the other two then follow it where it landed.
void MSFilter::jumpToTargets() noexcept
{
    // Cleared first, so a request made before the jump does not trigger a second refresh on the
    // next block.
    updateRequested.store (false);
    refreshSections();
    mainBell->jumpToTargets();
    // The second refresh aims the other two at the main bell's landed frequency and quality.
    refreshSections();

    for (auto* section : { companionBell.get(), goldenBand.get() })
        section->jumpToTargets();
}

void MSFilter::refreshIfDue() noexcept
{
    // A request and a timed refresh can both run in the same call.
    if (updateRequested.exchange (false))
        refreshSections();

    // Unsigned subtraction stays correct across a wrap of the millisecond counter. Because
    // lastUpdateMs starts at 0, the first call normally refreshes at once.
    const auto elapsed = (juce::uint32) (clock() - lastUpdateMs);

    if ((float) elapsed >= updatePeriodMs)
    {
        refreshSections();
        lastUpdateMs = clock();
    }
}

void MSFilter::process (juce::AudioBuffer<double>& buffer) noexcept
{
    process (juce::dsp::AudioBlock<double> (buffer));
}

void MSFilter::process (const juce::dsp::AudioBlock<double>& block) noexcept
{
    MSIIR* sections[maxSections];
    const auto count = beginProcess (sections);
    MSIIR::processSeries (sections, count, block);
}

size_t MSFilter::beginProcess (MSIIR** sections) noexcept
{
    refreshIfDue();

    // A flat filter returns an empty list after the refresh, so the sections keep following their
    // inputs without touching audio.
    if (flat.load())
        return 0;

    size_t count = 0;
    sections[count++] = mainBell.get();

    // The companion bell joins only for gains below 0 dB.
    if (gainDb.load() < 0.0f)
        sections[count++] = companionBell.get();

    if (useGoldenBand.load())
        sections[count++] = goldenBand.get();

    return count;
}
