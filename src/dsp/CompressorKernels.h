#pragma once

/** The compressor's gain computer over a run of detector levels, in vector
    form picked for the running processor at run time.

    The logarithms and powers are vector ones in double precision, so each gain
    lies within a few units in the last place (single precision) of the plain
    per-sample computation; a ratio of 1 gives exactly 1. */
namespace CompressorKernels
{
/** The settings of one block, worked out once as the plain computation works
    them out per sample. */
struct GainCurve
{
    double thresholdGain, thresholdInverse;
    float exponent;        // ratio^-1 - 1 (compressor) or 1 - ratio^-1 (expander)
    bool expanding;
    bool kneeActive;
    double kneeStartDb, kneeEndDb;
    float kneeBoundGain;   // unity on the quiet side of this (knee start or end gain)
    double kneeScale;      // the envelope is scaled by (compressor) or divided by (expander) this
    float kneeExponent;
    double logThresholdInverse, logKneeScale; // natural logarithms of the scales as applied (0 without a knee)
    double rangeDb;
    float floorGain;
};

/** For each envelope: gains[i] the gain to apply (at most 1), levelsDb[i] the
    envelope in dB (floored at -100) and roundedLevelsDb[i] that rounded half
    away from zero. A gain is NaN where the vector form does not hold (powers of
    arguments beyond 2^+-1000, a threshold of no gain): the caller works those
    samples out in the plain form. Returns the first sample marked so
    (numSamples when none is): every sample before it holds its gain. */
int gainRun (const GainCurve& curve, const double* envelopes, float* gains, double* levelsDb,
             double* roundedLevelsDb, int numSamples) noexcept;

/** The direction of the last audible turn in a run of levels, scanning from
    the end: for the last i with levelsDb[i] above floorDb whose rounded level
    differs from the one before it (before for i = 0), 1 when it rose and 0
    when it fell; -1 when there is none. Exact (comparisons only). */
int lastLevelTurn (const double* levelsDb, const double* roundedLevelsDb, double before, double floorDb,
                   int numSamples) noexcept;
} // namespace CompressorKernels
