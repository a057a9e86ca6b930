#include "dsp/GainReduction.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Below this a gain counts at the floor of -100 dB.
    constexpr float floorGain = 1.0e-5f;

    // A product of this many gains of at least floorGain stays above 1e-160,
    // far from double precision's underflow.
    constexpr int gainsPerLogarithm = 32;
    constexpr int partialProducts = 4;

    // A gain as a factor of the product: 1 for one at the floor, which is counted.
    double factorOf (float gain, int& floored) noexcept
    {
        const auto atFloor = ! (gain >= floorGain);
        floored += atFloor ? 1 : 0;
        return atFloor ? 1.0 : (double) gain;
    }

    // The product of a run of gains, in four partial products so that the
    // multiplications do not wait on each other.
    double productOf (const float* gains, int numSamples, int& floored) noexcept
    {
        double partial[partialProducts] { 1.0, 1.0, 1.0, 1.0 };
        int i = 0;

        for (; i + partialProducts <= numSamples; i += partialProducts)
            for (int k = 0; k < partialProducts; ++k)
                partial[k] *= factorOf (gains[i + k], floored);

        for (; i < numSamples; ++i)
            partial[0] *= factorOf (gains[i], floored);

        return (partial[0] * partial[1]) * (partial[2] * partial[3]);
    }
}

double GainReduction::sumDb (const float* gains, int numSamples) noexcept
{
    double logSum = 0.0;
    int floored = 0;

    for (int start = 0; start < numSamples; start += gainsPerLogarithm)
        logSum += std::log10 (productOf (gains + start, std::min (gainsPerLogarithm, numSamples - start), floored));

    return 20.0 * logSum - 100.0 * (double) floored;
}
