// Compiled once per instruction set; the processor's best is picked at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/OnePoleKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "dsp/OnePoleKernels.h"

#include <cmath>

HWY_BEFORE_NAMESPACE();
namespace OnePoleKernels
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// pole * state + part, one rounding: fused where the target has it, else the
// exact product and the sum. The product of two single-precision values never
// rounds in double precision (48 significant bits at most, exponents within
// double's normal range), so both give the plain form's bits; so would a
// multiply-add emulated by a rounded product and a sum, for the same reason.
HWY_INLINE double multiplyAdd (double pole, double state, double part)
{
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
    return std::fma (pole, state, part);
#else
    return pole * state + part;
#endif
}

template <size_t NumFilters>
HWY_INLINE void runs (const float* poles, float* states, const float* const* inputs, float* const* lowPassed,
                      int numSamples)
{
    double p[NumFilters], rest[NumFilters];
    float s[NumFilters];

    for (size_t k = 0; k < NumFilters; ++k)
    {
        p[k] = (double) poles[k];
        rest[k] = 1.0 - p[k];
        s[k] = states[k];
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // Unrolled, so every state stays in a register.
#pragma GCC unroll 4
        for (size_t k = 0; k < NumFilters; ++k)
        {
            const auto x = inputs[k][i];

            if (std::isfinite (x))
                s[k] = (float) multiplyAdd (p[k], (double) s[k], rest[k] * (double) x);

            lowPassed[k][i] = std::isfinite (x) ? s[k] : x;
        }
    }

    for (size_t k = 0; k < NumFilters; ++k)
        states[k] = s[k];
}

void LowPassRuns (const float* poles, float* states, const float* const* inputs, float* const* lowPassed,
                  int numFilters, int numSamples)
{
    switch (numFilters)
    {
        case 1: runs<1> (poles, states, inputs, lowPassed, numSamples); break;
        case 2: runs<2> (poles, states, inputs, lowPassed, numSamples); break;
        case 4: runs<4> (poles, states, inputs, lowPassed, numSamples); break;
        default:
            for (int k = 0; k < numFilters; ++k)
                runs<1> (poles + k, states + k, inputs + k, lowPassed + k, numSamples);
            break;
    }
}
} // namespace HWY_NAMESPACE
} // namespace OnePoleKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace OnePoleKernels
{
HWY_EXPORT (LowPassRuns);

void lowPassRuns (const float* poles, float* states, const float* const* inputs, float* const* lowPassed,
                  int numFilters, int numSamples) noexcept
{
    HWY_DYNAMIC_DISPATCH (LowPassRuns) (poles, states, inputs, lowPassed, numFilters, numSamples);
}
} // namespace OnePoleKernels
#endif
