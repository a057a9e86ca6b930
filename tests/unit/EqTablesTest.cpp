/*
 * Checks the EQ lookup tables against the keys that the parameter dispatch computes from the
 * controls' positions. Local helpers rebuild those keys: the gain step in dB, the multiplier, and
 * their product. They then scan each table row by row with the dispatch's own equality tests, so a
 * brute-force match can be compared with the library's lookup helpers. A parameterised suite runs
 * four checks over six band tables, each described by a BandTable record holding its key layout,
 * nominal frequencies, allowed column ranges and measured reference columns. Separate tests cover
 * the high-shelf dry-gain rows, the HpTr rows and the peak/notch gain tables.
 */
#include <gtest/gtest.h>

#include "processor/EqTables.h"
#include "processor/Globals.h"

#include <cmath>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace
{
    // The keys exactly as the parameter dispatch computes them from the
    // controls' integer positions.
    double dispatchStepDb(int n)
    {
        // Positions 1..5 give 2, 4, 6, 9 and 12, as the first test expects. For example, k = 1
        // gives 1.56076 + 0.159416 = 1.72, which rounds to 2. Rounding makes every key a whole
        // number of dB, so exact float comparison against table cells can find it.
        const auto magnitude = [](int k) { return std::round(std::pow(double(k), 1.25272) * 1.56076 + 0.159416); };
        // Negative positions mirror positive ones. Position 0 takes the second branch and yields
        // -round(0.159416) = -0.0, a negative zero that FlatAndNonFiniteKeysFindNoRow passes to
        // the lookup.
        return n > 0 ? magnitude(n) : -magnitude(-n);
    }

    float dispatchMultiplier(int position)
    {
        // Position 0 gives round(0 + 25) / 100 = 0.25 and position 1 gives round(25 + 25) / 100 =
        // 0.5. For position 2, 2^1.58496 is about 3, so round(75 + 25) / 100 = 1.0.
        return float(std::round(std::pow(double(position), 1.58496) * 25.0 + 25.0) / 100.0);
    }

    float dispatchGainDb(int gainPosition, int multiplierPosition)
    {
        // The product is formed in float. Gain position 3 with multiplier position 1 gives 6 × 0.5
        // = 3 dB. Different pairs can give the same product: 2 dB at 1.0 and 4 dB at 0.5 both give
        // 2 dB. This is why peak rows also key on the multiplier itself.
        return float(dispatchStepDb(gainPosition)) * dispatchMultiplier(multiplierPosition);
    }

    // Selects which of the two row layouts keysMatch applies.
    enum class KeyLayout { peak, shelf };

    // The dispatch's own comparisons: peak rows hold (nominal, multiplier,
    // gain dB); shelf-style rows hold (full-scale dB, nominal, percent).
    bool keysMatch(KeyLayout layout, const float* row, float nominal, float m, float gainDb)
    {
        if (layout == KeyLayout::peak)
            return row[0] == nominal && row[1] == m && row[2] == gainDb;

        // Shelf rows store the unscaled step and the multiplier as a percent, so both are rebuilt
        // before comparing. A row (12, nominal, 50) matches m = 0.5 and gainDb = 6.
        return row[1] == nominal && row[2] / 100 == m && row[0] * m == gainDb;
    }

    // Turns a fixed two-dimensional array into pointers to its rows, so tables of different widths
    // fit one BandTable type. The pointers refer into the table itself and stay valid only as long
    // as it does.
    template <std::size_t R, std::size_t C>
    std::vector<const float*> rowsOf(const float (&table)[R][C])
    {
        std::vector<const float*> rows;
        for (const auto& row : table)
            rows.push_back(row);
        return rows;
    }

    // Collects every matching index rather than stopping at the first, so callers can tell a
    // missing key (empty result) from a duplicated one (two or more indices).
    std::vector<int> matchingRows(const std::vector<const float*>& rows, KeyLayout layout,
                                  float nominal, float m, float gainDb)
    {
        std::vector<int> found;
        for (size_t i = 0; i < rows.size(); ++i)
            if (keysMatch(layout, rows[i], nominal, m, gainDb))
                found.push_back(int(i));
        return found;
    }

    // Position 0 is left out because it gives a flat step, for which the tables hold no row. Its
    // lookup is tested separately.
    constexpr int nonZeroGainPositions[] { -5, -4, -3, -2, -1, 1, 2, 3, 4, 5 };

    // Inclusive bounds that one result column must keep in every row of a table.
    struct ColumnRange
    {
        int column;
        float lo, hi;
    };

    // Measured row: one nominal frequency and multiplier position, the values
    // of one result column for gain positions -5..-1, 1..5.
    struct ReferenceColumn
    {
        float nominal;
        int multiplierPosition;
        int column;
        std::vector<float> values;
    };

    // One parameter of the band-curve suite. rows comes from the table and layout picks the key
    // comparison. nominals points at the frequency list whose entries are the first key. The two
    // shelf tables reuse the L and H band lists. references holds exact values taken from
    // measurement.
    struct BandTable
    {
        std::string name;
        std::vector<const float*> rows;
        int columns;
        KeyLayout layout;
        const juce::Array<float>* nominals;
        std::vector<ColumnRange> ranges;
        std::vector<ReferenceColumn> references;
    };

    // Names the table in test output in place of a byte dump.
    void PrintTo(const BandTable& t, std::ostream* os)
    {
        *os << t.name;
    }

    // Maps the table name to the library lookup for that table, so each parameterised test can
    // compare the library's answer with the brute-force scan. Any name other than the first five
    // falls through to the high-shelf lookup.
    const float* findWithHelper(const BandTable& t, float nominal, float m, float gainDb)
    {
        if (t.name == "LBand") return findPeakCurveRow(LBandPointsArray, nominal, m, gainDb);
        if (t.name == "LMBand") return findPeakCurveRow(LMBandPointsArray, nominal, m, gainDb);
        if (t.name == "MHBand") return findPeakCurveRow(MHBandPointsArray, nominal, m, gainDb);
        if (t.name == "HBand") return findPeakCurveRow(HBandPointsArray, nominal, m, gainDb);
        if (t.name == "LShelf") return findShelfCurveRow(LShelfPointsArray, nominal, m, gainDb);
        return findShelfCurveRow(HShelfPointsArray, nominal, m, gainDb);
    }

    // Builds the six parameter sets. Each reference column lists ten values in the order of
    // nonZeroGainPositions (-5..-1, then 1..5). MeasuredRowsAppearExactly asserts that length.
    std::vector<BandTable> bandTables()
    {
        using P = KeyLayout;
        return {
            { "LBand", rowsOf(LBandPointsArray), EqPeakCurveColumns, P::peak, &LBandFreqPointsArray,
              { { 3, 24.0f, 430.0f } },
              { { 100.0f, 2, 3, { 102, 100, 95, 95, 95, 95, 95, 95, 100, 102 } },
                { 100.0f, 1, 3, { 96, 93, 93, 93, 93, 93, 93, 93, 93, 96 } },
                { 100.0f, 0, 3, { 83, 80, 80, 80, 80, 80, 80, 80, 80, 83 } } } },
            { "LMBand", rowsOf(LMBandPointsArray), EqPeakCurveColumns, P::peak, &LMBandFreqPointsArray,
              { { 3, 55.0f, 1140.0f } },
              { { 500.0f, 2, 3, { 508, 515, 500, 510, 485, 495, 495, 485, 492, 500 } } } },
            { "MHBand", rowsOf(MHBandPointsArray), EqPeakCurveColumns, P::peak, &MHBandFreqPointsArray,
              { { 3, 662.5f, 14702.18f } },
              { { 3000.0f, 2, 3, { 3603.15f, 3476.6f, 3429.17f, 3500.75f, 3570.83f,
                                   3584.35f, 3400, 3350, 3347, 3345 } } } },
            { "HBand", rowsOf(HBandPointsArray), EqHBandCurveColumns, P::peak, &HBandFreqPointsArray,
              { { 3, -2.25f, 2.8155f }, { 4, 0.18f, 1.1727f }, { 5, 2013.98f, 25000.0f } },
              { { 10000.0f, 2, 3, { -2.25f, -1.952f, -1.545f, -1.1523f, -0.653f, 0.268f, 0.585f, 0.98f, 1.68f, 2.665f } },
                { 10000.0f, 2, 4, { 0.269f, 0.305f, 0.3209f, 0.3161f, 0.2413f, 0.345f, 0.528f, 0.67f, 0.87f, 1.07f } },
                { 10000.0f, 2, 5, { 11760, 11500, 11500, 11800, 12704.97f, 11342.9f, 10700, 10571, 10700, 10950 } } } },
            { "LShelf", rowsOf(LShelfPointsArray), EqShelfCurveColumns, P::shelf, &LBandFreqPointsArray,
              { { 3, 923.18f, 39878.0f }, { 4, 0.0522f, 0.159f }, { 5, -0.0507f, 0.1803f }, { 6, 0.001f, 0.6f } },
              { { 100.0f, 2, 3, { 10171.118f, 8370.349f, 8370.349f, 8370.349f, 8370.349f,
                                  3206.81f, 2963.59f, 2944.31f, 3564.12f, 2910.39f } },
                { 100.0f, 2, 4, { 0.0652f, 0.0652f, 0.0652f, 0.0652f, 0.0652f, 0.159f, 0.11f, 0.088f, 0.0522f, 0.0522f } },
                { 100.0f, 2, 5, { -0.0507f, -0.0435f, -0.0332f, -0.0251f, -0.0142f, 0.042f, 0.0674f, 0.093f, 0.106f, 0.1803f } },
                { 100.0f, 2, 6, { 0.2f, 0.02f, 0.003f, 0.003f, 0.003f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f } } } },
            { "HShelf", rowsOf(HShelfPointsArray), EqShelfCurveColumns, P::shelf, &HBandFreqPointsArray,
              { { 3, 69.018f, 1020.02f }, { 4, 0.0731f, 0.227f }, { 5, -0.153f, 0.197f }, { 6, 0.001f, 0.2f } },
              { { 10000.0f, 2, 3, { 365.095f, 410.01f, 410.01f, 483.716f, 350, 387.02f, 483.716f, 483.716f, 483.716f, 432.02f } },
                { 10000.0f, 2, 4, { 0.213f, 0.2215f, 0.214f, 0.214f, 0.214f, 0.21f, 0.1625f, 0.1131f, 0.0731f, 0.0731f } },
                { 10000.0f, 2, 5, { -0.153f, -0.136f, -0.1f, -0.071f, -0.04f, 0.057f, 0.091f, 0.118f, 0.178f, 0.197f } },
                { 10000.0f, 2, 6, { 0.2f, 0.15f, 0.002f, 0.002f, 0.001f, 0.001f, 0.002f, 0.002f, 0.1f, 0.2f } } } },
        };
    }
}

