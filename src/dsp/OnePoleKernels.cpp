// Compiled once per instruction set; the processor's best is picked at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/OnePoleKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "dsp/SingleRounding-inl.h"

#include "dsp/OnePoleKernels.h"

#include <algorithm>
#include <cmath>

HWY_BEFORE_NAMESPACE();
namespace OnePoleKernels
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using SingleRounding::HWY_NAMESPACE::demoteToFloat;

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

#if HWY_TARGET != HWY_SCALAR
// Filters in pairs, each pair's two recursions in the two lanes of one vector
// and three or four pairs side by side: the lanes do the scalar form's
// operations (one rounding each, as above), so each filter gives its own
// steps' bits. A chunk with a non-finite input is left to the scalar form,
// whose per-sample test keeps such an input from the state.
constexpr int maxPairs = maxFilters / 2, chunkLength = 64;

using PairOfDoubles = hn::FixedTag<double, 2>;
using PairOfFloats = hn::FixedTag<float, 2>;
using FourFloats = hn::FixedTag<float, 4>;

struct PairChunk
{
    hn::Vec<PairOfDoubles> parts[maxPairs][chunkLength];
    HWY_ALIGN float outputs[maxPairs][2 * chunkLength];
};

// parts[j][i] := (1 - pole) * input for both filters of pair j at sample i;
// false where an input is not finite.
HWY_INLINE bool weighInputs (const float* poles, const float* const* inputs, int numPairs, int n, PairChunk& chunk)
{
    const PairOfDoubles d;
    const PairOfFloats df2;
    const FourFloats df4;
    auto check = hn::Zero (df4);
    auto finite = true;

    for (int j = 0; j < numPairs; ++j)
    {
        const double restsOfPair[2] { 1.0 - (double) poles[2 * j], 1.0 - (double) poles[2 * j + 1] };
        const auto rests = hn::LoadU (d, restsOfPair);
        const auto* a = inputs[2 * j];
        const auto* b = inputs[2 * j + 1];
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            const auto x = hn::LoadU (df4, a + i), y = hn::LoadU (df4, b + i);
            // x - x is 0 for a finite x and NaN for any other.
            check = hn::Add (check, hn::Add (hn::Sub (x, x), hn::Sub (y, y)));
#if HWY_TARGET <= HWY_AVX2
            // Four samples of each filter widened at once, then paired:
            // fewer shuffles than pairing the single-precision inputs first.
            const hn::FixedTag<double, 4> d4;
            const auto rests4 = hn::Combine (d4, rests, rests);
            const auto xs = hn::PromoteTo (d4, x), ys = hn::PromoteTo (d4, y);
            const auto evens = hn::Mul (rests4, hn::InterleaveLower (d4, xs, ys));
            const auto odds = hn::Mul (rests4, hn::InterleaveUpper (d4, xs, ys));
            chunk.parts[j][i] = hn::LowerHalf (d, evens);
            chunk.parts[j][i + 1] = hn::LowerHalf (d, odds);
            chunk.parts[j][i + 2] = hn::UpperHalf (d, evens);
            chunk.parts[j][i + 3] = hn::UpperHalf (d, odds);
#else
            const auto early = hn::InterleaveLower (df4, x, y), late = hn::InterleaveUpper (df4, x, y);
            chunk.parts[j][i] = hn::Mul (rests, hn::PromoteTo (d, hn::LowerHalf (df2, early)));
            chunk.parts[j][i + 1] = hn::Mul (rests, hn::PromoteTo (d, hn::UpperHalf (df2, early)));
            chunk.parts[j][i + 2] = hn::Mul (rests, hn::PromoteTo (d, hn::LowerHalf (df2, late)));
            chunk.parts[j][i + 3] = hn::Mul (rests, hn::PromoteTo (d, hn::UpperHalf (df2, late)));
#endif
        }

        for (; i < n; ++i)
        {
            finite = finite && std::isfinite (a[i]) && std::isfinite (b[i]);
            const double pair[2] { restsOfPair[0] * (double) a[i], restsOfPair[1] * (double) b[i] };
            chunk.parts[j][i] = hn::LoadU (d, pair);
        }
    }

    return finite && hn::AllFalse (df4, hn::IsNaN (check));
}

