#include "dsp/GainReduction.h"

#include <algorithm>
#include <cmath>

// Only where scalar doubles and floats use the same SSE2 unit (x86-64).
#if defined(__x86_64__) || defined(_M_X64)
 #include <emmintrin.h>
 #define TAMSEL_GAIN_REDUCTION_SSE2 1
#else
 #define TAMSEL_GAIN_REDUCTION_SSE2 0
#endif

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

#if TAMSEL_GAIN_REDUCTION_SSE2
    // Two factors side by side: the gains at least at the floor widened to
    // double (exactly), the others 1; their count added to floored.
    __m128d factorsOf (__m128 twoGains, int& floored) noexcept
    {
        const auto wide = _mm_cvtps_pd (twoGains);
        const auto counted = _mm_cmpge_pd (wide, _mm_set1_pd ((double) floorGain));
        const auto bits = _mm_movemask_pd (counted);
        floored += 2 - (bits & 1) - (bits >> 1);
        return _mm_or_pd (_mm_and_pd (counted, wide), _mm_andnot_pd (counted, _mm_set1_pd (1.0)));
    }
#endif

    // The product of a run of gains, in four partial products so that the
    // multiplications do not wait on each other: partial k takes the gains
    // at k, k + 4, k + 8 and so on, then the rest go to partial 0.
    double productOf (const float* gains, int numSamples, int& floored) noexcept
    {
        double partial[partialProducts] { 1.0, 1.0, 1.0, 1.0 };
        int i = 0;

#if TAMSEL_GAIN_REDUCTION_SSE2
        // Partials 0 and 1 in one vector, 2 and 3 in the other.
        auto low = _mm_set1_pd (1.0), high = _mm_set1_pd (1.0);

        for (; i + partialProducts <= numSamples; i += partialProducts)
        {
            const auto four = _mm_loadu_ps (gains + i);
            low = _mm_mul_pd (low, factorsOf (four, floored));
            high = _mm_mul_pd (high, factorsOf (_mm_movehl_ps (four, four), floored));
        }

        _mm_storeu_pd (partial, low);
        _mm_storeu_pd (partial + 2, high);
#else
        for (; i + partialProducts <= numSamples; i += partialProducts)
            for (int k = 0; k < partialProducts; ++k)
                partial[k] *= factorOf (gains[i + k], floored);
#endif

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