TEST(EqTablesKeys, StepsAndMultipliersAreTheControlsClosedFormValues)
{
    // Indexed by n + 5, so position -5 reads element 0 and position 0 reads the flat 0.
    const double expectedSteps[] { -12, -9, -6, -4, -2, 0, 2, 4, 6, 9, 12 };
    for (int n = -5; n <= 5; ++n)
    {
        EXPECT_EQ(dispatchStepDb(n), expectedSteps[n + 5]) << "position " << n;
        // The library's closed form must agree with the dispatch's rounded formula at every
        // position, position 0 included.
        EXPECT_EQ(eqFullScaleStepDb(n), expectedSteps[n + 5]) << "position " << n;
    }

    const float expectedMultipliers[] { 0.25f, 0.5f, 1.0f };
    for (int x = 0; x <= 2; ++x)
    {
        EXPECT_EQ(dispatchMultiplier(x), expectedMultipliers[x]) << "position " << x;
        EXPECT_EQ(eqMultiplierForPosition(x), expectedMultipliers[x]) << "position " << x;
    }
}

class EqTablesBandCurve : public ::testing::TestWithParam<BandTable>
{
};

TEST_P(EqTablesBandCurve, EveryKeyCombinationHasExactlyOneRow)
{
    const auto& t = GetParam();
    // The table size is asserted first so that the final count of used rows is a full-coverage
    // check.
    ASSERT_EQ(int(t.rows.size()), EqBandCurveRows);
    ASSERT_EQ(t.nominals->size(), 7);

    std::set<int> used;
    // Covers every nominal, multiplier position and non-zero gain position: 7 × 3 × 10
    // combinations.
    for (int f = 0; f < 7; ++f)
        for (int x = 0; x <= 2; ++x)
            for (int n : nonZeroGainPositions)
            {
                const float nominal = (*t.nominals)[f];
                const float m = dispatchMultiplier(x);
                const float gainDb = dispatchGainDb(n, x);
                const auto found = matchingRows(t.rows, t.layout, nominal, m, gainDb);

                // Zero matches means a reachable key is missing. Two or more means duplicate keys,
                // where the row chosen would depend on scan order.
                ASSERT_EQ(found.size(), 1u) << nominal << " Hz, multiplier " << m << ", " << gainDb << " dB";
                // Pointer equality: the helper must return that very row, not just a row with
                // equal contents.
                EXPECT_EQ(findWithHelper(t, nominal, m, gainDb), t.rows[size_t(found[0])]);
                used.insert(found[0]);
            }

    // 210 distinct combinations each found their own row: no row is left
    // over with a key the controls cannot produce.
    EXPECT_EQ(int(used.size()), EqBandCurveRows);
}

