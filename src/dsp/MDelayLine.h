#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

/** Delays every channel of a buffer by a whole number of samples, a block at a
    time. Used to line up paths that skip a stage with latency.

    Storage for the longest allowed delay (one second at the prepared rate) is
    made in prepare(), so changing the delay later never allocates. */
class MDelayLine
{
public:
    /** Sizes the ring for the ProcessSpec and restarts the current delay with silence. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the history; the delay stays. */
    void reset() noexcept;

    /** Restarts the delay with silence. Negative delays count as 0 (pass through);
        delays longer than one second of the prepared rate are limited to it. */
    void setDelayInSamples (int delay) noexcept;

    int getDelayInSamples() const noexcept { return delayInSamples; }
    int getMaxDelayInSamples() const noexcept { return maxDelayInSamples; }

    /** Delays the buffer in place. Blocks longer than the prepared maximum are
        handled in slices; channels beyond the prepared count pass unchanged. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

private:
    void processSlice (juce::AudioBuffer<double>& buffer, int start, int count) noexcept;

    int maxBlockSize = 0;
    int numChannels = 0;
    int maxDelayInSamples = 0;
    juce::AudioBuffer<double> ring;
    int bufferSize = 0;
    int delayInSamples = 0;
    int writeIndex = 0;
    bool bypassed = true;
};
