#pragma once

#include "dsp/MCompressor.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

/** A two-stage peak limiter: a gentle 4:1 stage above -1 dBFS with a 2 ms attack
    and 200 ms release, then a 1000:1 stage with an instant attack at the set
    threshold and release. Both stages run the plain hard-knee gain computer.

    Threads: the threshold and release may be set from any thread; the stages
    take them at the start of the next block. */
template <typename SampleType>
class MLimiter
{
public:
    MLimiter();

    /** Prepares both stages, applies the settings and clears the state. */
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    //==========================================================================
    // Any thread
    /** The ceiling of the second stage, in dBFS. */
    void setThreshold (double dB) noexcept;
    void setRelease (double ms) noexcept;
    double getThreshold() const noexcept { return thresholdDb.load(); }
    double getRelease() const noexcept   { return releaseMs.load(); }

    /** Hands the fixed first-stage settings and the set threshold and release to the stages. */
    void update() noexcept;

    //==========================================================================
    // Audio thread
    /** Limits every channel in place: the whole block through the first stage,
        then through the second. A bypassed context is left as it is. */
    void process (const juce::dsp::ProcessContextReplacing<SampleType>& context) noexcept;

    /** The gains applied to the last sample of the last block by each stage. */
    float getFirstStageGain() const noexcept  { return firstStage.getGainFactor(); }
    float getSecondStageGain() const noexcept { return secondStage.getGainFactor(); }

private:
    MCompressor<SampleType> firstStage, secondStage;
    std::atomic<double> thresholdDb { 0.0 }, releaseMs { 10.0 };

    JUCE_DECLARE_NON_COPYABLE (MLimiter)
};
