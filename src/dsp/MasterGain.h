#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** A gain stage that moves linearly from the gain of the previous block to the
    current target across one block, so gain changes never click.

    The target may be written from any thread. process() reads it once, at the
    start of the block, and ends the block exactly there; a target written while
    a block runs becomes the next block's ramp target. */
class MasterGain
{
public:
    /** Ramp to this gain across the next block. */
    void setGain (double gain) noexcept { newGain.store (gain); }

    /** Apply this gain from the next block on without a ramp (for preparation). */
    void setGainImmediately (double gain) noexcept
    {
        newGain.store (gain);
        lastGain.store (gain);
    }

    /** The gain the next block starts its ramp from; the target stays. */
    void setCurrentGain (double gain) noexcept { lastGain.store (gain); }

    double getTargetGain() const noexcept { return newGain.load(); }
    double getCurrentGain() const noexcept { return lastGain.load(); }

    /** Applies the ramp to every channel (channel -1) or to the one channel given.
        The gain moves to the target even when nothing is multiplied (an empty or
        cleared buffer, a channel the buffer lacks). */
    void process (juce::AudioBuffer<double>& buffer, int channel = -1) noexcept;

private:
    static void applyRamp (double* samples, int numSamples, double start, double step) noexcept;
    static void applyConstant (double* samples, int numSamples, double gain) noexcept;

    float trim = 1.0f;
    std::atomic<double> newGain { 1.0 };
    std::atomic<double> lastGain { 1.0 };
};
