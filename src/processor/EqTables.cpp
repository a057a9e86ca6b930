/*
 * Holds the EQ curve tables and the lookups that pick a row from them by exact key.
 * eqFullScaleStepDb and eqMultiplierForPosition turn control positions into a dB step and a
 * multiplier. The find functions then scan a table for the last row whose key columns equal those
 * values, and return a pointer into the table or nullptr. Keys are compared with float ==, so
 * callers must pass values computed the same way as the stored keys, or no row is found.
 */
#include "processor/EqTables.h"

#include <cmath>
#include <cstddef>

#include "processor/EqCurveData.inc"

// Rows by step and multiplier; a step/multiplier/nominal combination that is
// not listed leaves the dry path at 0 dB (boosts up to +6 dB, boosts below
// 100 %, and +9 dB from 12500 Hz up).
const float HBandRevGainPoints[HBandRevGainRows][HBandRevGainColumns] = {
    // full-scale dB, nominal Hz, multiplier %, dry-path gain dB, unused
    // +12 dB at 100 %
    { 12.0f, 2500.0f, 100.0f, -5.65f, 0.0f },
    { 12.0f, 5000.0f, 100.0f, -4.76f, 0.0f },
    { 12.0f, 7000.0f, 100.0f, -1.99f, 0.0f },
    { 12.0f, 10000.0f, 100.0f, -0.64f, 0.0f },
    { 12.0f, 12500.0f, 100.0f, -0.36f, 0.0f },
    { 12.0f, 15000.0f, 100.0f, -0.34f, 0.0f },
    { 12.0f, 20000.0f, 100.0f, -0.2f, 0.0f },
    // +9 dB at 100 % (none from 12500 Hz up)
    { 9.0f, 2500.0f, 100.0f, -2.49f, 0.0f },
    { 9.0f, 5000.0f, 100.0f, -2.69f, 0.0f },
    { 9.0f, 7000.0f, 100.0f, -1.53f, 0.0f },
    { 9.0f, 10000.0f, 100.0f, -0.5f, 0.0f },
    // -2 dB at 100 %
    { -2.0f, 2500.0f, 100.0f, -0.37f, 0.0f },
    { -2.0f, 5000.0f, 100.0f, -0.37f, 0.0f },
    { -2.0f, 7000.0f, 100.0f, -0.37f, 0.0f },
    { -2.0f, 10000.0f, 100.0f, -0.37f, 0.0f },
    { -2.0f, 12500.0f, 100.0f, -0.37f, 0.0f },
    { -2.0f, 15000.0f, 100.0f, -0.37f, 0.0f },
    { -2.0f, 20000.0f, 100.0f, -0.37f, 0.0f },
    // -2 dB at 50 %
    { -2.0f, 2500.0f, 50.0f, -0.37f, 0.0f },
    { -2.0f, 5000.0f, 50.0f, -0.37f, 0.0f },
    { -2.0f, 7000.0f, 50.0f, -0.37f, 0.0f },
    { -2.0f, 10000.0f, 50.0f, -0.37f, 0.0f },
    { -2.0f, 12500.0f, 50.0f, -0.37f, 0.0f },
    { -2.0f, 15000.0f, 50.0f, -0.37f, 0.0f },
    { -2.0f, 20000.0f, 50.0f, -0.37f, 0.0f },
    // -2 dB at 25 %
    { -2.0f, 2500.0f, 25.0f, -0.37f, 0.0f },
    { -2.0f, 5000.0f, 25.0f, -0.37f, 0.0f },
    { -2.0f, 7000.0f, 25.0f, -0.37f, 0.0f },
    { -2.0f, 10000.0f, 25.0f, -0.37f, 0.0f },
    { -2.0f, 12500.0f, 25.0f, -0.37f, 0.0f },
    { -2.0f, 15000.0f, 25.0f, -0.37f, 0.0f },
    { -2.0f, 20000.0f, 25.0f, -0.37f, 0.0f },
    // -4 dB at 100 %
    { -4.0f, 2500.0f, 100.0f, -0.37f, 0.0f },
    { -4.0f, 5000.0f, 100.0f, -0.37f, 0.0f },
    { -4.0f, 7000.0f, 100.0f, -0.37f, 0.0f },
    { -4.0f, 10000.0f, 100.0f, -0.37f, 0.0f },
    { -4.0f, 12500.0f, 100.0f, -0.37f, 0.0f },
    { -4.0f, 15000.0f, 100.0f, -0.37f, 0.0f },
    { -4.0f, 20000.0f, 100.0f, -0.37f, 0.0f },
    // -4 dB at 50 %
    { -4.0f, 2500.0f, 50.0f, -0.37f, 0.0f },
    { -4.0f, 5000.0f, 50.0f, -0.37f, 0.0f },
    { -4.0f, 7000.0f, 50.0f, -0.37f, 0.0f },
    { -4.0f, 10000.0f, 50.0f, -0.37f, 0.0f },
    { -4.0f, 12500.0f, 50.0f, -0.37f, 0.0f },
    { -4.0f, 15000.0f, 50.0f, -0.37f, 0.0f },
    { -4.0f, 20000.0f, 50.0f, -0.37f, 0.0f },
    // -4 dB at 25 %
    { -4.0f, 2500.0f, 25.0f, -0.37f, 0.0f },
    { -4.0f, 5000.0f, 25.0f, -0.37f, 0.0f },
    { -4.0f, 7000.0f, 25.0f, -0.37f, 0.0f },
    { -4.0f, 10000.0f, 25.0f, -0.37f, 0.0f },
    { -4.0f, 12500.0f, 25.0f, -0.37f, 0.0f },
    { -4.0f, 15000.0f, 25.0f, -0.37f, 0.0f },
    { -4.0f, 20000.0f, 25.0f, -0.37f, 0.0f },
    // -6 dB at 100 %
    { -6.0f, 2500.0f, 100.0f, -0.37f, 0.0f },
    { -6.0f, 5000.0f, 100.0f, -0.37f, 0.0f },
    { -6.0f, 7000.0f, 100.0f, -0.37f, 0.0f },
    { -6.0f, 10000.0f, 100.0f, -0.37f, 0.0f },
    { -6.0f, 12500.0f, 100.0f, -0.37f, 0.0f },
    { -6.0f, 15000.0f, 100.0f, -0.37f, 0.0f },
    { -6.0f, 20000.0f, 100.0f, -0.37f, 0.0f },
    // -6 dB at 50 %
    { -6.0f, 2500.0f, 50.0f, -0.42f, 0.0f },
    { -6.0f, 5000.0f, 50.0f, -0.42f, 0.0f },
    { -6.0f, 7000.0f, 50.0f, -0.42f, 0.0f },
    { -6.0f, 10000.0f, 50.0f, -0.41f, 0.0f },
    { -6.0f, 12500.0f, 50.0f, -0.4f, 0.0f },
    { -6.0f, 15000.0f, 50.0f, -0.4f, 0.0f },
    { -6.0f, 20000.0f, 50.0f, -0.4f, 0.0f },
    // -6 dB at 25 %
    { -6.0f, 2500.0f, 25.0f, -0.46f, 0.0f },
    { -6.0f, 5000.0f, 25.0f, -0.46f, 0.0f },
    { -6.0f, 7000.0f, 25.0f, -0.46f, 0.0f },
    { -6.0f, 10000.0f, 25.0f, -0.46f, 0.0f },
    { -6.0f, 12500.0f, 25.0f, -0.46f, 0.0f },
    { -6.0f, 15000.0f, 25.0f, -0.46f, 0.0f },
    { -6.0f, 20000.0f, 25.0f, -0.46f, 0.0f },
    // -9 dB at 100 %
    { -9.0f, 2500.0f, 100.0f, -0.37f, 0.0f },
    { -9.0f, 5000.0f, 100.0f, -0.37f, 0.0f },
    { -9.0f, 7000.0f, 100.0f, -0.37f, 0.0f },
    { -9.0f, 10000.0f, 100.0f, -0.37f, 0.0f },
    { -9.0f, 12500.0f, 100.0f, -0.37f, 0.0f },
    { -9.0f, 15000.0f, 100.0f, -0.37f, 0.0f },
    { -9.0f, 20000.0f, 100.0f, -0.37f, 0.0f },
    // -12 dB at 100 %
    { -12.0f, 2500.0f, 100.0f, -0.37f, 0.0f },
    { -12.0f, 5000.0f, 100.0f, -0.37f, 0.0f },
    { -12.0f, 7000.0f, 100.0f, -0.37f, 0.0f },
    { -12.0f, 10000.0f, 100.0f, -0.37f, 0.0f },
    { -12.0f, 12500.0f, 100.0f, -0.37f, 0.0f },
    { -12.0f, 15000.0f, 100.0f, -0.37f, 0.0f },
    { -12.0f, 20000.0f, 100.0f, -0.37f, 0.0f },
    // -9 dB at 50 %
    { -9.0f, 2500.0f, 50.0f, -0.6f, 0.0f },
    { -9.0f, 5000.0f, 50.0f, -0.6f, 0.0f },
    { -9.0f, 7000.0f, 50.0f, -0.6f, 0.0f },
    { -9.0f, 10000.0f, 50.0f, -0.6f, 0.0f },
    { -9.0f, 12500.0f, 50.0f, -0.6f, 0.0f },
    { -9.0f, 15000.0f, 50.0f, -0.6f, 0.0f },
    { -9.0f, 20000.0f, 50.0f, -0.6f, 0.0f },
    // -9 dB at 25 %
    { -9.0f, 2500.0f, 25.0f, -0.6f, 0.0f },
    { -9.0f, 5000.0f, 25.0f, -0.6f, 0.0f },
    { -9.0f, 7000.0f, 25.0f, -0.6f, 0.0f },
    { -9.0f, 10000.0f, 25.0f, -0.6f, 0.0f },
    { -9.0f, 12500.0f, 25.0f, -0.6f, 0.0f },
    { -9.0f, 15000.0f, 25.0f, -0.6f, 0.0f },
    { -9.0f, 20000.0f, 25.0f, -0.6f, 0.0f },
    // -12 dB at 50 %
    { -12.0f, 2500.0f, 50.0f, -1.0f, 0.0f },
    { -12.0f, 5000.0f, 50.0f, -1.0f, 0.0f },
    { -12.0f, 7000.0f, 50.0f, -1.0f, 0.0f },
    { -12.0f, 10000.0f, 50.0f, -1.0f, 0.0f },
    { -12.0f, 12500.0f, 50.0f, -1.0f, 0.0f },
    { -12.0f, 15000.0f, 50.0f, -1.0f, 0.0f },
    { -12.0f, 20000.0f, 50.0f, -1.0f, 0.0f },
    // -12 dB at 25 %
    { -12.0f, 2500.0f, 25.0f, -1.0f, 0.0f },
    { -12.0f, 5000.0f, 25.0f, -1.0f, 0.0f },
    { -12.0f, 7000.0f, 25.0f, -1.0f, 0.0f },
    { -12.0f, 10000.0f, 25.0f, -1.0f, 0.0f },
    { -12.0f, 12500.0f, 25.0f, -1.0f, 0.0f },
    { -12.0f, 15000.0f, 25.0f, -1.0f, 0.0f },
    { -12.0f, 20000.0f, 25.0f, -1.0f, 0.0f },
};

