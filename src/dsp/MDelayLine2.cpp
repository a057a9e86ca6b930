#include "dsp/MDelayLine2.h"

#include <algorithm>
#include <cstring>
#include <limits>

void MDelayLine2::prepare (const juce::dsp::ProcessSpec& spec)
{
    // A rate below 1 Hz (or not a number) would leave no room at all; keep one slot.
    const auto rate = spec.sampleRate;
    totalSize = rate >= 1.0 ? (int) juce::jmin (rate, (double) std::numeric_limits<int>::max()) : 1;

    ring.setSize ((int) spec.numChannels, totalSize);
    writePos.assign (spec.numChannels, 0);
    readPos.assign (spec.numChannels, 0);

    for (auto& d : delay)
        d = clampDelay (d);

    reset();
}

void MDelayLine2::reset() noexcept
{
    ring.clear();
    std::fill (writePos.begin(), writePos.end(), 0);
    std::fill (readPos.begin(), readPos.end(), 0);
}

double MDelayLine2::clampDelay (double d) const noexcept
{
    if (! (d > 0.0))
        return 0.0;

    return juce::jmin (d, (double) (totalSize - 1));
}

void MDelayLine2::setDelay (double newDelay) noexcept
{
    const auto d = clampDelay (newDelay);
    delay[0] = d;
    delay[1] = d;
}

void MDelayLine2::process (juce::AudioBuffer<double>& buffer) noexcept
{
    const auto channels = juce::jmin (buffer.getNumChannels(), ring.getNumChannels(), (int) delay.size());
    jassert (channels == juce::jmin (buffer.getNumChannels(), (int) delay.size()));

    for (int c = 0; c < channels; ++c)
        processChannel (buffer.getWritePointer (c), buffer.getNumSamples(), c);
}

void MDelayLine2::processChannel (double* samples, int numSamples, int channel) noexcept
{
    const auto d = (int) delay[(size_t) channel];
    auto& w = writePos[(size_t) channel];
    auto& r = readPos[(size_t) channel];

    // The block form reads the d slots above the write position while it
    // writes the block below it: they must not overlap around the ring.
    if (w != r || numSamples + d >= totalSize)
    {
        processSampleBySample (samples, numSamples, channel);
        return;
    }

    auto* store = ring.getWritePointer (channel);
    const auto start = w;
    storeReversed (store, start, samples, numSamples);

    // Sample i is the one from d samples ago: this block's own from d on, the
    // ring's before that (slot start + d - i, written d - i samples before the block).
    if (numSamples > d)
        std::memmove (samples + d, samples, (size_t) (numSamples - d) * sizeof (double));

    for (int i = 0; i < std::min (d, numSamples); ++i)
    {
        const auto at = start + d - i;
        samples[i] = store[at >= totalSize ? at - totalSize : at];
    }

    w = r = start >= numSamples ? start - numSamples : start - numSamples + totalSize;
}

// Sample i into slot start - i, around the ring: the positions walk downwards.
void MDelayLine2::storeReversed (double* store, int start, const double* samples, int numSamples) const noexcept
{
    const auto beforeWrap = std::min (numSamples, start + 1);

    for (int i = 0; i < beforeWrap; ++i)
        store[start - i] = samples[i];

    for (int i = beforeWrap; i < numSamples; ++i)
        store[start - i + totalSize] = samples[i];
}

// The plain form: one slot written and one read per sample.
void MDelayLine2::processSampleBySample (double* samples, int numSamples, int channel) noexcept
{
    auto* store = ring.getWritePointer (channel);
    const auto d = (int) delay[(size_t) channel];
    auto w = writePos[(size_t) channel];
    auto r = readPos[(size_t) channel];

    // Both positions walk downwards together, so reading d slots above the
    // position just written gives the sample from d samples ago.
    for (int i = 0; i < numSamples; ++i)
    {
        store[w] = samples[i];
        w = (w == 0 ? totalSize : w) - 1;

        const auto at = d + r;
        samples[i] = store[at >= totalSize ? at - totalSize : at];
        r = (r == 0 ? totalSize : r) - 1;
    }

    writePos[(size_t) channel] = w;
    readPos[(size_t) channel] = r;
}
