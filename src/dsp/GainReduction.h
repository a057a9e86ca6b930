#pragma once

/** The gain-reduction meter's measure of a run of applied gains. */
namespace GainReduction
{
/** The sum over the run of each gain in dB, 20 log10 (gain), floored at -100
    dB (a gain of 0 or NaN counts as -100). Works in double precision with one
    logarithm per 32 gains: the logarithm of their product. Gains are at most 1,
    as a compressor applies them. */
double sumDb (const float* gains, int numSamples) noexcept;
} // namespace GainReduction