// Rows: multiplier 0.25, 0.5, 1.0; columns: |gain step| 1..5.
const float PeakRandPoints[EqPeakNotchRows][EqPeakNotchColumns] = {
    { 0.03f, 0.1f, 0.85f, 1.8f, 1.82f },
    { 0.35f, 0.6f, 0.85f, 1.05f, 1.08f },
    { 0.1f, 0.35f, 0.75f, 2.0f, 2.4f },
};

// Same shape as PeakRandPoints; along each row the values rise, and each row is larger than the
// one above it.
const float PeakGainPoints[EqPeakNotchRows][EqPeakNotchColumns] = {
    { 0.091f, 0.142f, 0.193f, 0.278f, 0.41f },
    { 0.146f, 0.276f, 0.417f, 0.67f, 1.06f },
    { 0.276f, 0.6f, 1.021f, 1.758f, 2.895f },
};

const float PeakQPoints[EqPeakNotchRows][EqPeakNotchColumns] = {
    { 0.176f, 0.2495f, 0.2875f, 0.3445f, 0.4f },
    { 0.2319f, 0.375f, 0.4335f, 0.55f, 0.7006f },
    { 0.3444f, 0.528f, 0.71f, 0.9237f, 1.24f },
};

const float NotchRandPoints[EqPeakNotchRows][EqPeakNotchColumns] = {
    { 0.05f, 0.07f, 0.09f, 1.0f, 1.54f },
    { 0.44f, 0.6f, 0.85f, 1.05f, 0.9f },
    { 0.02f, 0.05f, 0.12f, 0.19f, 0.9f },
};

