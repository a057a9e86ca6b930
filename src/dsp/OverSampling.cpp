/*
 * Implements a fixed two-times oversampler and the float and double buffer copies it uses.
 * prepare() sizes the hold interpolators and the single-precision buffers and designs both
 * decimators; process() copies a block to float, holds each sample for two high-rate samples and
 * widens the result into the caller's buffer; decimator() filters one or two channels back down.
 * prepare() must run before either call.
 */
#include "dsp/OverSampling.h"

#include <cmath>

namespace
{
// Copies only the overlap of the two buffers; channels or samples the destination has beyond the
// source are left as they were.
template <typename From, typename To>
void copyConverting (const juce::AudioBuffer<From>& source, juce::AudioBuffer<To>& destination) noexcept
{
    const auto channels = juce::jmin (source.getNumChannels(), destination.getNumChannels());
    const auto samples = juce::jmin (source.getNumSamples(), destination.getNumSamples());

    for (int c = 0; c < channels; ++c)
    {
        const auto* in = source.getReadPointer (c);
        auto* out = destination.getWritePointer (c);

        for (int i = 0; i < samples; ++i)
            out[i] = static_cast<To> (in[i]);
    }
}
} // namespace

void convertDoubleBufferToFloat (const juce::AudioBuffer<double>& source, juce::AudioBuffer<float>& destination) noexcept
{
    copyConverting (source, destination);
}

void convertFloatBufferToDouble (const juce::AudioBuffer<float>& source, juce::AudioBuffer<double>& destination) noexcept
{
    copyConverting (source, destination);
}

juce::AudioBuffer<float> convertDoubleBufferToFloat (const juce::AudioBuffer<double>& source)
{
    juce::AudioBuffer<float> copy (source.getNumChannels(), source.getNumSamples());
    copy.clear();
    copyConverting (source, copy);
    return copy;
}

void OverSampling::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The factor is set back to two on every preparation, and step, the hold's input advance per
    // output sample, follows as 0.5.
    factor = 2.0f;
    step = 1.0f / factor;

    // A rate that is not positive cannot place the filter; keep the last good one.
    if (spec.sampleRate > 0.0 && std::isfinite (spec.sampleRate))
        sampleRate = spec.sampleRate;

    // A zero block size would leave the buffers empty, so at least one sample is kept.
    maxBlockSize = juce::jmax (1, (int) spec.maximumBlockSize);
    numChannels = (int) spec.numChannels;

    interpolators = std::make_unique<juce::Interpolators::ZeroOrderHold[]> ((size_t) numChannels);
    floatInput.setSize (numChannels, maxBlockSize);
    workBuffer.setSize (numChannels, getHighRateBlockSize());

    // Both are designed even for one channel, so a two-channel high-rate buffer
    // never meets an empty filter.
    for (auto& d : decimators)
        d.initialize (sampleRate, (double) cutoffRatio * sampleRate, (unsigned) factor, (unsigned) filterOrder);

    reset();
}

void OverSampling::reset() noexcept
{
    for (int c = 0; c < numChannels && interpolators != nullptr; ++c)
        interpolators[(size_t) c].reset();

    for (auto& d : decimators)
        d.reset();

    floatInput.clear();
    workBuffer.clear();
}

int OverSampling::getLatencyInSamples() const noexcept
{
    // The centre of the linear-phase FIR, counted at the base rate.
    const auto centre = (filterOrder + (filterOrder & 1)) / 2;
    // With filterOrder 80 the centre is 40 high-rate samples, 20 at the base rate; an odd order
    // such as 81 rounds up to 41, which also gives 20.
    return centre / (int) factor;
}

void OverSampling::process (const juce::AudioBuffer<double>& input, juce::AudioBuffer<double>& highRate) noexcept
{
    jassert (input.getNumSamples() <= maxBlockSize);
    jassert (input.getNumChannels() <= numChannels);

    const auto n = juce::jmin (input.getNumSamples(), maxBlockSize);
    const auto channels = juce::jmin (input.getNumChannels(), numChannels);

    // Cleared each block so that samples past the 2n written by the hold read as zero.
    workBuffer.clear();

    if (interpolators == nullptr)
    {
        // Not prepared: there is nothing to hold the signal in.
        highRate.clear();
        return;
    }

    // The hold runs in single precision, on a copy made in buffers sized at preparation.
    convertDoubleBufferToFloat (input, floatInput);

    // With a step of 0.5 each input sample fills two outputs: a block of n = 512 gives 1024
    // high-rate samples per channel.
    for (int c = 0; c < channels; ++c)
        interpolators[(size_t) c].process ((double) step,
                                           floatInput.getReadPointer (c),
                                           workBuffer.getWritePointer (c),
                                           (int) (factor * (float) n));

    // Sized to match the work buffer, reallocating only when highRate lacks room, so the copy that
    // follows fills every channel and sample.
    highRate.setSize (workBuffer.getNumChannels(), workBuffer.getNumSamples(), false, false, true);
    convertFloatBufferToDouble (workBuffer, highRate);
}

void OverSampling::decimator (juce::AudioBuffer<double>& output, const juce::AudioBuffer<double>& highRate) noexcept
{
    const auto channels = highRate.getNumChannels();

    // There are only two decimators, so any other channel count leaves output untouched.
    if (channels != 1 && channels != 2)
        return;

    jassert (output.getNumSamples() * (int) factor <= highRate.getNumSamples());
    // Clamped so no read goes past highRate: 512 output samples need 1024 high-rate ones; with
    // only 900 available, n falls to 450.
    const auto n = juce::jmin (output.getNumSamples(), highRate.getNumSamples() / (int) factor);

    for (int c = 0; c < juce::jmin (channels, output.getNumChannels()); ++c)
        decimators[(size_t) c].decimate (highRate.getReadPointer (c), output.getWritePointer (c), (size_t) n);
}
