#pragma once

#include <algorithm>
#include <cmath>

/** The saturation stage's shapers, one sample at a time (the plain forms) and
    over whole runs of samples (vector forms picked for the running processor
    at run time).

    The clip form over a run gives exactly the plain form's result: it does the
    same operations on every sample, with each single-precision step rounded as
    single precision rounds it. The sine form uses vector sines, within a few
    units in the last place of the plain form. */
namespace LossetKernels
{
/** Three cubic soft clips of x (clamped to +-1) in single precision, times gain. */
inline float clipCascade (float x, float gain) noexcept
{
    // Written so that NaN passes through the clamp.
    auto a = x < -1.0f ? -1.0f : (1.0f < x ? 1.0f : x);

    // Each cubic step maps +-1 onto itself with zero slope there, so three of
    // them saturate smoothly into a hard ceiling.
    for (int step = 0; step < 3; ++step)
    {
        const auto wide = (double) a;
        a = (float) ((1.0 - wide * wide / 3.0) * (1.5 * wide));
    }

    return a * gain;
}

/** a * a / 3 for a single-precision a held in a double, without the division:
    the square times the first five bits of 1/3 is exact (the square has at
    most 48 significant bits), and the one rounding of the sum gives the
    rounded quotient, because the rest of 1/3 (1/192, rounded) moves the sum by
    far less than a sixth of a unit in the last place, while the quotient of a
    binary fraction by 3 always lies at least a sixth of a unit away from a
    rounding midpoint. Equal to the division for every single-precision a. */
inline double squareThird (double a) noexcept
{
    constexpr double thirdHigh = 0x1.5p-2, thirdLow = 1.0 / 192.0;
    const auto square = a * a;
    return square * thirdHigh + square * thirdLow;
}

/** squareThird() with the low part's product fused into the sum: the sum is
    then within 1/64 of a unit in the last place of a * a / 3 (the error of
    1/192 rounded, at most 2^-61 of the square), which is still much closer
    than the quotient ever comes to a rounding midpoint; so it gives the same
    rounded quotient, one operation sooner. */
inline double squareThirdFused (double a) noexcept
{
    constexpr double thirdHigh = 0x1.5p-2, thirdLow = 1.0 / 192.0;
    const auto square = a * a;
    return std::fma (square, thirdLow, square * thirdHigh);
}

/** The dry sample blended with the clipped, driven sample at volume v. The wet
    part is the shaper's output as it is, not scaled down by the volume again:
    at full volume only the shaped signal remains. */
inline double clipCascadeBlend (float v, double x, float gain) noexcept
{
    const auto drive = v * (float) x;
    return (double) (1.0f - v) * x + (double) clipCascade (drive, gain);
}

/** The sine cascade before its DC blocker. The even powers inside the sines
    bend both half-waves the same way, which is what makes the second harmonic. */
inline float sineCascade (float x) noexcept
{
    const auto a = std::sin (x);
    const auto a2 = a * a;
    const auto a4 = a2 * a2;
    const auto b = std::sin (a + std::abs (a4 * a4) - 0.1f);
    const auto b2 = b * b;
    const auto c = std::sin (b + std::abs (b2 * b2) - 0.1f);
    return std::abs (c * c) + c - 0.1f;
}

/** samples[i] := clipCascadeBlend (volumes[i], samples[i], gain) for a run. */
void clipCascadeBlendRun (const float* volumes, double* samples, int numSamples, float gain) noexcept;

/** clipCascadeBlendRun() on one or two runs (samples[r] with volumes[r]) of one
    length, side by side. */
void clipCascadeBlendRuns (const float* const* volumes, double* const* samples, int numRuns, int numSamples,
                           float gain) noexcept;

/** drive[i] := volumes[i] * (float) samples[i]: the shaper's input, in single precision. */
void driveRun (const float* volumes, const double* samples, float* drive, int numSamples) noexcept;

/** driveRun() on one or two runs of one length, side by side. */
void driveRuns (const float* const* volumes, const double* const* samples, float* const* drive, int numRuns,
                int numSamples) noexcept;

/** shaped[i] := shape where samples[i], rounded to single precision, is finite,
    else NaN: the sine cascade's output at volume 0. */
void silentShapeRun (const double* samples, float shape, float* shaped, int numSamples) noexcept;

/** shaped[i] := sineCascade (input[i]) for a run, by vector sines. */
void sineCascadeRun (const float* input, float* shaped, int numSamples) noexcept;

/** samples[i] := (1 - volumes[i]) samples[i] + (shaped[i] - lowPassed[i]) gain: the
    dry sample blended with the DC-blocked shape, single-precision steps as written. */
void sineBlendRun (const float* volumes, const float* shaped, const float* lowPassed, double* samples,
                   int numSamples, float gain) noexcept;

/** sineBlendRun() on one or two runs of one length, side by side. */
void sineBlendRuns (const float* const* volumes, const float* const* shaped, const float* const* lowPassed,
                    double* const* samples, int numRuns, int numSamples, float gain) noexcept;
} // namespace LossetKernels
