#include "dsp/MDelayLine.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
int oneSecondOfSamples (double sampleRate) noexcept
{
    if (! (sampleRate >= 1.0))
        return 0;

    return (int) std::min (sampleRate, (double) std::numeric_limits<int>::max() / 2);
}

int wrap (int index, int length) noexcept
{
    index %= length;
    return index < 0 ? index + length : index;
}
} // namespace

void MDelayLine::prepare (const juce::dsp::ProcessSpec& spec)
{
    maxBlockSize = juce::jmax (1, (int) spec.maximumBlockSize);
    numChannels = (int) spec.numChannels;
    maxDelayInSamples = oneSecondOfSamples (spec.sampleRate);

    ring.setSize (numChannels, maxDelayInSamples + maxBlockSize);
    setDelayInSamples (delayInSamples);
}

void MDelayLine::reset() noexcept
{
    ring.clear (0, juce::jmin (bufferSize, ring.getNumSamples()));
    writeIndex = 0;
}

void MDelayLine::setDelayInSamples (int delay) noexcept
{
    // Before prepare() there is no storage: remember the request, prepare() applies it.
    const auto limit = ring.getNumSamples() > 0 ? maxDelayInSamples : std::numeric_limits<int>::max() - 1;
    delayInSamples = juce::jlimit (0, limit, delay);
    bypassed = delayInSamples < 1;
    bufferSize = delayInSamples + maxBlockSize;
    reset();
}

void MDelayLine::process (juce::AudioBuffer<double>& buffer) noexcept
{
    if (bypassed || ring.getNumSamples() == 0)
        return;

    jassert (buffer.getNumChannels() <= numChannels);

    // A slice no longer than maxBlockSize never overwrites the part of the ring
    // that it still has to read, which is what lets a host block of any length through.
    for (int start = 0; start < buffer.getNumSamples(); start += maxBlockSize)
        processSlice (buffer, start, juce::jmin (maxBlockSize, buffer.getNumSamples() - start));
}

void MDelayLine::processSlice (juce::AudioBuffer<double>& buffer, int start, int count) noexcept
{
    const auto channels = juce::jmin (buffer.getNumChannels(), numChannels);
    const auto w = wrap (writeIndex, bufferSize);
    const auto r = wrap (writeIndex - delayInSamples, bufferSize);
    const auto firstWrite = juce::jmin (bufferSize - w, count);
    const auto firstRead = juce::jmin (bufferSize - r, count);

    for (int c = 0; c < channels; ++c)
    {
        auto* io = buffer.getWritePointer (c, start);
        auto* store = ring.getWritePointer (c);

        // Writing before reading makes delays shorter than the slice come out right.
        std::memcpy (store + w, io, sizeof (double) * (size_t) firstWrite);
        std::memcpy (store, io + firstWrite, sizeof (double) * (size_t) (count - firstWrite));

        std::memcpy (io, store + r, sizeof (double) * (size_t) firstRead);
        std::memcpy (io + firstRead, store, sizeof (double) * (size_t) (count - firstRead));
    }

    writeIndex = (w + count) % bufferSize;
}
