// Compiled once per instruction set; the processor's best is picked at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/LossetKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include "dsp/SingleRounding-inl.h"

#include "dsp/LossetKernels.h"

#include <cmath>
#include <limits>

HWY_BEFORE_NAMESPACE();
namespace LossetKernels
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using SingleRounding::HWY_NAMESPACE::demoteToFloat;

// Every single-precision step of the plain form (the drive, the clamp, the
// gain and the dry weight) runs as a single-precision vector operation, which
// rounds as the plain form does; only the cubic steps run in double precision,
// rounded to single precision after each as the plain form's cast rounds them.
// Runs side by side give the cascade's long chain of steps company.
template <int NumRuns>
void blendRuns (const float* const* volumes, double* const* samples, int numSamples, float gain)
{
    const hn::ScalableTag<double> d;
    const hn::Rebind<float, decltype (d)> df;
    const auto lanes = (int) hn::Lanes (d);

    const auto one = hn::Set (d, 1.0);
    const auto oneAndAHalf = hn::Set (d, 1.5);
    const auto thirdHigh = hn::Set (d, 0x1.5p-2), thirdLow = hn::Set (d, 1.0 / 192.0);
    const auto oneF = hn::Set (df, 1.0f), minusOneF = hn::Set (df, -1.0f), gainF = hn::Set (df, gain);

    // squareThirdFused() in vector form where the target fuses a multiply-add,
    // else squareThird(): both the division's result without a division.
    const auto cubicStep = [&] (auto a)
    {
        const auto square = hn::Mul (a, a);
        const auto curve = hn::Sub (one, hn::MulAdd (square, thirdLow, hn::Mul (square, thirdHigh)));
        return demoteToFloat (df, hn::Mul (curve, hn::Mul (oneAndAHalf, a)));
    };

    const auto blend = [&] (const float* volume, double* sample)
    {
        const auto x = hn::LoadU (d, sample);
        const auto v = hn::LoadU (df, volume);
        const auto drive = hn::Mul (v, demoteToFloat (df, x));

        // The same clamp as the plain form, so NaN passes through.
        const auto clamped = hn::IfThenElse (hn::Lt (drive, minusOneF), minusOneF,
                                             hn::IfThenElse (hn::Lt (oneF, drive), oneF, drive));

        const auto first = cubicStep (hn::PromoteTo (d, clamped));
        const auto second = cubicStep (hn::PromoteTo (d, first));
        const auto shaped = hn::Mul (cubicStep (hn::PromoteTo (d, second)), gainF);
        const auto dry = hn::PromoteTo (d, hn::Sub (oneF, v));
        hn::StoreU (hn::Add (hn::Mul (dry, x), hn::PromoteTo (d, shaped)), d, sample);
    };

    int i = 0;

    for (; i + lanes <= numSamples; i += lanes)
        for (int r = 0; r < NumRuns; ++r)
            blend (volumes[r] + i, samples[r] + i);

    for (int r = 0; r < NumRuns; ++r)
        for (int j = i; j < numSamples; ++j)
            samples[r][j] = clipCascadeBlend (volumes[r][j], samples[r][j], gain);
}

void ClipCascadeBlendRuns (const float* const* volumes, double* const* samples, int numRuns, int numSamples,
                           float gain)
{
    if (numRuns == 2)
        blendRuns<2> (volumes, samples, numSamples, gain);
    else
        for (int r = 0; r < numRuns; ++r)
            blendRuns<1> (volumes + r, samples + r, numSamples, gain);
}

template <int NumRuns>
void driveRuns (const float* const* volumes, const double* const* samples, float* const* drive, int numSamples)
{
    const hn::ScalableTag<double> d;
    const hn::Rebind<float, decltype (d)> df;
    const auto lanes = (int) hn::Lanes (d);
    int i = 0;

    for (; i + lanes <= numSamples; i += lanes)
    {
        for (int r = 0; r < NumRuns; ++r)
        {
            const auto x = demoteToFloat (df, hn::LoadU (d, samples[r] + i));
            hn::StoreU (hn::Mul (hn::LoadU (df, volumes[r] + i), x), df, drive[r] + i);
        }
    }

    for (int r = 0; r < NumRuns; ++r)
        for (int j = i; j < numSamples; ++j)
            drive[r][j] = volumes[r][j] * (float) samples[r][j];
}