// Every value is below zero and grows in size along each row and down each column.
const float NotchGainPoints[EqPeakNotchRows][EqPeakNotchColumns] = {
    { -0.1275f, -0.2539f, -0.3659f, -0.5512f, -0.765f },
    { -0.289f, -0.551f, -0.796f, -1.114f, -1.482f },
    { -0.598f, -1.083f, -1.471f, -1.899f, -2.219f },
};

const float NotchQPoints[EqPeakNotchRows][EqPeakNotchColumns] = {
    { 0.3365f, 0.2982f, 0.3196f, 0.337f, 0.3125f },
    { 0.2423f, 0.33f, 0.3655f, 0.3605f, 0.3663f },
    { 0.3365f, 0.3525f, 0.354f, 0.3574f, 0.3173f },
};

// Nine rows, three amounts for each of types 0, 1 and 2, so each type/amount pair appears once and
// findHpTrRow's last-match rule never has to choose.
const float HpTrPoints[HpTrRows][HpTrColumns] = {
    // type, amount, TXHP Hz, Q, depth %, period ms, TXTR Hz, Q, gain, depth %, period ms
    { 0.0f, 1.0f, 13.59f, 0.44f, 0.5f, 60.0f, 23.5f, 2.2f, 0.984f, 0.9f, 30.0f },
    { 0.0f, 0.5f, 17.5f, 0.4472f, 0.5f, 60.0f, 23.0f, 1.461f, 1.082f, 1.16f, 30.0f },
    { 0.0f, 0.25f, 22.99f, 0.575f, 0.1f, 60.0f, 18.0f, 1.41f, 1.377f, 1.6f, 30.0f },
    { 1.0f, 1.0f, 16.75f, 0.43f, 0.5f, 60.0f, 19.58f, 1.0953f, 0.971f, 3.0f, 30.0f },
    { 1.0f, 0.5f, 16.3f, 0.43f, 0.5f, 60.0f, 19.58f, 1.1f, 0.971f, 3.0f, 30.0f },
    { 1.0f, 0.25f, 17.3f, 0.501f, 0.5f, 60.0f, 15.3f, 1.052f, 0.85f, 3.0f, 30.0f },
    { 2.0f, 1.0f, 22.99f, 0.43f, 0.1f, 60.0f, 18.0f, 1.41f, 1.377f, 3.0f, 30.0f },
    { 2.0f, 0.5f, 18.0f, 0.43f, 0.5f, 60.0f, 19.58f, 1.1f, 0.971f, 3.0f, 30.0f },
    { 2.0f, 0.25f, 14.0f, 0.43f, 0.5f, 60.0f, 15.3f, 1.052f, 0.85f, 3.0f, 30.0f },
};