// The recursions, pairs side by side; outputs[j] gets pair j's results
// interleaved.
template <int NumPairs>
HWY_INLINE void recurse (const float* poles, float* states, int n, PairChunk& chunk)
{
    const PairOfDoubles d;
    const PairOfFloats df2;
    hn::Vec<PairOfDoubles> p[NumPairs], s[NumPairs];

    for (int j = 0; j < NumPairs; ++j)
    {
        const double polesOfPair[2] { (double) poles[2 * j], (double) poles[2 * j + 1] };
        const double statesOfPair[2] { (double) states[2 * j], (double) states[2 * j + 1] };
        p[j] = hn::LoadU (d, polesOfPair);
        s[j] = hn::LoadU (d, statesOfPair);
    }

    for (int i = 0; i < n; ++i)
    {
        // Unrolled, so every state stays in a register.
#pragma GCC unroll 4
        for (int j = 0; j < NumPairs; ++j)
        {
            const auto rounded = demoteToFloat (df2, hn::MulAdd (p[j], s[j], chunk.parts[j][i]));
            hn::StoreU (rounded, df2, chunk.outputs[j] + 2 * i);
            s[j] = hn::PromoteTo (d, rounded);
        }
    }

    for (int j = 0; j < NumPairs; ++j)
    {
        states[2 * j] = (float) hn::GetLane (s[j]);
        states[2 * j + 1] = (float) hn::GetLane (hn::Reverse (d, s[j]));
    }
}

// Pair j's interleaved results into its two filters' outputs.
HWY_INLINE void spreadOutputs (const PairChunk& chunk, float* const* lowPassed, int numPairs, int n)
{
    const FourFloats df4;

    for (int j = 0; j < numPairs; ++j)
    {
        const auto* both = chunk.outputs[j];
        auto* a = lowPassed[2 * j];
        auto* b = lowPassed[2 * j + 1];
        int i = 0;

#if HWY_TARGET <= HWY_AVX2
        const hn::FixedTag<float, 8> df8;

        for (; i + 8 <= n; i += 8)
        {
            const auto early = hn::Load (df8, both + 2 * i), late = hn::Load (df8, both + 2 * i + 8);
            hn::StoreU (hn::ConcatEven (df8, late, early), df8, a + i);
            hn::StoreU (hn::ConcatOdd (df8, late, early), df8, b + i);
        }
#endif

        for (; i + 4 <= n; i += 4)
        {
            const auto early = hn::Load (df4, both + 2 * i), late = hn::Load (df4, both + 2 * i + 4);
            hn::StoreU (hn::ConcatEven (df4, late, early), df4, a + i);
            hn::StoreU (hn::ConcatOdd (df4, late, early), df4, b + i);
        }

        for (; i < n; ++i)
        {
            a[i] = both[2 * i];
            b[i] = both[2 * i + 1];
        }
    }
}

template <int NumPairs>
void pairedRuns (const float* poles, float* states, const float* const* inputs, float* const* lowPassed,
                 int numSamples)
{
    PairChunk chunk;

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto n = std::min (chunkLength, numSamples - start);
        const float* chunkInputs[maxFilters];
        float* chunkOutputs[maxFilters];

        for (int k = 0; k < 2 * NumPairs; ++k)
        {
            chunkInputs[k] = inputs[k] + start;
            chunkOutputs[k] = lowPassed[k] + start;
        }

        if (! weighInputs (poles, chunkInputs, NumPairs, n, chunk))
        {
            for (int j = 0; j < NumPairs; ++j)
                runs<2> (poles + 2 * j, states + 2 * j, chunkInputs + 2 * j, chunkOutputs + 2 * j, n);

            continue;
        }

        recurse<NumPairs> (poles, states, n, chunk);
        spreadOutputs (chunk, chunkOutputs, NumPairs, n);
    }
}
#endif

void LowPassRuns (const float* poles, float* states, const float* const* inputs, float* const* lowPassed,
                  int numFilters, int numSamples)
{
    // Up to four filters the scalar recursions already overlap as far as
    // their latency lets them; the vector pairs pay for their shuffles from six on.
#if HWY_TARGET != HWY_SCALAR
    switch (numFilters)
    {
        case 6: pairedRuns<3> (poles, states, inputs, lowPassed, numSamples); return;
        case 8: pairedRuns<4> (poles, states, inputs, lowPassed, numSamples); return;
        default: break;
    }
#endif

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
