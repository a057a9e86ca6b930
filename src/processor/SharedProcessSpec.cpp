/*
 * Publishes a process spec without locks: each store brackets its three writes with two counter
 * increments, and load retries until no store overlapped its reads.
 */
#include "processor/SharedProcessSpec.h"

void SharedProcessSpec::store (const juce::dsp::ProcessSpec& spec) noexcept
{
    sequence.fetch_add (1);
    rate.store (spec.sampleRate);
    blockSize.store (spec.maximumBlockSize);
    channels.store (spec.numChannels);
    sequence.fetch_add (1);
}

juce::dsp::ProcessSpec SharedProcessSpec::load() const noexcept
{
    for (;;)
    {
        const auto before = sequence.load();
        const juce::dsp::ProcessSpec spec { rate.load(), blockSize.load(), channels.load() };

        if ((before & 1u) == 0 && sequence.load() == before)
            return spec;
    }
}