namespace
{
    // Every matching row is applied in turn by the callers, so the last one
    // wins; returning it keeps that outcome should a table ever repeat a key.
    template <std::size_t Rows, std::size_t Columns, typename Predicate>
    const float* lastMatchingRow(const float (&table)[Rows][Columns], Predicate matches) noexcept
    {
        // Stays nullptr when no row matches; highShelfDryGainDb turns that into 0 dB.
        const float* found = nullptr;

        // The whole table is always scanned with no break, so a later duplicate key replaces an
        // earlier match.
        for (const auto& row : table)
            if (matches(row))
                found = row;

        return found;
    }

    // Shelf-style keys: the stored step and percent are turned into the
    // dispatch's own products, so the comparison sees the same rounding.
    template <std::size_t Rows, std::size_t Columns>
    const float* lastShelfKeyRow(const float (&table)[Rows][Columns],
                                 float nominal, float multiplier, float gainDb) noexcept
    {
        // The one lambda below reads ShelfCurveCol indices even for HBandRevGainPoints, so the two
        // column sets must agree or the dry-gain lookup would compare the wrong columns.
        static_assert(ShelfCurveCol::stepDb == RevGainCol::stepDb
                          && ShelfCurveCol::nominal == RevGainCol::nominal
                          && ShelfCurveCol::percent == RevGainCol::percent,
                      "shelf and dry-gain rows share their key columns");

        return lastMatchingRow(table, [=](const float* row) {
            // Example: nominal 5000, multiplier 0.5 and gainDb -3 match the row -6 dB, 5000 Hz, 50
            // %, because 50 / 100 = 0.5 and -6 * 0.5 = -3 are exact in float. The 25 % row for the
            // same step gives -1.5 and does not match.
            return row[ShelfCurveCol::nominal] == nominal
                && row[ShelfCurveCol::percent] / 100.0f == multiplier
                && row[ShelfCurveCol::stepDb] * multiplier == gainDb;
        });
    }