void DriveRuns (const float* const* volumes, const double* const* samples, float* const* drive, int numRuns,
                int numSamples)
{
    if (numRuns == 2)
        driveRuns<2> (volumes, samples, drive, numSamples);
    else
        for (int r = 0; r < numRuns; ++r)
            driveRuns<1> (volumes + r, samples + r, drive + r, numSamples);
}

// The single-precision steps as single-precision vector operations.
template <int NumRuns>
void sineBlendRuns (const float* const* volumes, const float* const* shaped, const float* const* lowPassed,
                    double* const* samples, int numSamples, float gain)
{
    const hn::ScalableTag<double> d;
    const hn::Rebind<float, decltype (d)> df;
    const auto lanes = (int) hn::Lanes (d);
    const auto oneF = hn::Set (df, 1.0f), gainF = hn::Set (df, gain);
    int i = 0;

    for (; i + lanes <= numSamples; i += lanes)
    {
        for (int r = 0; r < NumRuns; ++r)
        {
            const auto wet = hn::Mul (hn::Sub (hn::LoadU (df, shaped[r] + i), hn::LoadU (df, lowPassed[r] + i)), gainF);
            const auto dry = hn::PromoteTo (d, hn::Sub (oneF, hn::LoadU (df, volumes[r] + i)));
            auto* x = samples[r] + i;
            hn::StoreU (hn::Add (hn::Mul (dry, hn::LoadU (d, x)), hn::PromoteTo (d, wet)), d, x);
        }
    }

    for (int r = 0; r < NumRuns; ++r)
        for (int j = i; j < numSamples; ++j)
            samples[r][j] = (double) (1.0f - volumes[r][j]) * samples[r][j]
                          + (double) ((shaped[r][j] - lowPassed[r][j]) * gain);
}

void SineBlendRuns (const float* const* volumes, const float* const* shaped, const float* const* lowPassed,
                    double* const* samples, int numRuns, int numSamples, float gain)
{
    if (numRuns == 2)
        sineBlendRuns<2> (volumes, shaped, lowPassed, samples, numSamples, gain);
    else
        for (int r = 0; r < numRuns; ++r)
            sineBlendRuns<1> (volumes + r, shaped + r, lowPassed + r, samples + r, numSamples, gain);
}

// A double rounds to a finite single-precision value exactly when its
// magnitude is below 2^128 - 2^103 (the midpoint above the largest float, which
// rounds up to infinity): tested in double, as every target rounds alike there.
void SilentShapeRun (const double* samples, float shape, float* shaped, int numSamples)
{
    const hn::ScalableTag<double> d;
    const hn::Rebind<float, decltype (d)> df;
    const auto lanes = (int) hn::Lanes (d);
    const auto limit = hn::Set (d, 0x1.ffffffp+127);
    const auto shapeLanes = hn::Set (d, (double) shape);
    const auto notANumber = hn::Set (d, std::numeric_limits<double>::quiet_NaN());
    int i = 0;

    for (; i + lanes <= numSamples; i += lanes)
    {
        const auto finite = hn::Lt (hn::Abs (hn::LoadU (d, samples + i)), limit);
        hn::StoreU (hn::DemoteTo (df, hn::IfThenElse (finite, shapeLanes, notANumber)), df, shaped + i);
    }

    for (; i < numSamples; ++i)
        shaped[i] = std::isfinite ((float) samples[i]) ? shape : std::numeric_limits<float>::quiet_NaN();
}

// The vector sine below pi/2, where it reduces nothing: its quadrant is 0, the
// reduction adds 0 times the parts of pi and the sign is the argument's, so
// it is the vector sine's own polynomial, bit for bit.
template <class D, class V>
HWY_INLINE V sineInFirstQuadrant (D d, V x)
{
    return hn::impl::CosSinImpl<float>().Poly (d, x);
}

// The cascade from drives x, with the sine given.
template <class D, class V, class Sine>
HWY_INLINE V sineCascadeOf (D d, V x, Sine&& sine)
{
    const auto offset = hn::Set (d, 0.1f);
    const auto a = sine (x);
    const auto a2 = hn::Mul (a, a);
    const auto a4 = hn::Mul (a2, a2);
    const auto b = sine (hn::Sub (hn::Add (a, hn::Abs (hn::Mul (a4, a4))), offset));
    const auto b2 = hn::Mul (b, b);
    const auto c = sine (hn::Sub (hn::Add (b, hn::Abs (hn::Mul (b2, b2))), offset));
    return hn::Sub (hn::Add (hn::Abs (hn::Mul (c, c)), c), offset);
}