TEST_P(EqTablesBandCurve, FlatAndNonFiniteKeysFindNoRow)
{
    const auto& t = GetParam();
    // Index 3 is a nominal that has rows, so each miss below comes from the other keys.
    const float nominal = (*t.nominals)[3];
    EXPECT_EQ(findWithHelper(t, nominal, 1.0f, 0.0f), nullptr);
    // Position 0 gives -0.0 dB, which compares equal to 0.0 in float. This reaches the same flat
    // case through the dispatch formula.
    EXPECT_EQ(findWithHelper(t, nominal, 1.0f, dispatchGainDb(0, 2)), nullptr);
    // NaN compares unequal to everything, so a NaN key can never match a row in either layout.
    EXPECT_EQ(findWithHelper(t, nominal, std::nanf(""), 12.0f), nullptr);
    EXPECT_EQ(findWithHelper(t, std::nanf(""), 1.0f, 12.0f), nullptr);
    // A frequency one hertz off a nominal must not match: lookups are exact, with no rounding to a
    // nearest row.
    EXPECT_EQ(findWithHelper(t, nominal + 1.0f, 1.0f, 12.0f), nullptr);
}

TEST_P(EqTablesBandCurve, ResultColumnsStayInRange)
{
    const auto& t = GetParam();
    // Every row is checked against every listed range. The first three cells are printed so that a
    // failure names the row's key.
    for (const float* row : t.rows)
        for (const auto& r : t.ranges)
        {
            EXPECT_GE(row[r.column], r.lo) << "column " << r.column << " at " << row[0] << ", " << row[1] << ", " << row[2];
            EXPECT_LE(row[r.column], r.hi) << "column " << r.column << " at " << row[0] << ", " << row[1] << ", " << row[2];
        }
}

