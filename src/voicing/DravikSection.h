#pragma once

#include "voicing/Dravik.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

/** The processor's side of the compressor voicing: the block's channels are
    copied into a buffer with the module's channel count, trimmed by the
    module's input trim, processed (the trimmed copy is also the key) with
    denormals flushed to zero, and copied back over the block's first channels.

    The buffer is made at preparation; a block longer than that is processed
    in slices of the prepared size. */
class DravikSection
{
public:
    explicit DravikSection (Dravik& module) noexcept : dravik (module) {}

    /** Prepares the module for the rate and block size and sizes the section's buffer. Not while processing. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Processes the block in place (audio thread). Channels beyond the module's
        are left as they are; a missing channel enters the module as silence. */
    void process (juce::AudioBuffer<double>& block) noexcept;

private:
    void processSlice (juce::AudioBuffer<double>& block, int start, int numSamples) noexcept;
    void processTrimmed (juce::AudioBuffer<double>& slice) noexcept;

    Dravik& dravik;
    juce::AudioBuffer<double> sectionBuffer;

    JUCE_DECLARE_NON_COPYABLE (DravikSection)
};
