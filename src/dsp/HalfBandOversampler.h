#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cstddef>
#include <vector>

/** The equaliser's oversampler: the framework's two-times oversampler with its
    equiripple half-band FIR filters at maximum quality (the same design, the
    same coefficients, the same latency and, sample for sample, the same
    output), computed without shifting a delay line per sample. Each channel
    keeps a linear history in front of its block, and every output sample of a
    filter gets its own vector lane that runs the framework's sum in the
    framework's order, so the result is bit for bit the framework's.

    A factor exponent of 0 makes a pass-through with no latency (the
    framework's one-times stage), 1 the two-times oversampler.

    Use: construct and initProcessing() off the audio thread; then per block
    processSamplesUp(), work on the returned high-rate block, and
    processSamplesDown(). Blocks must not be longer than the size given to
    initProcessing() (longer ones are cut to it). Nothing allocates after
    initProcessing(). */
class HalfBandOversampler
{
public:
    HalfBandOversampler (size_t numChannels, size_t factorExponent);

    /** Sizes the buffers for blocks of up to this many base-rate samples and resets. */
    void initProcessing (size_t maximumNumberOfSamplesBeforeOversampling);
    /** Clears the filter histories and the high-rate buffer. */
    void reset() noexcept;

    /** Filters the block up into the high-rate buffer and returns it (all of
        the oversampler's channels, twice the block's samples). Before
        initProcessing() it returns an empty block. */
    juce::dsp::AudioBlock<double> processSamplesUp (const juce::dsp::AudioBlock<const double>& input) noexcept;
    /** Filters the high-rate buffer back down into the block. */
    void processSamplesDown (juce::dsp::AudioBlock<double>& output) noexcept;

    /** Base-rate samples of delay of the round trip, as the framework reports it. */
    double getLatencyInSamples() const noexcept { return latency; }
    size_t getOversamplingFactor() const noexcept { return factor; }
    size_t getNumChannels() const noexcept { return numChannels; }

    /** The filters' coefficients (empty for the pass-through). */
    const std::vector<double>& getUpCoefficients() const noexcept   { return up.taps; }
    const std::vector<double>& getDownCoefficients() const noexcept { return down.taps; }

    /** One half-band filter's design, reduced to the terms its sum visits:
        for term t the sum adds (x[i - farOffsets[t]] + x[i - nearOffsets[t]])
        * pairTaps[t], in the order of t; the centre tap multiplies a single
        sample. */
    struct HalfBand
    {
        std::vector<double> taps;
        std::vector<double> pairTaps;
        std::vector<size_t> farOffsets, nearOffsets;
        double centreTap = 0.0;
        size_t historyLength = 0;
    };

private:
    void upChannel (const double* input, size_t channel, size_t numSamples) noexcept;
    void downChannel (double* output, size_t channel, size_t numSamples) noexcept;

    size_t numChannels;
    size_t factor;
    double latency = 0.0;
    HalfBand up, down;
    // The down filter's odd high-rate samples meet the centre tap this many
    // base-rate samples late.
    size_t centreDelay = 0;

    size_t maxBlockSize = 0;
    bool isReady = false;
    juce::AudioBuffer<double> highRate;
    // Per channel: the filter histories followed by room for one block.
    juce::AudioBuffer<double> upHistory, downEvenHistory, downOddHistory;
    std::vector<double> scratch;
};