TEST_P(EqTablesBandCurve, MeasuredRowsAppearExactly)
{
    const auto& t = GetParam();
    for (const auto& ref : t.references)
    {
        // A reference must give one value per non-zero gain position, in the order of
        // nonZeroGainPositions.
        ASSERT_EQ(ref.values.size(), 10u);
        for (size_t i = 0; i < 10; ++i)
        {
            const int n = nonZeroGainPositions[i];
            // The key is rebuilt through the dispatch formulas, so a reference value is found only
            // in a row whose key equals the dispatch's key exactly.
            const auto found = matchingRows(t.rows, t.layout, ref.nominal, dispatchMultiplier(ref.multiplierPosition),
                                            dispatchGainDb(n, ref.multiplierPosition));
            ASSERT_EQ(found.size(), 1u);
            // Exact float equality: the measured values must appear in the tables unchanged.
            EXPECT_EQ(t.rows[size_t(found[0])][ref.column], ref.values[i])
                << ref.nominal << " Hz, multiplier position " << ref.multiplierPosition << ", gain position " << n
                << ", column " << ref.column;
        }
    }
}

// The name generator appends each table's name to the instance, for example .../LBand. The names
// must therefore remain valid test-name identifiers.
INSTANTIATE_TEST_SUITE_P(EqTables, EqTablesBandCurve, ::testing::ValuesIn(bandTables()),
                         [](const ::testing::TestParamInfo<BandTable>& p) { return p.param.name; });

