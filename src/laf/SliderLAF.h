#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace LAFs
{
/** Draws one slider of the panel from artwork and adds the panel's slider
    behaviours: film-strip knobs and switches, the output fader's LED ladder,
    lamp selectors set by clicking a lamp, controls that step on clicks, and a
    value label that fades in, holds and fades out.

    One object serves one slider. The owner gives it to the slider with
    setLookAndFeel and writes the placement fields from its layout; the look
    attaches itself to the slider at the next draw after needsAttach is set.
    The Component base only lets it listen to the slider's mouse events. */
class SliderLAF : public juce::Component,
                  public juce::LookAndFeel_V4,
                  public juce::MultiTimer,
                  public juce::Label::Listener,
                  public juce::KeyListener,
                  public juce::Slider::Listener
{
public:
    enum SliderModes : juce::int32 { continuous = 0, selector = 1, stepped = 2 };

    enum SliderTypes : juce::int32
    {
        frameworkLook = 0,
        compressorKnob = 11,
        ledFader = 12,
        lowPassSelector = 13,
        highPassSelector = 14,
        ratioSelector = 15,
        inputKnob = 16,
        biasKnob = 17,
        eqFrequency = 18,
        eqGain = 19,
        summingSwitch = 20,
        voicingSwitch = 21,
        lineAmpSwitch = 22,
        lineAmpMode = 23,
        lowBandType = 24,
        highBandType = 25,
        gainMultiplier = 26,
        eqTrim = 29,
        punch = 30
    };

    enum TimerIds { fadeInTimer = 0, fadeOutTimer = 1, holdTimer = 2 };

    /** The images a look draws from: the film strip (the cap for the LED
        fader), the fader's eleven LED strips top LED first, and the lamp
        strips of the selectors (one per cell for 13 and 14, one for 15). */
    struct Art
    {
        juce::Image strip;
        juce::Array<juce::Image> ledStrips;
        juce::Array<juce::Image> lampStrips;

        static Art embedded (SliderTypes type);
    };

    SliderLAF (SliderTypes type, SliderModes mode);

    /** The same look drawn from the given images instead of the embedded ones. */
    SliderLAF (SliderTypes type, SliderModes mode, const Art& art);

    ~SliderLAF() override;

    // Mouse events of the attached slider.
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float proportion,
                           float startAngle, float endAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void timerCallback (int timerId) override;

    void labelTextChanged (juce::Label*) override {}
    void editorShown (juce::Label*, juce::TextEditor&) override {}
    void editorHidden (juce::Label*, juce::TextEditor&) override {}

    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    void sliderValueChanged (juce::Slider*) override;

    /** Shows every lamp unlit (the panel's bypass) or lit as the value says. */
    void setLightsOff (bool off);

    SliderTypes getSliderType() const noexcept { return sliderType; }
    SliderModes getSliderMode() const noexcept { return sliderMode; }
    juce::Rectangle<float> getImageArea() const noexcept { return imageArea; }
    juce::Label* getValueLabel() const noexcept { return valueLabel.getComponent(); }

    // Placement and options, written by the owner's layout.
    bool showValueLabel = true;
    int clickPositions = 3;
    juce::Point<float> componentSize { 90.0f, 90.0f };
    juce::Point<float> imageSize;
    juce::Point<float> imageCentre;
    bool needsAttach = true;
    bool clickStepping = true;
    int labelOnInteraction = 0;

    // The LED centres as fractions of the control height, top LED first.
    static constexpr std::array<double, 11> ledLevels { 0.07924, 0.145519, 0.2189, 0.305, 0.3788, 0.44262,
                                                        0.50644, 0.5803, 0.6663, 0.74, 0.806 };

private:
    enum Cell { topLeft = 0, topRight, bottomLeft, bottomRight, noCell = -1 };

    void attachTo (juce::Slider&);
    void detach();
    void updateImageArea();
    void drawFrame (juce::Graphics&, int index);
    void drawLedFader (juce::Graphics&, float proportion);
    void drawCellLamps (juce::Graphics&, int value);
    void drawUpperLowerLamps (juce::Graphics&, int value);
    std::array<juce::Rectangle<float>, 4> lampCells() const;
    Cell cellAt (juce::Point<float>) const;
    Cell litCell (int value) const;
    int cellValue (Cell) const;
    int offValue() const;
    void stepValue (juce::Slider&, bool forward);
    void selectLamp (juce::Slider&, juce::Point<float> position);
    void showLabelNow (juce::Slider&);
    void startFadeIn();
    void hover (bool isMove);
    bool labelInUse (juce::Label&) const;
    void fadeIn (juce::Label&);
    void hold (juce::Label&);
    void fadeOut (juce::Label&);
    void repaintAttached();

    SliderModes sliderMode;
    SliderTypes sliderType;
    int frameCount = 0;
    juce::Array<juce::Image> frames;
    juce::Rectangle<float> imageArea;
    juce::Component::SafePointer<juce::Label> valueLabel;
    juce::Component::SafePointer<juce::Slider> attachedSlider;
    juce::Font labelFont { 17.0f, juce::Font::plain };
    std::array<juce::Array<juce::Image>, 11> ledImages;
    juce::Rectangle<float> ledArea;
    std::array<int, 4> lampToggles {};
    std::array<juce::Array<juce::Image>, 6> lampImages;
    int lightsOff = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLAF)
};
} // namespace LAFs
