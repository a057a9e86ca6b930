#pragma once

#include "dsp/DCBlockerCorner.h"
#include "dsp/Losset.h"
#include "dsp/O2.h"
#include "dsp/Stk.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

/** Two saturation stages in series with a small output trim: part of the
    processor's fixed drive chain. The owner chooses the stages' shapers and
    volumes; the container gives them its own DC-blocker corner. */
class Soul
{
public:
    Soul (const stk::Stk* rateSource, DCBlockerCorner* sharedCorner);

    /** Prepares both stages with the container's corner, which also becomes the instance's corner. */
    void prepare (double sampleRate);

    /** Losset::reset() on both stages. */
    void reset() noexcept;

    /** Every channel through the second stage, then through the first, then the output trim. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    /** stage.renderBlock() on the buffer, then process(): the same result bit
        for bit, with the recursions of the stages in series run side by side. */
    void processAfter (Losset& stage, juce::AudioBuffer<double>& buffer) noexcept;

    /** processAfter (stage, buffer), then pair.process (buffer): the same result
        bit for bit, with the recursions of all their stages side by side. */
    void processAfterThen (Losset& stage, O2& pair, juce::AudioBuffer<double>& buffer) noexcept;

    Losset& getFirst() noexcept  { return *first; }
    Losset& getSecond() noexcept { return *second; }

    float getOutputTrimDb() const noexcept { return outputTrimDb; }
    float getDCBlockerFc() const noexcept  { return dcBlockerFc; }

private:
    DCBlockerCorner* sharedCorner;
    std::unique_ptr<Losset> first, second;
    float outputTrimDb = -0.1f;
    float dcBlockerFc = 20.0f;
    float outputTrim;

    JUCE_DECLARE_NON_COPYABLE (Soul)
};
