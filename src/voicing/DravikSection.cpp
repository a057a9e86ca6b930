/*
 * Feeds the compressor voicing from a host block. process cuts the block into slices no longer
 * than the section buffer. processSlice either wraps the block's own channels when their count
 * matches the module's, or copies them into the section buffer (zero-filling missing channels) and
 * back afterwards. processTrimmed applies the input trim and hands the slice to processWet.
 * prepare must run first, because it sizes the buffer that sets the slice length.
 */
#include "voicing/DravikSection.h"
#include "dsp/Slices.h"

void DravikSection::prepare (const juce::dsp::ProcessSpec& spec)
{
    dravik.prepareToPlay (spec);
    const auto& prepared = dravik.getSpec();
    // The buffer follows the spec the module kept after clamping, not the one requested, so its
    // channel count is the one processWet works on.
    sectionBuffer.setSize ((int) prepared.numChannels, (int) prepared.maximumBlockSize);
}

void DravikSection::process (juce::AudioBuffer<double>& block) noexcept
{
    const auto total = block.getNumSamples();
    const auto sliceLength = sectionBuffer.getNumSamples();

    forEachSlice (total, sliceLength, [&] (int start, int length) { processSlice (block, start, length); });
}

void DravikSection::processSlice (juce::AudioBuffer<double>& block, int start, int numSamples) noexcept
{
    const auto channels = sectionBuffer.getNumChannels();

    // A block with the prepared channels runs in place, without the copies.
    if (block.getNumChannels() == channels)
    {
        // This buffer refers to the block's own channel memory from start onwards and neither owns
        // nor copies it.
        juce::AudioBuffer<double> inPlace (block.getArrayOfWritePointers(), channels, start, numSamples);
        processTrimmed (inPlace);
        return;
    }

    juce::AudioBuffer<double> slice (sectionBuffer.getArrayOfWritePointers(), channels, 0, numSamples);

    for (int c = 0; c < channels; ++c)
    {
        if (c < block.getNumChannels())
            slice.copyFrom (c, 0, block, c, start, numSamples);
        else
            slice.clear (c, 0, numSamples);
    }

    processTrimmed (slice);

    for (int c = 0; c < std::min (channels, block.getNumChannels()); ++c)
        block.copyFrom (c, start, slice, c, 0, numSamples);
}

void DravikSection::processTrimmed (juce::AudioBuffer<double>& slice) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    const auto trimDb = dravik.getControl (Dravik::inTrim);
    // At or below -100 dB the trim gives a gain of zero, which silences the slice.
    slice.applyGain ((double) juce::Decibels::decibelsToGain (trimDb, -100.0f));
    dravik.processWet (slice);
}
