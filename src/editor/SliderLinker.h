#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps two sliders (the output faders) at a fixed distance while the link
    is on: the user moving one moves the other by the same amount. The
    distance is the one they had when the link was last switched. Never shown.

    Only the user's own gestures on a slider couple: a drag, the wheel, a
    typed value, a double-click reset (the framework brackets each of them
    with a drag start and end). A value that reaches a slider from outside
    (host automation, a state or preset load, A/B) moves that slider alone,
    so what the plug-in plays never depends on whether its window is open. */
class SliderLinker : public juce::Component, public juce::Slider::Listener
{
public:
    SliderLinker (juce::Slider& a, juce::Slider& b);
    ~SliderLinker() override;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    /** Switches the link and captures the present distance, on or off. */
    void enableLink (bool on);

    bool isLinked() const noexcept { return linkEnabled; }
    float getOffset() const noexcept { return offset; }

private:
    void moveFollower (juce::Slider& follower, double value);

    juce::Slider& sliderA;
    juce::Slider& sliderB;
    juce::Slider* gestureSlider = nullptr;
    // The slider the link itself moved last, until its change comes back:
    // that echo still belongs to the user's gesture (at the end of a range
    // it pulls the dragged fader back to the distance).
    juce::Slider* echoSlider = nullptr;
    bool linkEnabled = false;
    float lastA = 0.0f, lastB = 0.0f;
    float offset = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLinker)
};