    // Peak tables store the multiplier and gain themselves, so their keys are compared as stored,
    // with no product.
    template <std::size_t Rows, std::size_t Columns>
    const float* lastPeakKeyRow(const float (&table)[Rows][Columns],
                                float nominal, float multiplier, float gainDb) noexcept
    {
        // One lambda serves both the peak and HBand tables, so their key columns must sit at the
        // same indices.
        static_assert(PeakCurveCol::nominal == HBandCurveCol::nominal
                          && PeakCurveCol::multiplier == HBandCurveCol::multiplier
                          && PeakCurveCol::gainDb == HBandCurveCol::gainDb,
                      "peak tables share their key columns");

        return lastMatchingRow(table, [=](const float* row) {
            return row[PeakCurveCol::nominal] == nominal
                && row[PeakCurveCol::multiplier] == multiplier
                && row[PeakCurveCol::gainDb] == gainDb;
        });
    }
}

// std::round takes halves away from zero, as the controls' stepping expects.
double eqFullScaleStepDb(int gainPosition) noexcept
{
    // Position 1 gives round(1.56076 + 0.159416) = round(1.72) = 2. Positions 2 to 5 give about
    // 3.88, 6.34, 9.02 and 11.88, rounded to 4, 6, 9 and 12, the magnitudes HBandRevGainPoints
    // lists.
    const auto magnitude = [](int n) { return std::round(std::pow(double(n), 1.25272) * 1.56076 + 0.159416); };
    // Negative positions mirror positive ones, so -3 gives -6. Position 0 falls to the negative
    // branch and yields zero (as -0.0, which compares equal to 0).
    return gainPosition > 0 ? magnitude(gainPosition) : -magnitude(-gainPosition);
}

float eqMultiplierForPosition(int position) noexcept
{
    // Position 0 gives 25 / 100 = 0.25 and position 1 gives 50 / 100 = 0.5. At position 2 the
    // power is about 3.0, giving 100 / 100 = 1.0. These are the three percents the dry-gain table
    // keys on.
    return float(std::round(std::pow(double(position), 1.58496) * 25.0 + 25.0) / 100.0);
}

// The two overloads differ only in the table's column count, so either peak table shape binds, and
// both run the same exact-key scan.
const float* findPeakCurveRow(const float (&table)[EqBandCurveRows][EqPeakCurveColumns],
                              float nominal, float multiplier, float gainDb) noexcept
{
    // The pointer points into the table passed in; the tables here are namespace-scope constants,
    // so it stays valid for the program's life.
    return lastPeakKeyRow(table, nominal, multiplier, gainDb);
}

const float* findPeakCurveRow(const float (&table)[EqBandCurveRows][EqHBandCurveColumns],
                              float nominal, float multiplier, float gainDb) noexcept
{
    return lastPeakKeyRow(table, nominal, multiplier, gainDb);
}

// Keyed by step and percent as in lastShelfKeyRow, so gainDb must equal the stored step times the
// multiplier.
const float* findShelfCurveRow(const float (&table)[EqBandCurveRows][EqShelfCurveColumns],
                               float nominal, float multiplier, float gainDb) noexcept
{
    return lastShelfKeyRow(table, nominal, multiplier, gainDb);
}

float highShelfDryGainDb(float nominal, float multiplier, float gainDb) noexcept
{
    // A +6 dB step at 100 %, or +9 dB at 12500 Hz, finds no row here and returns 0 dB.
    const float* row = lastShelfKeyRow(HBandRevGainPoints, nominal, multiplier, gainDb);
    // The value comes from the dry-path column; for 5000 Hz, 0.5 and -3 it is -0.42.
    return row != nullptr ? row[RevGainCol::dryDb] : 0.0f;
}

const float* findHpTrRow(float type, float amount) noexcept
{
    // Type and amount are matched exactly. Amounts 1, 0.5 and 0.25 are what
    // eqMultiplierForPosition gives for positions 2, 1 and 0. findHpTrRow(1, 0.5) returns the
    // fifth row, and a type of 3 returns nullptr.
    return lastMatchingRow(HpTrPoints, [=](const float* row) {
        return row[HpTrCol::type] == type && row[HpTrCol::amount] == amount;
    });
}