// The vector sine holds its accuracy for arguments up to some 39000; larger or
// non-finite drives take the plain form. Drives of at most 1 keep all three
// sines' arguments below 1.24 (a = sin x <= 0.8415, a + a^8 - 0.1 <= 0.994,
// b + b^4 - 0.1 <= 1.231 for b = sin 0.994; the smallest are above -0.76),
// well inside the first quadrant, whose edge the quadrant's rounding puts at
// no less than 1.57.
void SineCascadeRun (const float* input, float* shaped, int numSamples)
{
    const hn::ScalableTag<float> d;
    const auto lanes = (int) hn::Lanes (d);
    const auto largestArgument = hn::Set (d, 30000.0f), largestSmallDrive = hn::Set (d, 1.0f);

    int i = 0;

    for (; i + lanes <= numSamples; i += lanes)
    {
        const auto x = hn::LoadU (d, input + i);
        const auto size = hn::Abs (x);

        if (hn::AllTrue (d, hn::Le (size, largestSmallDrive)))
        {
            hn::StoreU (sineCascadeOf (d, x, [d] (auto v) { return sineInFirstQuadrant (d, v); }), d, shaped + i);
            continue;
        }

        if (! hn::AllTrue (d, hn::Le (size, largestArgument)))
        {
            for (int j = i; j < i + lanes; ++j)
                shaped[j] = sineCascade (input[j]);

            continue;
        }

        hn::StoreU (sineCascadeOf (d, x, [d] (auto v) { return hn::Sin (d, v); }), d, shaped + i);
    }

    for (; i < numSamples; ++i)
        shaped[i] = sineCascade (input[i]);
}
} // namespace HWY_NAMESPACE
} // namespace LossetKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace LossetKernels
{
HWY_EXPORT (ClipCascadeBlendRuns);
HWY_EXPORT (SineCascadeRun);
HWY_EXPORT (DriveRuns);
HWY_EXPORT (SineBlendRuns);
HWY_EXPORT (SilentShapeRun);

void silentShapeRun (const double* samples, float shape, float* shaped, int numSamples) noexcept
{
    HWY_DYNAMIC_DISPATCH (SilentShapeRun) (samples, shape, shaped, numSamples);
}

void driveRun (const float* volumes, const double* samples, float* drive, int numSamples) noexcept
{
    driveRuns (&volumes, &samples, &drive, 1, numSamples);
}

void driveRuns (const float* const* volumes, const double* const* samples, float* const* drive, int numRuns,
                int numSamples) noexcept
{
    HWY_DYNAMIC_DISPATCH (DriveRuns) (volumes, samples, drive, numRuns, numSamples);
}

void sineBlendRun (const float* volumes, const float* shaped, const float* lowPassed, double* samples,
                   int numSamples, float gain) noexcept
{
    sineBlendRuns (&volumes, &shaped, &lowPassed, &samples, 1, numSamples, gain);
}

void sineBlendRuns (const float* const* volumes, const float* const* shaped, const float* const* lowPassed,
                    double* const* samples, int numRuns, int numSamples, float gain) noexcept
{
    HWY_DYNAMIC_DISPATCH (SineBlendRuns) (volumes, shaped, lowPassed, samples, numRuns, numSamples, gain);
}

void clipCascadeBlendRun (const float* volumes, double* samples, int numSamples, float gain) noexcept
{
    clipCascadeBlendRuns (&volumes, &samples, 1, numSamples, gain);
}

void clipCascadeBlendRuns (const float* const* volumes, double* const* samples, int numRuns, int numSamples,
                           float gain) noexcept
{
    HWY_DYNAMIC_DISPATCH (ClipCascadeBlendRuns) (volumes, samples, numRuns, numSamples, gain);
}

void sineCascadeRun (const float* input, float* shaped, int numSamples) noexcept
{
    HWY_DYNAMIC_DISPATCH (SineCascadeRun) (input, shaped, numSamples);
}
} // namespace LossetKernels
#endif
