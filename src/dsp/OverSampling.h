#pragma once

#include "dsp/Decimator.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

/** A fixed two-times oversampler for saturating stages. Up-sampling holds each
    input sample for two output samples (in single precision); down-sampling is a
    linear-phase windowed-sinc FIR per channel. The FIR's shape is part of the
    sound, so this is used in place of the framework's half-band oversampler.

    Per block: process() into a high-rate buffer, the owner's high-rate work,
    then decimator() back. Everything is sized in prepare(); the high-rate buffer
    handed in is resized only when it has too little room, so an owner that sizes
    it with getNumChannels() x getHighRateBlockSize() at preparation keeps the
    audio thread free of allocation. */
class OverSampling
{
public:
    /** One or two channels get a decimator; more channels are up-sampled only. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the hold state and the filter histories. */
    void reset() noexcept;

    /** Up-samples input into highRate, which ends up numChannels x (2 x maxBlockSize)
        with the first 2n samples holding the signal and the rest zero. Only the
        first maxBlockSize samples of a longer block are taken. */
    void process (const juce::AudioBuffer<double>& input, juce::AudioBuffer<double>& highRate) noexcept;

    /** Filters and down-samples highRate (one or two channels; other counts are
        ignored) into output's channels of the same index, producing output's
        sample count from twice as many high-rate samples. */
    void decimator (juce::AudioBuffer<double>& output, const juce::AudioBuffer<double>& highRate) noexcept;

    /** The whole-sample delay of process() followed by decimator(), at the base rate. */
    int getLatencyInSamples() const noexcept;

    int getFactor() const noexcept { return (int) factor; }
    int getNumChannels() const noexcept { return numChannels; }
    int getHighRateBlockSize() const noexcept { return (int) ((float) maxBlockSize * factor); }
    const Decimator<double>& getDecimator (size_t channel) const noexcept { return decimators[channel]; }

private:
    float factor = 2.0f;
    float step = 0.5f;
    float cutoffRatio = 0.43f;
    int filterOrder = 80;
    std::unique_ptr<juce::Interpolators::ZeroOrderHold[]> interpolators;
    juce::AudioBuffer<float> floatInput;
    juce::AudioBuffer<float> workBuffer;
    std::array<Decimator<double>, 2> decimators;
    double sampleRate = 44100.0;
    int maxBlockSize = 512;
    int numChannels = 1;
};

/** Copies as many channels and samples as both buffers hold, converting the sample
    type; the destination keeps its size and nothing is allocated. */
void convertDoubleBufferToFloat (const juce::AudioBuffer<double>& source, juce::AudioBuffer<float>& destination) noexcept;
void convertFloatBufferToDouble (const juce::AudioBuffer<float>& source, juce::AudioBuffer<double>& destination) noexcept;

/** A new single-precision copy of the same size. Allocates: not for the audio thread. */
juce::AudioBuffer<float> convertDoubleBufferToFloat (const juce::AudioBuffer<double>& source);
