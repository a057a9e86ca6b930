/*
 * Turns the positions of the equaliser emulation's stepped controls into filter settings by
 * reading the measured step tables and bending them with fine, scale and drift offsets. The three
 * BandCurves objects pair each band's tables with its fixed resonance. bandSettings takes the sign
 * of the gain step to choose between the peak and notch tables, then derives the gain, the Q and
 * the companion bell from that same step. The shelf and tremor functions read their tables
 * directly, and no state is kept between calls.
 */
#include "voicing/FerrelCurves.h"

#include "voicing/VoicingModule.h"

#include <algorithm>
#include <cmath>

namespace FerrelCurves
{
namespace
{
    // How far the scale control moves every band, as a share of the span
    // between the deepest notch and the highest peak.
    constexpr float scaleDepth = 0.05f;
    // The curve that spreads the gain steps over a Q range: most steps keep
    // the broad bell, only the top steps narrow it.
    constexpr float qCurveExponent = 5.6f;
    // The companion adds up to this much extra width at the deepest notch.
    constexpr float companionDepth = 0.20000005f;

    // Each band's fixed resonance takes its frequency from one entry of the band's own frequency
    // table: step 0 (11.2 Hz) here, step 10 for mid and step 11 for high.
    const BandCurves low { FerrelGlobals::lowBandFreqPoints, FerrelGlobals::lowBandQPeakPoints,
                           FerrelGlobals::lowBandQNotchPoints, FerrelGlobals::lowBandPeakGainPoints,
                           FerrelGlobals::lowBandNotchGainPoints, 0.51f, FerrelGlobals::lowBandFreqPoints[0],
                           std::pow (10.0f, 0.0035f) };
    const BandCurves mid { FerrelGlobals::midBandFreqPoints, FerrelGlobals::midBandQPeakPoints,
                           FerrelGlobals::midBandQNotchPoints, FerrelGlobals::midBandPeakGainPoints,
                           FerrelGlobals::midBandNotchGainPoints, 0.525f, FerrelGlobals::midBandFreqPoints[10],
                           std::pow (10.0f, 0.0045f) };
    const BandCurves high { FerrelGlobals::highBandFreqPoints, FerrelGlobals::highBandQPeakPoints,
                            FerrelGlobals::highBandQNotchPoints, FerrelGlobals::highBandPeakGainPoints,
                            FerrelGlobals::highBandNotchGainPoints, 0.75f, FerrelGlobals::highBandFreqPoints[11],
                            std::pow (10.0f, 0.002f) };

