#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps two sliders (the output faders) at a fixed distance while the link
    is on: moving one moves the other by the same amount. The distance is the
    one they had when the link was last switched. Never shown. */
class SliderLinker : public juce::Component, public juce::Slider::Listener
{
public:
    SliderLinker (juce::Slider& a, juce::Slider& b);
    ~SliderLinker() override;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void sliderValueChanged (juce::Slider*) override;

    /** Switches the link and captures the present distance, on or off. */
    void enableLink (bool on);

    bool isLinked() const noexcept { return linkEnabled; }
    float getOffset() const noexcept { return offset; }

private:
    juce::Slider& sliderA;
    juce::Slider& sliderB;
    bool linkEnabled = false;
    float lastA = 0.0f, lastB = 0.0f;
    float offset = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLinker)
};
