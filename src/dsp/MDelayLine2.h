#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/** A stereo sample-by-sample delay with room for one second, used to keep dry,
    side-chain and parallel copies aligned with the latency of the wet path.
    The delay is a whole number of samples: fractional parts are dropped. */
class MDelayLine2
{
public:
    /** One second of storage per channel at the prepared rate; clears the history.
        The delay is kept, limited to what the new storage holds. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the history and restarts the positions; the delay stays. */
    void reset() noexcept;

    /** The delay of both channels from the next sample on: negative or NaN gives 0,
        anything longer than the storage gives one second minus one sample. */
    void setDelay (double newDelay) noexcept;

    double getDelay() const noexcept { return delay[0]; }
    int getCapacity() const noexcept { return totalSize; }

    /** Delays channels 0 and 1 in place; other channels, and channels that were
        not prepared, pass unchanged. A block and its delay that fit in the
        storage are moved as whole runs, with the results of the sample-by-sample
        form (bit for bit); a longer one goes sample by sample. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

private:
    double clampDelay (double d) const noexcept;
    void processChannel (double* samples, int numSamples, int channel) noexcept;
    void storeReversed (double* store, int start, const double* samples, int numSamples) const noexcept;
    void processSampleBySample (double* samples, int numSamples, int channel) noexcept;

    juce::AudioBuffer<double> ring;
    std::vector<int> writePos, readPos;
    std::array<double, 2> delay {};
    int totalSize = 501;
};
