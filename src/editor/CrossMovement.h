#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Moves a partner slider the opposite way while the user drags a slider
    with the arming key (Shift) held, so the sum of the two stays the same:
    raising the input by 2 dB lowers an output fader by 2 dB. The movement is
    sampled every 100 ms while the mouse button is held; the partner's range
    limits its move. Listens to both sliders; never shown. */
class CrossMovement : public juce::Component, public juce::MultiTimer, public juce::Slider::Listener
{
public:
    /** a drives b; when bidirectional, b also drives a. Only Shift and
        Command are looked at: the coupler arms when exactly the keys of
        flags among them are held. The last argument asks for coupling in
        decibels of linear gains, which no control needs: it must be false. */
    CrossMovement (juce::Slider& a, juce::Slider& b, juce::ModifierKeys::Flags armingFlags, bool bidirectional,
                   bool linearGains = false);
    ~CrossMovement() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void sliderValueChanged (juce::Slider*) override {}
    void timerCallback (int timerId) override;

    /** One coupling step: moves partner by dragged's change since the last
        step; true when it moved the partner. */
    bool checkCrossMovement (juce::Slider& dragged, juce::Slider& partner);

    bool isActive() const noexcept { return active; }

    static constexpr int sampleTimer = 4;
    static constexpr int samplePeriodMs = 100;

private:
    juce::String draggedSliderName { "empty" };
    juce::Slider& sliderA;
    juce::Slider& sliderB;
    bool bidirectional;
    int modifierFlags;
    bool active = false;
    double lastDragged = 0.0, lastPartner = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossMovement)
};
