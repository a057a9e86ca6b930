#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A numeric readout of the compressor's gain reduction, polled every 40 ms.
    A rise shows at once and is held for 700 ms after the latest rise; then
    the readout falls linearly to the current value within five ticks. */
class GRDisplay : public juce::Component, public juce::MultiTimer
{
public:
    enum TimerIds { refreshTimer = 0, holdTimer = 10 };

    explicit GRDisplay (std::function<float()>&& gainReductionDb);

    /** The same readout drawn on the given frame image. */
    GRDisplay (std::function<float()>&& gainReductionDb, const juce::Image& frame);

    ~GRDisplay() override;

    void paint (juce::Graphics&) override;
    void timerCallback (int timerId) override;

    float getShownValue() const noexcept { return readout.getCurrentValue(); }
    bool isHolding() const noexcept { return holdReleased == 0; }

    static constexpr int refreshMs = 40;
    static constexpr int holdMs = 700;

private:
    std::function<float()> grGetter;
    int rampRate = 44100;
    juce::Image frameImage;
    juce::SmoothedValue<float> readout;
    float grDb = 0.0f;
    int holdReleased = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GRDisplay)
};