    // Both branches come to scale * scaleDepth / 100, so the offset is linear in scale and is then
    // stretched over the band's span from deepest notch to highest peak. For the low band at scale
    // 50: 0.025 * (8.88714 + 8.95881) ≈ 0.446 dB.
    float scaleOffset (float scale, const BandCurves& band) noexcept
    {
        auto sc = 0.0f;

        if (scale > 0.0f)
            sc = scale * scaleDepth / 100.0f;
        else if (scale < 0.0f)
            sc = (scale + 100.0f) * scaleDepth / 100.0f - scaleDepth;

        return sc * (band.peakGain.back() - band.notchGain.back());
    }
} // namespace

float gainFromDb (float db) noexcept
{
    // Exactly -100 dB already returns 0, as does anything lower.
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

const BandCurves& lowBand() noexcept  { return low; }
const BandCurves& midBand() noexcept  { return mid; }
const BandCurves& highBand() noexcept { return high; }

BandSettings bandSettings (const BandCurves& band, const BandControls& c) noexcept
{
    BandSettings s {};
    // The fine offset is added to the table frequency with no clamp.
    s.frequency = band.freq[VoicingModule::tableIndex (c.freqStep, band.freq.size())] + c.freqFine;

    const auto sc = scaleOffset (c.scale, band);
    // Only the truncated step decides peak or notch, so a gain step of -0.5 truncates to 0 and
    // counts as a peak at step 0.
    const auto g = std::trunc (c.gainStep);
    s.notch = g < 0.0f;
    const auto a = std::abs (g);
    const auto& gains = s.notch ? band.notchGain : band.peakGain;
    const auto index = VoicingModule::tableIndex (a, gains.size());
    // w bends the step's position over the table with the steep exponent: step 3 of 12 gives
    // 0.25^5.6 ≈ 0.0004, step 11 about 0.61, and step 12 exactly 1.
    const auto w = std::pow (std::clamp (a / (float) (gains.size() - 1), 0.0f, 1.0f), qCurveExponent);

    if (s.notch)
    {
        const auto d = c.gainFine + gains[index];
        // The scale offset is subtracted for a notch and added for a peak, so a positive scale
        // deepens cuts and raises boosts alike.
        s.gain = gainFromDb (d - sc);
        // The companion gain rises with the depth of the cut. On the low band's notch table (0 to
        // -8.95881 dB) it runs from 1 at step 0 to 1.2 at step 12, and a negative gainFine can
        // push it past 1.2.
        s.companionGain = (d - gains.front()) * companionDepth / (gains.back() - gains.front()) + 1.0f;
    }
    else
    {
        s.gain = gainFromDb (c.gainFine + gains[index] + sc);
        s.companionGain = 1.0f;
    }

    const auto& qs = s.notch ? band.qNotch : band.qPeak;
    // qRange picks one (low, high) pair: range 1 reads entries 2 and 3, so a peak at step 12 on
    // any band gets 3.095 + qFine, and at step 0 gets 0.85 + qFine.
    const auto r = std::clamp (c.qRange, 0.0f, 2.0f);
    const auto lo = qs[VoicingModule::tableIndex (2.0f * r, qs.size())];
    const auto hi = qs[VoicingModule::tableIndex (2.0f * r + 1.0f, qs.size())];
    s.q = lo + (hi - lo) * w + c.qFine;
    // The companion runs at twice the main bell's Q, with the fine offset included.
    s.companionQ = 2.0f * s.q;
    return s;
}

LowShelfSettings lowShelfSettings (float mode, float step, float freqFine, float gainFine) noexcept
{
    const auto& freqs = mode != 0.0f ? FerrelGlobals::lowShelfHigherFreqPoints : FerrelGlobals::lowShelfLowerFreqPoints;
    const auto& gains = mode != 0.0f ? FerrelGlobals::lowShelfHigherGainPoints : FerrelGlobals::lowShelfLowerGainPoints;
    const auto index = VoicingModule::tableIndex (step, freqs.size());

    // Any nonzero mode selects the higher tables. gainFine counts double here, and the cutoff is
    // held to 1 to 40000 Hz after the fine offset is added.
    return { std::clamp (freqs[index] + freqFine, 1.0f, 40000.0f), gainFromDb (2.0f * gainFine + gains[index]) };
}

HighShelfSettings highShelfSettings (float mode, float step, float freqFine, float gainFine, float drift) noexcept
{
    // drift scales the cutoffs and the linear gains alike: a drift of 0.01 raises each of them by
    // 1%.
    const auto k = 1.0f + drift;
    const auto gf = 2.0f * gainFine;
    // The step index is taken once from the higher frequency table's size and then used for all
    // eight tables, which are all 12 long.
    const auto index = VoicingModule::tableIndex (step, FerrelGlobals::highShelfHigherFreqPoints.size());
    HighShelfSettings s {};

    if (mode != 0.0f)
    {
        s.shelfCutoff = std::clamp (FerrelGlobals::highShelfHigherFreqPoints[index] + freqFine, 1.0f, 40000.0f) * k;
        s.shelfGain = gainFromDb (FerrelGlobals::highShelfHigherGainPoints[index] + gf) * k;
        // In this mode the air cutoff gets no clamp, unlike the lower mode's.
        s.airCutoff = (FerrelGlobals::AirHigherFreqPoints[index] + freqFine) * k;
        s.airGain = k * gainFromDb (gf + FerrelGlobals::AirHigherGainPoints[index]);
    }
    else
    {
        // The lower tables' shelf stops at 4 kHz: that is how this curve is voiced.
        s.shelfCutoff = std::clamp (FerrelGlobals::highShelfLowerFreqPoints[index] + freqFine, 1.0f, 4000.0f) * k;
        s.shelfGain = gainFromDb (FerrelGlobals::highShelfLowerGainPoints[index] + gf) * k;
        // The lower air cutoff is held to 1 to 40000 Hz before drift.
        s.airCutoff = std::clamp (FerrelGlobals::AirLowerFreqPoints[index] + freqFine, 1.0f, 40000.0f) * k;
        s.airGain = k * gainFromDb (gf + FerrelGlobals::AirLowerGainPoints[index]);
    }

    return s;
}

TremorSettings tremorSettings (bool on, float frequency, float depth) noexcept
{
    // When off, the bell sits at 10.2 Hz with the floor gain 10^0.01 ≈ 1.023. When on, depth 0 to
    // 100 maps linearly to 10^0.01 to 10^0.25 ≈ 1.778, so depth 50 gives about 1.40. Depth is not
    // clamped.
    const auto floorGain = std::pow (10.0f, 0.01f);
    const auto topGain = std::pow (10.0f, 0.25f);

    if (! on)
        return { 10.2f, floorGain, 0.931236f };

    return { frequency, floorGain + (topGain - floorGain) * depth / 100.0f, 0.931236f };
}
} // namespace FerrelCurves
