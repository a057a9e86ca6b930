#pragma once

#include "editor/PluginGUI.h"
#include "editor/VersionWindowGui.h"
#include "editor/WindowSizeRules.h"
#include "laf/ButtonLAF.h"
#include "presets/GlobalOptions.h"
#include "presets/UserGuides.h"
#include "resources/ArtworkStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class PluginProcessor;

/** The plug-in's window. It holds the control panel, the options button in
    the top right corner with its menu, and the About box; it decides the
    window's size rules, installs the embedded typeface, paints the theme's
    background behind the panel (a blurred snapshot while the About box is
    up) and re-applies theme, size and meter positions after a preset load.

    Message thread only. The processor outlives it. */
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public juce::MultiTimer
{
public:
    explicit PluginEditor (PluginProcessor&);
    ~PluginEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    int getControlParameterIndex (juce::Component&) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override {}
    void timerCallback (int timerId) override;

    /** Applies the theme option, or the preset's own theme when the option
        leaves it to the preset. */
    void checkTheme();

    //==========================================================================
    // The options menu
    enum MenuItem
    {
        aboutItem = 1,
        guideEnglishItem = 4,
        guideGermanItem = 6,
        guideJapaneseItem = 8,
        setDefaultSizeItem = 12,
        dimmingItem = 13,
        themeNewItem = 14,
        themeOldItem = 15,
        themePresetItem = 16
    };

    /** The menu as it is shown now: ticks from the current options. */
    juce::PopupMenu buildOptionsMenu();

    /** What a choice in the menu does; 0 (dismissed) and unknown ids nothing. */
    void handleMenuResult (int itemId);

    /** Shows the About box over a blurred snapshot of the window. */
    void openAbout();

    /** The About box's backdrop: the image blurred by a 7 x 7 Gaussian of
        radius 3 whose weights sum to 1. */
    static juce::Image blurredBackdrop (const juce::Image& snapshot);

    /** Opens a user guide in the system's viewer, or says it is missing. */
    void openUserGuide (const juce::File& guide);

    /** The "File does not exist!" box, shown without blocking the window. */
    juce::DialogWindow* displayNoFileFoundMessage();

    /** The same kind of box for a guide that is there but that the system
        could not show (no opener, or the opener failed): it says where the
        guide is, so that the user can open it by other means. */
    juce::DialogWindow* displayCannotOpenMessage (const juce::File& guide);
    static juce::String cannotOpenText (const juce::File& guide);

    //==========================================================================
    // Keeps the decoded images while this window lives (and, if it is the
    // last one, for a grace after it). Declared first, so that the images
    // are kept from before the first is decoded until after every part of
    // the window has let go of its own.
    const ArtworkStore::Window artworkWindow;

    // The theme the window opened with (1 new, 0 old). Worked out before any
    // control exists, so that every image the window shows at first is
    // decoded in one go, several at a time, instead of one by one as the
    // controls ask for them. Declared before the controls for that reason.
    const int openingTheme;

    LAFs::ButtonLAF optionsButtonLaf { LAFs::ButtonLAF::options, false, true };
    juce::ToggleButton optionsButton;
    PluginGUI panel;
    juce::PopupMenu optionsMenu;
    juce::Image aboutBackdrop;
    const juce::Colour backdropDimColour { juce::Colour::fromRGB (35, 35, 35) };
    VersionWindowGui versionWindow;
    juce::File userGuideEN, userGuideDE, userGuideJA;

    static constexpr int aboutTimer = 0, aboutTimerMs = 100;

private:
    struct ThemeChoice
    {
        bool newTheme;
        bool presetChooses;
    };

    static ThemeChoice themeChoice (PluginProcessor&);
    static int prepareArtwork (PluginProcessor&);
    void installTypeface();
    void applySavedSize();
    void applyTheme (bool newTheme, bool presetChooses);
    void chooseTheme (const juce::String& option);
    void setDefaultSize();
    void toggleDimming();
    bool isDimmingOn() const;
    GlobalOptions globalOptions() const;
    void refreshAfterPresetLoad();
    static std::unique_ptr<juce::DialogWindow> createWarningWindow (const juce::String& text, int width);
    juce::DialogWindow* showWarning (const juce::String& text, int width);

    PluginProcessor& pluginProcessor;
    WindowSizeRules::Limits sizeLimits;
    std::unique_ptr<juce::DialogWindow> missingFileBox;
    UserGuides userGuides;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
