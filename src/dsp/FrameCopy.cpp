/*
 * Converts runs of samples between float and double and turns non-finite doubles into zero. On
 * x86-64 it handles two samples per SSE2 step, and a scalar loop finishes any leftover sample, or
 * the whole run on other processors.
 */
#include "dsp/FrameCopy.h"

#include <cmath>
#include <cstring>

// Only where scalar doubles and floats use the same SSE2 unit (x86-64).
#if defined(__x86_64__) || defined(_M_X64)
 #include <emmintrin.h>
 #define TAMSEL_FRAME_COPY_SSE2 1
#else
 #define TAMSEL_FRAME_COPY_SSE2 0
#endif

void FrameCopy::toDouble (const float* source, double* destination, int numSamples) noexcept
{
    int i = 0;

#if TAMSEL_FRAME_COPY_SSE2
    // The test i + 1 < numSamples keeps both samples of a pair in range; with 5 samples the pairs
    // cover indices 0 to 3 and the scalar loop takes 4.
    for (; i + 1 < numSamples; i += 2)
    {
        // Loads only two floats (64 bits) into the low half, so the read never passes the end of
        // the run.
        const auto pair = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (source + i)));
        _mm_storeu_pd (destination + i, _mm_cvtps_pd (pair));
    }
#endif

    for (; i < numSamples; ++i)
        destination[i] = (double) source[i];
}

void FrameCopy::toDouble (const double* source, double* destination, int numSamples) noexcept
{
    // memmove allows the ranges to overlap; the same pointer or a non-positive count copies
    // nothing.
    if (numSamples > 0 && source != destination)
        std::memmove (destination, source, (size_t) numSamples * sizeof (double));
}

void FrameCopy::fromDouble (const double* source, float* destination, int numSamples) noexcept
{
    int i = 0;

#if TAMSEL_FRAME_COPY_SSE2
    for (; i + 1 < numSamples; i += 2)
    {
        const auto pair = _mm_cvtpd_ps (_mm_loadu_pd (source + i));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (destination + i), _mm_castps_si128 (pair));
    }
#endif

    for (; i < numSamples; ++i)
        destination[i] = (float) source[i];
}

void FrameCopy::fromDouble (const double* source, double* destination, int numSamples) noexcept
{
    toDouble (source, destination, numSamples);
}

// x - x is +0 for every finite x and NaN for an infinity or a NaN, so the
// comparison with zero keeps exactly the samples std::isfinite keeps.
void FrameCopy::zeroNonFinite (double* samples, int numSamples) noexcept
{
    int i = 0;

#if TAMSEL_FRAME_COPY_SSE2
    const auto zero = _mm_setzero_pd();

    for (; i + 1 < numSamples; i += 2)
    {
        const auto x = _mm_loadu_pd (samples + i);
        // A lane equals zero only for a finite sample, so its all-ones mask keeps x, and a zero
        // mask stores +0.
        const auto finite = _mm_cmpeq_pd (_mm_sub_pd (x, x), zero);
        _mm_storeu_pd (samples + i, _mm_and_pd (finite, x));
    }
#endif

    for (; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            samples[i] = 0.0;
}