namespace
{
    // The high shelf's dry-path gain for a full-scale step, multiplier
    // percent and nominal index, as listed for the hardware; nothing means
    // the combination has no row.
    std::optional<float> expectedDryGainDb(int stepDb, int percent, int nominalIndex)
    {
        // Indexed by nominal index 0..6. The 9 dB step has values for the first four nominals
        // only.
        const float at12[] { -5.65f, -4.76f, -1.99f, -0.64f, -0.36f, -0.34f, -0.2f };
        const float at9[] { -2.49f, -2.69f, -1.53f, -0.5f };
        const float cut6Half[] { -0.42f, -0.42f, -0.42f, -0.41f, -0.4f, -0.4f, -0.4f };

        // Branch order matters: the -9 and -12 at 100 percent case must come before the plain -9
        // and -12 fallbacks. For example, -6 at 25 percent skips the boost branches and the -2/-4
        // branch, then returns -0.46.
        if (stepDb == 12 && percent == 100)
            return at12[nominalIndex];
        if (stepDb == 9 && percent == 100)
            return nominalIndex < 4 ? std::optional<float>(at9[nominalIndex]) : std::nullopt;
        // Cuts of 2 and 4 dB have a row at every multiplier and every nominal.
        if (stepDb == -2 || stepDb == -4)
            return -0.37f;
        if (stepDb == -6)
            return percent == 100 ? -0.37f : percent == 50 ? cut6Half[nominalIndex] : -0.46f;
        if ((stepDb == -9 || stepDb == -12) && percent == 100)
            return -0.37f;
        if (stepDb == -9)
            return -0.6f;
        if (stepDb == -12)
            return -1.0f;
        // Any other boost, or any boost below 100 percent, has no row.
        return std::nullopt;
    }
}

TEST(EqTablesRevGain, DryGainFollowsTheListedRowsAndIsZeroElsewhere)
{
    const auto rows = rowsOf(HBandRevGainPoints);
    // The exact row count guards against rows that lie outside the control grid.
    ASSERT_EQ(int(rows.size()), 116);

    int listed = 0;
    for (int f = 0; f < 7; ++f)
        for (int x = 0; x <= 2; ++x)
            for (int n : nonZeroGainPositions)
            {
                const float nominal = HBandFreqPointsArray[f];
                const float m = dispatchMultiplier(x);
                const float gainDb = dispatchGainDb(n, x);
                // The multiplier is turned back into a whole percent: 0.25, 0.5 and 1.0 become 25,
                // 50 and 100, all exact in float.
                const auto expected = expectedDryGainDb(int(dispatchStepDb(n)), int(m * 100), f);
                const auto found = matchingRows(rows, KeyLayout::shelf, nominal, m, gainDb);

                // A combination without a listed value must match no row at all, not a row that
                // happens to hold zero.
                ASSERT_EQ(found.size(), expected ? 1u : 0u) << nominal << " Hz, " << m << ", " << gainDb << " dB";
                // Where nothing is listed, the lookup must report 0 dB, leaving the dry path at
                // unity.
                EXPECT_EQ(highShelfDryGainDb(nominal, m, gainDb), expected.value_or(0.0f))
                    << nominal << " Hz, " << m << ", " << gainDb << " dB";
                if (expected)
                {
                    // Column 4 of each reached row must be zero.
                    EXPECT_EQ(rows[size_t(found[0])][4], 0.0f);
                    ++listed;
                }
            }

    // Every row is reached by exactly one combination of the controls.
    EXPECT_EQ(listed, HBandRevGainRows);
}

