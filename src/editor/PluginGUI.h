#pragma once

#include "editor/ComponentMask.h"
#include "editor/CrossMovement.h"
#include "editor/GRDisplay.h"
#include "editor/GRLED.h"
#include "editor/IOMeter.h"
#include "editor/PanelEnvironment.h"
#include "editor/PanelLayout.h"
#include "editor/SliderLinker.h"
#include "laf/ButtonLAF.h"
#include "laf/SliderLAF.h"
#include "presets/PresetManagerGui.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class PluginProcessor;

/** The control surface of the window: every knob, switch, lamp selector,
    meter and click zone, bound to its parameter, laid out from the panel's
    layout table and scaled to the window on every resize.

    The panel owns its controls, one look per control, the meters, the click
    masks and couplers and the parameter attachments. What it adds on top of
    the attachments: the voicing switches' click zones and flashes, the A/B
    comparison, the equaliser's click points and momentary band mute, the
    lamps that go dark while bypassed, the saved meter positions and window
    size, and the theme toggle. */
class PluginGUI : public juce::AudioProcessorEditor,
                  public juce::Button::Listener,
                  public juce::Slider::Listener,
                  public juce::MultiTimer
{
public:
    using Control = PanelLayout::Control;

    explicit PluginGUI (PluginProcessor&);
    PluginGUI (PluginProcessor&, PanelEnvironment);
    ~PluginGUI() override;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    // The window paints the background; the panel only paints over its children.
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void timerCallback (int timerId) override;

    /** Stores the panel's pixel size as the window size to open with next time. */
    void saveCurrentPluginWindowSize();

    // The flashes of the voicing choices, in the order of their images.
    enum Flash { ombraFlash = 0, creskFlash, lineAmpOnFlash, lineAmpOffFlash, x2Flash, x8Flash };
    void flashOmbra()      { startFlash (ombraFlash); }
    void flashCresk()      { startFlash (creskFlash); }
    void flashLineAmpOn()  { startFlash (lineAmpOnFlash); }
    void flashLineAmpOff() { startFlash (lineAmpOffFlash); }
    void flashx2()         { startFlash (x2Flash); }
    void flashx8()         { startFlash (x8Flash); }

    /** The momentary band mute: mutes the knobs' band while the listen keys
        are held with the pointer over one of them; brings it back once the
        keys are released. */
    void disableParam (juce::Component& freqKnob, juce::Component& gainKnob);
    void enableParam (juce::Component& freqKnob, juce::Component& gainKnob);

    //==========================================================================
    // The controls by their place in the layout table. Asking for a control of
    // another kind (a slider as a button) is a programming error.
    juce::Component& component (Control) const;
    juce::ToggleButton& button (Control) const;
    juce::Slider& slider (Control) const;
    LAFs::ButtonLAF& buttonLook (Control) const;
    LAFs::SliderLAF& sliderLook (Control) const;
    IOMeter& levelMeter (bool right) const;
    GRLED& gainReductionLamp() const;
    GRDisplay& gainReductionDisplay() const;
    PresetManagerGui* getPresetBar() const noexcept { return presetBar.get(); }
    SliderLinker& getOutputLinker() noexcept { return *outputLinker; }
    juce::TextButton& getInfoDumpButton() noexcept { return infoDumpButton; }

    // The click points around an equaliser frequency or gain knob.
    const juce::OwnedArray<juce::ToggleButton>& clickPoints (Control knob) const;

    float getFlashOpacity (Flash flash) const noexcept { return flashOpacity[(size_t) flash]; }
    float getScHpLabelOpacity() const noexcept { return scHpLabelOpacity; }
    // Pixels: the strip under the S/C HP button where "80 Hz" shows.
    juce::Rectangle<int> scHpLabelArea() const;

    int getNumAttachments() const noexcept { return (int) attachments.size(); }

    // The background the window paints behind the panel (the theme's).
    juce::Image backgroundImage;

    static constexpr int stateTimer = 0, stateTimerMs = 500;
    static constexpr int bandMuteTimer = 7, bandMuteTimerMs = 200;
    static constexpr int scHpLabelMs = 2000, flashStepMs = 100;

private:
    static constexpr size_t controlCount = PanelLayout::controlCount;
    static constexpr size_t clickPointKnobCount = 8;
    static constexpr int flashCount = PanelLayout::flashCount;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using Attachment = std::variant<std::unique_ptr<SliderAttachment>, std::unique_ptr<ButtonAttachment>>;

    void createLooks();
    void createControls();
    void createCouplers();
    void createAttachments();
    void setUpChildren();
    void setUpChild (Control);
    void setUpABButtons();
    void setUpMeterPositionButtons();
    void setUpClickPoints();

    void setupSlider (juce::Slider&, LAFs::SliderLAF&);
    void setupButton (juce::ToggleButton&, juce::LookAndFeel&);
    void setupButtonArray (juce::OwnedArray<juce::ToggleButton>& points, juce::String prefix, juce::Array<float> values);
    void setFreqButtonsPos (juce::Component& knob, juce::OwnedArray<juce::ToggleButton>& points);
    void setGainButtonsPos (juce::Component& knob, juce::OwnedArray<juce::ToggleButton>& points);
    void placeClickPoints (juce::Component& knob, juce::OwnedArray<juce::ToggleButton>& points, bool gain);

    juce::Rectangle<int> scaled (const PanelLayout::Rect&) const;
    juce::Rectangle<float> scaledExactly (const PanelLayout::Rect&) const;
    void placeLooks (Control, juce::Rectangle<int>);

    void handleClick (Control, bool toggle);
    void clickPointStep (juce::Button*);
    void switchAB (bool toB);
    void copyAB();
    void setMeterPosition (bool right, bool on);
    void bypassChanged (bool bypassed);
    void showScHpLabel();
    void startFlash (Flash);
    void updateStateControls();
    void updateBandMutes();
    void setBandPlaying (juce::Component& freqKnob, juce::Component& gainKnob, bool playing);
    void restoreMutedBands();
    void setSliderLater (Control, double value);
    std::optional<Control> controlOf (const juce::Component*) const;

    PluginProcessor& pluginProcessor;
    PanelEnvironment environment;

    // Looks first: each must outlive its control.
    std::array<std::unique_ptr<LAFs::ButtonLAF>, controlCount> buttonLooks;
    std::array<std::unique_ptr<LAFs::SliderLAF>, controlCount> sliderLooks;
    LAFs::ButtonLAF clickPointLaf { LAFs::ButtonLAF::clickArea, false, false };

    // The preset bar's slot, laid out from the table like every control.
    std::unique_ptr<PresetManagerGui> presetBar;

    // The controls, by their place in the layout table.
    std::array<std::unique_ptr<juce::ToggleButton>, controlCount> buttons;
    std::array<std::unique_ptr<juce::Slider>, controlCount> sliders;
    std::array<std::unique_ptr<ComponentMask>, controlCount> masks;
    std::unique_ptr<IOMeter> ioMeterLeft, ioMeterRight;
    std::unique_ptr<GRLED> grLed;
    std::unique_ptr<GRDisplay> grDisplay;
    std::array<juce::Component*, controlCount> components {};

    // Never shown: a programmatic click on it tells the host that something
    // beside the parameters changed.
    juce::TextButton infoDumpButton;

    // The equaliser's click points: four frequency knobs, then four gain knobs.
    std::array<juce::OwnedArray<juce::ToggleButton>, clickPointKnobCount> clickPointArrays;

    std::array<float, flashCount> flashOpacity {};
    std::array<juce::Image, flashCount> flashImages;
    float scHpLabelOpacity = 0.0f;
    juce::Image overlayImage;

    std::unique_ptr<CrossMovement> inputToOutLMover, inputToOutRMover, compOutToOutLMover, compOutToOutRMover;
    std::unique_ptr<SliderLinker> outputLinker;

    // Last, so they go first.
    std::vector<Attachment> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginGUI)
};
