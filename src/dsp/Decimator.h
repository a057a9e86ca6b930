#pragma once

#include <cstddef>
#include <vector>

/** Linear-phase FIR low-pass that reduces the rate by an integer factor: a
    Blackman-windowed sinc with unity gain at DC, evaluated only at the output
    rate. The taps are padded with leading zeros to a multiple of the factor so
    each output consumes exactly one group of input samples.

    The input is kept as one linear history per phase (every factor-th sample),
    so a run of consecutive outputs reads consecutive samples: each output gets
    its own vector lane, which sums all taps, oldest first, exactly as a plain
    loop does, so the result does not depend on the instruction set. */
template <typename SampleType>
class Decimator
{
public:
    /** Designs the filter for input at factor x sampleRate and clears the history.
        The passband edge sits half-way between cutoff and the output Nyquist
        frequency; order is rounded up to even, giving order + 1 taps. */
    void initialize (double sampleRate, double cutoff, unsigned factor, unsigned order);

    /** Clears the history. */
    void reset() noexcept;

    /** Reads count x factor samples from input and writes count samples to output.
        Before a successful initialize() it writes silence. */
    void decimate (const SampleType* input, SampleType* output, size_t count) noexcept;

    /** The padded taps, oldest-sample end first. */
    const std::vector<SampleType>& getTaps() const noexcept { return taps; }
    unsigned getFactor() const noexcept { return factor; }

    /** Outputs computed per pass over the phase histories. */
    static constexpr size_t chunkSize = 256;

private:
    void decimateChunk (const SampleType* input, SampleType* output, size_t count) noexcept;

    double sampleRate = 0.0;
    double highRate = 0.0;
    unsigned factor = 1;
    std::vector<SampleType> taps;
    size_t length = 0;
    // Taps per phase (length / factor); each phase keeps that many minus one
    // past samples in front of room for one chunk.
    size_t tapsPerPhase = 0;
    std::vector<SampleType> phaseHistory;
    std::vector<SampleType*> phaseStarts;
};
