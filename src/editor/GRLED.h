#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A lamp whose brightness follows the compressor's gain reduction, polled
    every 40 ms. It keeps repainting while its level falls back to zero. */
class GRLED : public juce::Component, public juce::MultiTimer
{
public:
    explicit GRLED (std::function<float()>&& gainReductionDb);

    /** The same lamp drawn from the given strip (dark and lit frame). */
    GRLED (std::function<float()>&& gainReductionDb, const juce::Image& lampStrip);

    ~GRLED() override;

    void paint (juce::Graphics&) override;
    void timerCallback (int timerId) override;

    /** Opacity of the lit lamp for a reduction: full at 6 dB and more. */
    static float brightness (float grDb);

    float getLevel() const noexcept { return level.getCurrentValue(); }
    float getReading() const noexcept { return grDb; }

    static constexpr int refreshMs = 40;

    // Set by the panel while the compressor is out.
    int off = 0;

private:
    std::function<float()> grGetter;
    int frameCount = 2;
    int rampRate = 44100;
    juce::Array<juce::Image> frames;
    juce::SmoothedValue<float> level;
    float grDb = 0.0f;
    float previousGrDb = -99.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GRLED)
};
