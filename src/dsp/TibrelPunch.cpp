/*
 * Builds four bells, two peak and two matched-Z sections, from a fixed table that gives each band
 * a frequency, a gain per level and a golden-band flag. setPunchLevel() always stores the level,
 * but only levels 1 and 2 push each band's frequency and gain. process() gathers every band's
 * sections into one array and hands that array to MSIIR::processSeries.
 */
#include "dsp/TibrelPunch.h"

namespace
{
struct PunchBand
{
    float frequency;
    float gainDb[2];   // at punch levels 1 and 2
    bool goldenBand;
};

constexpr std::array<PunchBand, TibrelPunch::numBands> punchBands { {
    { 38.89f,   { 2.0f, 6.5f },  true },
    { 240.0f,   { 2.5f, 6.5f },  true },
    { 2169.5f,  { 3.8f, 5.91f }, true },
    { 14950.0f, { 0.5f, 1.3f },  false },
} };
} // namespace

TibrelPunch::TibrelPunch()
    : bands { MSFilter (MSIIR::peak), MSFilter (MSIIR::peak),
              MSFilter (MSIIR::matchedZBell), MSFilter (MSIIR::matchedZBell) }
{
}

void TibrelPunch::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (size_t i = 0; i < numBands; ++i)
    {
        bands[i].prepare (spec);
        bands[i].setUseGoldenBand (punchBands[i].goldenBand);
        bands[i].setFlat (false);
    }
}

void TibrelPunch::reset() noexcept
{
    for (auto& band : bands)
        band.reset();
}

void TibrelPunch::setPunchLevel (int newLevel) noexcept
{
    level.store (newLevel);

    if (newLevel != 1 && newLevel != 2)
        return;

    for (size_t i = 0; i < numBands; ++i)
    {
        bands[i].setFrequency (punchBands[i].frequency);
        // Level 1 reads gainDb[0] and level 2 reads gainDb[1], so at level 2 the 2169.5 Hz band
        // gets 5.91 dB.
        bands[i].setGainDb (punchBands[i].gainDb[(size_t) (newLevel - 1)]);
        bands[i].updateAE();
    }
}

void TibrelPunch::jumpToTargets() noexcept
{
    for (auto& band : bands)
        band.jumpToTargets();
}

void TibrelPunch::process (juce::AudioBuffer<double>& buffer) noexcept
{
    // Every band's sections in one series: their recursions overlap.
    static_assert (numBands * MSFilter::maxSections <= MSIIR::maxSeriesLength, "the bands fit in one series");
    MSIIR* sections[numBands * MSFilter::maxSections];
    size_t count = 0;

    // Each band writes its sections after those already gathered and returns how many it added.
    for (auto& band : bands)
        count += band.beginProcess (sections + count);

    MSIIR::processSeries (sections, count, juce::dsp::AudioBlock<double> (buffer));
}
