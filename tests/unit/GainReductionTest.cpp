#include "dsp/GainReduction.h"
#include "support/ReferenceForms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
    struct GainsCase
    {
        std::string name;
        std::vector<float> gains;
    };

    void PrintTo (const GainsCase& c, std::ostream* os) { *os << c.name << " (" << c.gains.size() << " gains)"; }

    // Per gain 20 log10 in double precision, floored at -100 dB: the measure
    // itself, free of single-precision rounding.
    double exactSumDb (const std::vector<float>& gains)
    {
        double sum = 0.0;

        for (auto g : gains)
            sum += g > 0.0f ? std::max (20.0 * std::log10 ((double) g), -100.0) : -100.0;

        return sum;
    }

    std::vector<float> randomGains (int n, float lowest, juce::int64 seed)
    {
        juce::Random random (seed);
        std::vector<float> gains ((size_t) n);

        for (auto& g : gains)
            g = lowest + (1.0f - lowest) * random.nextFloat();

        return gains;
    }

    std::vector<GainsCase> gainsCases()
    {
        std::vector<GainsCase> cases;

        // Lengths around the 32 gains per logarithm, a stereo block and more.
        for (auto n : { 1, 7, 31, 32, 33, 100, 1024, 4096 })
            cases.push_back ({ "compressor gains", randomGains (n, 0.2f, n) });

        // Gains down to a tenth of the floor: some count at -100 dB.
        cases.push_back ({ "gains around the floor", randomGains (1024, 1.0e-6f, 5) });

        std::vector<float> mixed (1024, 0.5f);
        for (size_t i = 0; i < mixed.size(); i += 7)
            mixed[i] = i % 3 == 0 ? 0.0f : (i % 3 == 1 ? std::numeric_limits<float>::quiet_NaN() : 1.0e-5f);
        cases.push_back ({ "zeros, NaN and the floor among halves", mixed });

        cases.push_back ({ "the smallest gains above the floor", std::vector<float> (1024, 1.0e-5f) });
        return cases;
    }

    // The product form one gain at a time: four partial products taking the
    // gains in turn, the rest into the first, one logarithm per 32 gains.
    double plainProductSumDb (const std::vector<float>& gains)
    {
        double logSum = 0.0;
        int floored = 0;

        for (size_t start = 0; start < gains.size(); start += 32)
        {
            const auto end = std::min (gains.size(), start + 32);
            double partial[4] { 1.0, 1.0, 1.0, 1.0 };
            auto i = start;

            const auto factor = [&floored] (float g)
            {
                if (g >= 1.0e-5f)
                    return (double) g;

                ++floored;
                return 1.0;
            };

            for (; i + 4 <= end; i += 4)
                for (size_t k = 0; k < 4; ++k)
                    partial[k] *= factor (gains[i + k]);

            for (; i < end; ++i)
                partial[0] *= factor (gains[i]);

            logSum += std::log10 ((partial[0] * partial[1]) * (partial[2] * partial[3]));
        }

        return 20.0 * logSum - 100.0 * (double) floored;
    }

    class GainReductionExactness : public ::testing::TestWithParam<GainsCase> {};
}

// The sum comes from the logarithm of products of the gains in double
// precision: within a millionth of a dB per gain of the exact sum, and within
// the rounding of the single-precision sum it replaced (n 2^-22 of the sum of
// the magnitudes: each term and each addition rounded to single precision).
TEST_P (GainReductionExactness, ProductLogarithmsGiveThePerGainSum)
{
    const auto& gains = GetParam().gains;
    const auto n = (int) gains.size();
    const auto sum = GainReduction::sumDb (gains.data(), n);
    const auto exact = exactSumDb (gains);

    EXPECT_NEAR (sum, exact, 1.0e-6 * n);

    const auto plain = (double) ReferenceForms::plainGainReductionSumDb (gains.data(), n);
    EXPECT_NEAR (sum, plain, std::ldexp ((double) n, -22) * std::abs (exact) + 1.0e-6 * n);

    // Two partial products per vector give the one-at-a-time products' bits.
    const auto products = plainProductSumDb (gains);
    EXPECT_EQ (std::memcmp (&sum, &products, sizeof sum), 0) << sum << " vs " << products;
}

INSTANTIATE_TEST_SUITE_P (Table, GainReductionExactness, ::testing::ValuesIn (gainsCases()));

TEST (GainReduction, UnityZeroAndEmptyRunsAreExact)
{
    const std::vector<float> unity (1000, 1.0f), zeros (1000, 0.0f);
    EXPECT_EQ (GainReduction::sumDb (unity.data(), 1000), 0.0);
    EXPECT_EQ (GainReduction::sumDb (zeros.data(), 1000), -100000.0);
    EXPECT_EQ (GainReduction::sumDb (unity.data(), 0), 0.0);
}
