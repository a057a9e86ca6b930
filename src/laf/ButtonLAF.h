#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace LAFs
{
/** Draws one toggle button from a strip of artwork frames (frame 0 the off
    face, frame 1 the on face) and adds two timed lights: a momentary button
    that drops back to off shortly after release, and a blinking lit face.

    One object serves one button (only the invisible type 0 may be shared).
    The owner gives it to the button with setLookAndFeel and writes the
    placement fields from its layout; the look attaches itself to the button
    at the next draw after needsAttach is set. The Component base only lets it
    listen to the button's mouse events; it is never shown. */
class ButtonLAF : public juce::Component,
                  public juce::LookAndFeel_V4,
                  public juce::MultiTimer,
                  public juce::Button::Listener
{
public:
    enum ButtonTypes : juce::int32
    {
        clickArea = 0,
        inOut = 4,
        sideChainHighPass = 5,
        bypass = 6,
        polarity = 7,
        oversampling = 9,
        theme = 18,
        abSelect = 19,
        abCopy = 20,
        options = 21,
        presetSave = 25,
        presetSaveAs = 26,
        presetPrevious = 27,
        presetNext = 28,
        windowSize = 29,
        linkFaders = 41,
        meterPosition = 48,
        widener = 50,
        smooth = 51
    };

    enum TimerIds { momentaryTimer = 3, blinkTimer = 4 };

    ButtonLAF (ButtonTypes type, bool blink, bool momentary);

    /** The same look drawn from the given strip instead of the embedded one. */
    ButtonLAF (ButtonTypes type, bool blink, bool momentary, const juce::Image& strip);

    ~ButtonLAF() override;

    void mouseUp (const juce::MouseEvent&) override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    void timerCallback (int timerId) override;

    void buttonClicked (juce::Button*) override {}

    /** Shows the on face unlit (off non-zero) or lit again (off zero). */
    void setLightsOff (int off);

    /** A/B copy button only: the frame pair that shows the copy direction,
        frames 2 and 3 while abState is non-zero, else 0 and 1. The caller
        repaints. */
    void changeImageOfLAF (int abState, int = 0);

    ButtonTypes getButtonType() const noexcept { return buttonType; }
    juce::Rectangle<float> getImageArea() const noexcept { return imageArea; }

    // Placement, written by the owner's layout.
    juce::Point<float> componentSize { 90.0f, 90.0f };
    juce::Point<float> imageSize;
    juce::Point<float> imageCentre;
    bool needsAttach = true;
    int momentaryResetMs = 300;

private:
    void attachTo (juce::Button&);
    void detach();
    void cutFrames();
    void repaintAttached();

    ButtonTypes buttonType;
    bool blinkPhase = true;
    bool blink;
    juce::Component::SafePointer<juce::Button> attachedButton;
    bool momentary;
    int frameCount;
    juce::Array<juce::Image> frames;
    juce::Image strip;
    juce::Image onImage, offImage;
    juce::Rectangle<float> imageArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLAF)
};
} // namespace LAFs
