#pragma once

/** The one-pole low-pass's recursion over runs of up to eight filters side by
    side, in code picked for the running processor at run time.

    Each step is state := (float) (pole * state + (1 - pole) * input) in double
    precision, a non-finite input passing through and leaving the state as it
    was. The pole and the state are single-precision values, so their product
    is exact in double precision and the sum is the step's only rounding: a
    fused multiply-add, where the processor has one, gives the same result bit
    for bit with one latency fewer on the recursion. */
namespace OnePoleKernels
{
constexpr int maxFilters = 8;

/** For filter k (numFilters of 1 to 8): lowPassed[k][i] the output for
    inputs[k][i]; states[k] is read and written. Six or eight filters run in
    pairs, each pair in two lanes of a vector. */
void lowPassRuns (const float* poles, float* states, const float* const* inputs, float* const* lowPassed,
                  int numFilters, int numSamples) noexcept;
} // namespace OnePoleKernels
