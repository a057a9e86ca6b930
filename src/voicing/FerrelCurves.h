#pragma once

#include "voicing/FerrelGlobals.h"

/** How the equaliser emulation turns the positions of its stepped controls into
    filter settings. Pure functions of the control values, so that the module
    and its tests share nothing but the curve data. */
namespace FerrelCurves
{
/** 10^(dB/20) in single precision; exactly 0 at or below -100 dB. */
float gainFromDb (float db) noexcept;

/** One of the three peak-or-notch bands: its curve data and the fixed
    resonance that sits under it whatever the controls say. */
struct BandCurves
{
    const FerrelGlobals::BandFreqTable& freq;
    const FerrelGlobals::QTable& qPeak;
    const FerrelGlobals::QTable& qNotch;
    const FerrelGlobals::GainTable& peakGain;
    const FerrelGlobals::GainTable& notchGain;
    float fixedQ, fixedFrequency, fixedGain;
};

const BandCurves& lowBand() noexcept;
const BandCurves& midBand() noexcept;
const BandCurves& highBand() noexcept;

struct BandControls
{
    float qRange, qFine, freqStep, freqFine, gainStep, gainFine;
    /** The shared scale control, -100 to 100. */
    float scale;
};

/** The band's main bell and, for a cut, its companion bell. A boost leaves
    the companion's gain where it was (the companion only runs for cuts). */
struct BandSettings
{
    float frequency, q, gain;
    bool notch;
    float companionQ, companionGain;
};

BandSettings bandSettings (const BandCurves& band, const BandControls& controls) noexcept;

/** The low shelf: a low-passed copy added to (or taken from) the signal. */
struct LowShelfSettings
{
    float cutoff, gain;
};

LowShelfSettings lowShelfSettings (float mode, float step, float freqFine, float gainFine) noexcept;

/** The high shelf and its air band: two high-passed copies added in turn.
    drift is the relative analog drift of the section (0 for none). */
struct HighShelfSettings
{
    float shelfCutoff, shelfGain, airCutoff, airGain;
};

HighShelfSettings highShelfSettings (float mode, float step, float freqFine, float gainFine, float drift) noexcept;

/** The tremor bell: frequency, linear gain and quality. */
struct TremorSettings
{
    float frequency, gain, q;
};

TremorSettings tremorSettings (bool on, float frequency, float depth) noexcept;
} // namespace FerrelCurves
