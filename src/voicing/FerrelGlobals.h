#pragma once

#include <array>

/** The equaliser emulation's curve data, measured from the hardware it is
    voiced after: the frequency (Hz), gain (dB) and quality of each step of its
    stepped controls. The step controls index these tables after truncation
    toward zero.

    The Q tables hold three (low, high) pairs, one per Q range 0, 1, 2; the
    gain tables of the bands hold steps 0 to 12, their frequency tables steps 0
    to 23; the shelf tables hold steps 0 to 11. Tables with equal values are
    still separate, so each curve can be revoiced on its own. */
namespace FerrelGlobals
{
using ShelfTable = std::array<float, 12>;
using BandFreqTable = std::array<float, 24>;
using QTable = std::array<float, 6>;
using GainTable = std::array<float, 13>;

extern const ShelfTable lowShelfLowerFreqPoints, lowShelfLowerGainPoints;
extern const ShelfTable lowShelfHigherFreqPoints, lowShelfHigherGainPoints;

extern const BandFreqTable lowBandFreqPoints, midBandFreqPoints, highBandFreqPoints;
extern const QTable lowBandQPeakPoints, lowBandQNotchPoints;
extern const QTable midBandQPeakPoints, midBandQNotchPoints;
extern const QTable highBandQPeakPoints, highBandQNotchPoints;
extern const GainTable lowBandPeakGainPoints, lowBandNotchGainPoints;
extern const GainTable midBandPeakGainPoints, midBandNotchGainPoints;
extern const GainTable highBandPeakGainPoints, highBandNotchGainPoints;

extern const ShelfTable highShelfLowerFreqPoints, highShelfLowerGainPoints;
extern const ShelfTable AirLowerFreqPoints, AirLowerGainPoints;
extern const ShelfTable highShelfHigherFreqPoints, highShelfHigherGainPoints;
extern const ShelfTable AirHigherFreqPoints, AirHigherGainPoints;
} // namespace FerrelGlobals