TEST(EqTablesRevGain, SixDbBoostAtFullMultiplierLeavesTheDryPathAtZeroDb)
{
    for (int f = 0; f < 7; ++f)
        EXPECT_EQ(highShelfDryGainDb(HBandFreqPointsArray[f], 1.0f, dispatchGainDb(3, 2)), 0.0f);

    // Gain position 5 with multiplier position 2 is 12 dB at 100 percent, and -5.65 is the at12
    // value for the first nominal. With multiplier position 1 it is a 12 dB step at 50 percent,
    // which has no row, so the result is 0.
    EXPECT_EQ(highShelfDryGainDb(2500.0f, 1.0f, dispatchGainDb(5, 2)), -5.65f);
    EXPECT_EQ(highShelfDryGainDb(2500.0f, 0.5f, dispatchGainDb(5, 1)), 0.0f);
}

TEST(EqTablesHpTr, OneRowPerTypeAndAmount)
{
    // HpTr rows are keyed by type in column 0 and amount in column 1. The amount takes the same
    // three multiplier values as the band controls.
    const auto rows = rowsOf(HpTrPoints);
    std::set<const float*> used;
    // Types 0..2 with the three amounts give nine combinations, and each must have its own row.
    for (int type = 0; type <= 2; ++type)
        for (int position = 0; position <= 2; ++position)
        {
            const float amount = dispatchMultiplier(position);
            std::vector<const float*> found;
            for (const float* row : rows)
                if (row[0] == float(type) && row[1] == amount)
                    found.push_back(row);

            ASSERT_EQ(found.size(), 1u) << "type " << type << ", amount " << amount;
            EXPECT_EQ(findHpTrRow(float(type), amount), found[0]);
            // Every row carries the same two periods: 60 ms and 30 ms.
            EXPECT_EQ(found[0][HpTrCol::hpPeriodMs], 60.0f);
            EXPECT_EQ(found[0][HpTrCol::trPeriodMs], 30.0f);
            used.insert(found[0]);
        }

    // The number of rows reached equals the number stored, so no row lies outside these nine keys.
    EXPECT_EQ(int(used.size()), HpTrRows);
}

TEST(EqTablesHpTr, InitialTypeAndNonFiniteKeysFindNoRow)
{
    for (int position = 0; position <= 2; ++position)
        EXPECT_EQ(findHpTrRow(3.0f, dispatchMultiplier(position)), nullptr);

    EXPECT_EQ(findHpTrRow(std::nanf(""), 1.0f), nullptr);
    // A position below the control's range must give an amount that no row carries.
    EXPECT_EQ(findHpTrRow(0.0f, eqMultiplierForPosition(-1)), nullptr);
}

TEST(EqTablesPeakNotch, BoostsRaiseAndCutsLowerWithTheStep)
{
    // In every row, each Q and rand entry is positive. Peak gains must be positive and rise
    // strictly with the column index k. Notch gains must be negative and fall strictly with k.
    for (int row = 0; row < EqPeakNotchRows; ++row)
        for (int k = 0; k < EqPeakNotchColumns; ++k)
        {
            EXPECT_GT(PeakGainPoints[row][k], 0.0f);
            EXPECT_LT(NotchGainPoints[row][k], 0.0f);
            EXPECT_GT(PeakQPoints[row][k], 0.0f);
            EXPECT_GT(NotchQPoints[row][k], 0.0f);
            EXPECT_GT(PeakRandPoints[row][k], 0.0f);
            EXPECT_GT(NotchRandPoints[row][k], 0.0f);
            if (k > 0)
            {
                EXPECT_GT(PeakGainPoints[row][k], PeakGainPoints[row][k - 1]) << row << ", " << k;
                EXPECT_LT(NotchGainPoints[row][k], NotchGainPoints[row][k - 1]) << row << ", " << k;
            }
        }
}
