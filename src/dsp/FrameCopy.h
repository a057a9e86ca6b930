#pragma once

/** The block frame's passes over a host's samples: into the chain's doubles,
    back into the host's format, and non-finite input made silent. Two samples
    at a time where the processor has the 128-bit double vector, each converted
    or tested as the one-sample form does (the same conversion instruction, the
    same rounding), so the result is the same bit for bit. */
class FrameCopy
{
public:
    static void toDouble (const float* source, double* destination, int numSamples) noexcept;
    static void toDouble (const double* source, double* destination, int numSamples) noexcept;
    static void fromDouble (const double* source, float* destination, int numSamples) noexcept;
    static void fromDouble (const double* source, double* destination, int numSamples) noexcept;

    /** Every infinity and NaN becomes +0; every finite sample keeps its bits. */
    static void zeroNonFinite (double* samples, int numSamples) noexcept;
};
