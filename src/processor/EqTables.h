#pragma once

// Curve tables of the four-band equaliser and of the transformer emulation,
// and pure lookups over them. Constant data, built at load time and read by
// every instance from any thread without locking.
//
// The band curve tables are scanned by exact float equality of their key
// columns with the values the parameter dispatch computes, so every key is
// stored as the exact float product of a full-scale step and a multiplier
// (9 * 0.25f == 2.25f); there is one row per key combination.

// 7 nominal frequencies x 3 multipliers x 10 non-zero gain steps.
constexpr int EqBandCurveRows = 210;
constexpr int EqPeakCurveColumns = 4;
constexpr int EqHBandCurveColumns = 6;
constexpr int EqShelfCurveColumns = 7;

constexpr int HBandRevGainRows = 116;
constexpr int HBandRevGainColumns = 5;

// Rows: "EQ Mult." position (multiplier 0.25, 0.5, 1.0); columns: |gain step| - 1.
constexpr int EqPeakNotchRows = 3;
constexpr int EqPeakNotchColumns = 5;

constexpr int HpTrRows = 9;
constexpr int HpTrColumns = 11;

// Column indices of each table's rows.
namespace PeakCurveCol
{
    constexpr int nominal = 0, multiplier = 1, gainDb = 2, centre = 3;
}

namespace HBandCurveCol
{
    constexpr int nominal = 0, multiplier = 1, gainDb = 2, gain = 3, q = 4, centre = 5;
}

// Shelf rows key on the full-scale step and the multiplier in percent.
namespace ShelfCurveCol
{
    constexpr int stepDb = 0, nominal = 1, percent = 2, corner = 3, q = 4, gain = 5, depth = 6;
}

namespace RevGainCol
{
    constexpr int stepDb = 0, nominal = 1, percent = 2, dryDb = 3, unused = 4;
}

namespace HpTrCol
{
    constexpr int type = 0, amount = 1;
    constexpr int hpFreq = 2, hpQ = 3, hpDepth = 4, hpPeriodMs = 5;
    constexpr int trFreq = 6, trQ = 7, trGain = 8, trDepth = 9, trPeriodMs = 10;
}

// Peak mode of the low, low-mid and mid-high bands: centre frequency.
extern const float LBandPointsArray[EqBandCurveRows][EqPeakCurveColumns];
extern const float LMBandPointsArray[EqBandCurveRows][EqPeakCurveColumns];
extern const float MHBandPointsArray[EqBandCurveRows][EqPeakCurveColumns];
// Peak mode of the high band: gain, Q and centre frequency.
extern const float HBandPointsArray[EqBandCurveRows][EqHBandCurveColumns];
// Shelf modes of the low and high bands: corner, Q, gain and jitter depth.
extern const float LShelfPointsArray[EqBandCurveRows][EqShelfCurveColumns];
extern const float HShelfPointsArray[EqBandCurveRows][EqShelfCurveColumns];

// Dry-path level of the high band in shelf mode; a missing key means 0 dB.
extern const float HBandRevGainPoints[HBandRevGainRows][HBandRevGainColumns];

extern const float PeakRandPoints[EqPeakNotchRows][EqPeakNotchColumns];
extern const float PeakGainPoints[EqPeakNotchRows][EqPeakNotchColumns];
extern const float PeakQPoints[EqPeakNotchRows][EqPeakNotchColumns];
extern const float NotchRandPoints[EqPeakNotchRows][EqPeakNotchColumns];
extern const float NotchGainPoints[EqPeakNotchRows][EqPeakNotchColumns];
extern const float NotchQPoints[EqPeakNotchRows][EqPeakNotchColumns];

extern const float HpTrPoints[HpTrRows][HpTrColumns];

// Full-scale step in dB of a gain position -5..5: 0, 2, 4, 6, 9, 12 with the
// position's sign (position 0 gives -0.0, which compares equal to 0).
double eqFullScaleStepDb(int gainPosition) noexcept;

// Multiplier of a position 0, 1, 2: 0.25f, 0.5f, 1.0f. Serves "EQ Mult." and
// the transformer emulation's amount alike. A negative position gives NaN,
// which matches no row of any table.
float eqMultiplierForPosition(int position) noexcept;

// The lookups return the last row whose keys equal the given values exactly
// (the tables hold one row per key), or nullptr when no row matches.

// Peak tables (low, low-mid, mid-high): keys nominal, multiplier, gain dB.
const float* findPeakCurveRow(const float (&table)[EqBandCurveRows][EqPeakCurveColumns],
                              float nominal, float multiplier, float gainDb) noexcept;
// High band peak table: the same keys.
const float* findPeakCurveRow(const float (&table)[EqBandCurveRows][EqHBandCurveColumns],
                              float nominal, float multiplier, float gainDb) noexcept;
// Shelf tables: a row matches when its nominal equals, its percent / 100
// equals the multiplier and its full-scale step * multiplier equals gainDb.
const float* findShelfCurveRow(const float (&table)[EqBandCurveRows][EqShelfCurveColumns],
                               float nominal, float multiplier, float gainDb) noexcept;

// Dry-path gain in dB of the high shelf (keys as for the shelf tables); 0 when
// the table has no row for them.
float highShelfDryGainDb(float nominal, float multiplier, float gainDb) noexcept;

// Transformer emulation row for a type (0, 1, 2) and amount (1.0, 0.5, 0.25).
const float* findHpTrRow(float type, float amount) noexcept;
