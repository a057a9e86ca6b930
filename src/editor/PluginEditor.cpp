/*
 * Hosts the control panel, the options button and the about window, placing them on each resize by
 * scaling design rectangles to the window's pixel size. The constructor installs the typeface,
 * restores the saved size and limits, applies the theme and records the product version in the
 * processor's extra state. Painting draws the theme background, or a blurred snapshot under a dim
 * while the about window is requested, and each paint also checks whether a preset load has
 * flagged the editor for a refresh. The about window is shown or hidden by a timer that compares
 * the requested and shown states. The options menu runs asynchronously, and its actions write the
 * processor's state and the global options, then mark the non-parameter state as changed.
 */
#include "editor/PluginEditor.h"

#include "editor/PanelLayout.h"
#include "presets/GlobalOptions.h"
#include "processor/Globals.h"
#include "processor/PluginProcessor.h"
#include "resources/Artwork.h"

#include <cmath>

namespace
{
// Design rectangle scaled to a window of w x h pixels, truncated, the way
// every placement of the window is computed: the integer products first,
// then one single-precision division.
juce::Rectangle<int> scaledFromIntegerProducts (const PanelLayout::Rect& r, int w, int h)
{
    // The units are truncated to an integer before the multiplication, and the division happens
    // once in float. Example: aboutBounds x = 154 at width 1617 gives 154 × 1617 = 249018, divided
    // by 808.5 gives 308. A fractional unit such as 2.5 counts as 2.
    const auto scale = [] (float units, int pixels, float design)
    { return (int) ((float) ((int) units * pixels) / design); };

    // Each of x, y, w and h is truncated on its own, so the right edge is the sum of two truncated
    // values.
    return { scale (r.x, w, PanelLayout::designWidth), scale (r.y, h, PanelLayout::designHeight),
             scale (r.w, w, PanelLayout::designWidth), scale (r.h, h, PanelLayout::designHeight) };
}

juce::Rectangle<int> scaledInSinglePrecision (const PanelLayout::Rect& r, int w, int h)
{
    // Keeps the fractional units. Example: optionsButtonBounds at 808 × 603 gives x = 774 × 808 /
    // 808.5 = 773.5, truncated to 773; w = 31 × 808 / 808.5, truncated to 30; y = 2; h = 19.
    const auto x = [w] (float units) { return (int) (units * (float) w / PanelLayout::designWidth); };
    const auto y = [h] (float units) { return (int) (units * (float) h / PanelLayout::designHeight); };
    return { x (r.x), y (r.y), x (r.w), y (r.h) };
}

bool isText (const juce::var& value, const juce::String& text)
{
    // Ignores case, and any var is compared through its string form.
    return value.toString().equalsIgnoreCase (text);
}
} // namespace

PluginEditor::PluginEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      openingTheme (prepareArtwork (p)),
      panel (p),
      versionWindow (p),
      pluginProcessor (p)
{
    installTypeface();

    userGuideEN = UserGuides::fileFor (UserGuides::Language::english);
    userGuideDE = UserGuides::fileFor (UserGuides::Language::german);
    userGuideJA = UserGuides::fileFor (UserGuides::Language::japanese);
    // A guide that cannot be opened is reported through this callback with its full path; a false
    // return from open is reported separately in openUserGuide.
    userGuides.onOpenFailed = [this] (const juce::File& guide) { displayCannotOpenMessage (guide); };

    // Must run before the panel is added and shown, so the first resized() call sees the restored
    // size.
    applySavedSize();

    addAndMakeVisible (panel);
    // Sets the theme's background image and the theme switch's visibility from the saved state.
    checkTheme();

    optionsButton.setClickingTogglesState (true);
    optionsButton.setLookAndFeel (&optionsButtonLaf);
    optionsButton.addListener (this);
    addAndMakeVisible (optionsButton);

    // Stays hidden until the timer sees that showAbout has changed.
    addChildComponent (versionWindow);
    versionWindow.setVisible (false);

    startTimer (aboutTimer, aboutTimerMs);

    // The stored version must be read before the next line overwrites it with the current one.
    pluginProcessor.previousVersion = pluginProcessor.getEXTRAState (Globals::pVersion, Globals::pEXTRATree).toString();
    pluginProcessor.setEXTRAState (juce::var (Globals::ProductVersion), Globals::pVersion, Globals::pEXTRATree);

    // The dimming transition is on until some preset says otherwise.
    const auto dimming = globalOptions().getGlobalOption (Globals::pEXTRATree, Globals::pFXSwitch);
    // "InvalidTree" means no value is stored, which counts as on (1); otherwise the text is parsed
    // as a number, so "0" or any non-numeric text gives 0.
    pluginProcessor.fxSwitchValue = isText (dimming, "InvalidTree") ? 1.0f : (float) dimming.toString().getDoubleValue();

    // Listens to children too, so mouseDown sees clicks anywhere in the window while the about
    // window is requested.
    addMouseListener (this, true);
}

PluginEditor::~PluginEditor()
{
    // The menu is cleared and any open menu dismissed; a result that still arrives later is
    // dropped by the SafePointer check in buttonClicked.
    stopTimer (aboutTimer);
    optionsMenu.clear();
    juce::PopupMenu::dismissAllActiveMenus();
    removeMouseListener (this);
    optionsButton.removeListener (this);
    // The button must let go of the look-and-feel member before that member is destroyed.
    optionsButton.setLookAndFeel (nullptr);
}

void PluginEditor::installTypeface()
{
    // A null face puts the system's back.
    const auto face = Artwork::typeface();
    // Set both on the framework-wide default and on this editor's own look, so components that use
    // either one get the face.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (face);
    getLookAndFeel().setDefaultSansSerifTypeface (face);
}

void PluginEditor::applySavedSize()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // Limits come from the combined user areas of all displays.
    sizeLimits = WindowSizeRules::limitsFor (displays.getTotalBounds (true));

    // The saved width and height are taken from the extra state; WindowSizeRules turns them and
    // the limits into the opening size.
    const auto size = WindowSizeRules::initialSize (
        pluginProcessor.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree),
        pluginProcessor.getEXTRAState (Globals::pWindowHeight, Globals::pEXTRATree), sizeLimits);
    setSize (size.x, size.y);

    // The second flag gives a bottom-right corner resizer, which is the corner PanelLayout keeps
    // clear of controls.
    setResizable (true, true);
    setResizeLimits (sizeLimits.minWidth, sizeLimits.minHeight, sizeLimits.maxWidth, sizeLimits.maxHeight);
    getConstrainer()->setFixedAspectRatio (WindowSizeRules::aspectRatio());
}

//==============================================================================
void PluginEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The panel fills the window and scales its own layout.
    panel.setBounds (0, 0, w, h);
    versionWindow.setBounds (scaledFromIntegerProducts (PanelLayout::aboutBounds, w, h));

    const auto button = scaledInSinglePrecision (PanelLayout::optionsButtonBounds, w, h);
    optionsButton.setBounds (button);

    // The options look is told the button's new pixel size on every resize, with the image centred
    // in it.
    const juce::Point<float> size { (float) button.getWidth(), (float) button.getHeight() };
    optionsButtonLaf.componentSize = size;
    optionsButtonLaf.imageSize = size;
    optionsButtonLaf.imageCentre = size / 2.0f;
    optionsButtonLaf.needsAttach = true;
}

void PluginEditor::paint (juce::Graphics& g)
{
    const auto& background = panel.backgroundImage;
    const auto w = getWidth();
    // The background's height is scaled to the window's width, keeping its aspect ratio. Example:
    // a 1617 × 1206 image at width 808 gives 1206 × 808 / 1617 = 602 in integer arithmetic. With
    // no valid image the window height is used.
    const auto t = background.isValid() ? background.getHeight() * w / background.getWidth() : getHeight();
    const juce::Rectangle<float> target { 0.0f, 0.0f, (float) w, (float) t };

    // Takes effect as soon as showAbout is set, before the timer swaps the components' visibility.
    if (versionWindow.showAbout != 0)
    {
        if (aboutBackdrop.isValid())
            g.drawImage (aboutBackdrop, target);

        g.fillAll (backdropDimColour.withAlpha (0.2f));
    }
    else if (background.isValid())
    {
        g.drawImage (background, target);
    }

    // Runs on every paint but does nothing until the preset bar raises its flag.
    refreshAfterPresetLoad();
}

void PluginEditor::refreshAfterPresetLoad()
{
    auto* bar = panel.getPresetBar();
    if (bar == nullptr || bar->needsEditorRefresh == 0)
        return;

    // Cleared before the work, so each raised flag is handled only once.
    bar->needsEditorRefresh = 0;
    checkTheme();
    panel.saveCurrentPluginWindowSize();

    // Sets the button from the stored state without notifying listeners, then mirrors the result
    // into the processor's flag as 1 or 0.
    const auto followSetting = [this] (PanelLayout::Control control, const juce::String& key,
                                       juce::Atomic<float>& flag)
    {
        auto& button = panel.button (control);
        button.setToggleState ((bool) pluginProcessor.getEXTRAState (key, Globals::pEXTRATree),
                               juce::dontSendNotification);
        flag = button.getToggleState() ? 1.0f : 0.0f;
    };
    followSetting (PanelLayout::Control::meterLPosButton, Globals::pMeterLPos, pluginProcessor.meterLPosValue);
    followSetting (PanelLayout::Control::meterRPosButton, Globals::pMeterRPos, pluginProcessor.meterRPosValue);
}

//==============================================================================
PluginEditor::ThemeChoice PluginEditor::themeChoice (PluginProcessor& processor)
{
    // "Old" or "New" fixes the theme and hides the preset's choice. Any other option lets the
    // preset's stored theme button decide: the new theme, unless that value reads as the old
    // theme.
    const auto option = processor.getEXTRAState (Globals::pThemeOpt, Globals::pEXTRATree);

    if (isText (option, Globals::pOldThemeValue))
        return { false, false };
    if (isText (option, Globals::pNewThemeValue))
        return { true, false };

    return { ! isText (processor.getEXTRAState (Globals::pThemeBtn, Globals::pEXTRATree), Globals::pOldThemeValue),
             true };
}

int PluginEditor::prepareArtwork (PluginProcessor& processor)
{
    // 1 stands for the new theme and 0 for the old.
    const auto theme = themeChoice (processor).newTheme ? 1 : 0;
    Artwork::prepareWindow (theme);
    return theme;
}

void PluginEditor::checkTheme()
{
    const auto choice = themeChoice (pluginProcessor);
    applyTheme (choice.newTheme, choice.presetChooses);

    panel.repaint();
    repaint();
}

void PluginEditor::applyTheme (bool newTheme, bool presetChooses)
{
    Globals::pluginTheme = newTheme;
    panel.backgroundImage = Artwork::background (newTheme ? 1 : 0);

    // The panel's theme switch is there only while the preset chooses.
    auto& themeButton = panel.button (PanelLayout::Control::themeButton);
    // When the option fixes the theme, the switch keeps its last state but is disabled and hidden.
    if (presetChooses)
        themeButton.setToggleState (newTheme, juce::dontSendNotification);
    themeButton.setEnabled (presetChooses);
    themeButton.setVisible (presetChooses);
}

//==============================================================================
void PluginEditor::timerCallback (int timerId)
{
    // Other timer ids are ignored, and nothing changes while the shown state already matches the
    // request.
    if (timerId != aboutTimer || versionWindow.showAbout == versionWindow.aboutShown)
        return;

    // The about window and the panel with its options button are never visible at the same time.
    const auto shown = versionWindow.showAbout != 0;
    versionWindow.setVisible (shown);
    optionsButton.setVisible (! shown);
    panel.setVisible (! shown);
    // Records the state now shown, so later ticks do nothing until the next request.
    versionWindow.aboutShown = versionWindow.showAbout;
    repaint();
}

void PluginEditor::mouseDown (const juce::MouseEvent& e)
{
    if (versionWindow.showAbout == 0)
        return;

    auto& link = versionWindow.webLink;
    // Clicks on the web link or inside it pass through, so the link still works; a click anywhere
    // else requests closing, which the timer then carries out.
    if (e.originalComponent == &link || link.isParentOf (e.originalComponent))
        return;

    versionWindow.showAbout = 0;
}

int PluginEditor::getControlParameterIndex (juce::Component& c)
{
    // Matches the component's name to a parameter id; a component with no such parameter gives -1.
    if (auto* parameter = pluginProcessor.apvts.getParameter (c.getName()))
        return parameter->getParameterIndex();

    return -1;
}

//==============================================================================
void PluginEditor::buttonClicked (juce::Button* b)
{
    if (b != &optionsButton)
        return;

    // Rebuilt on each click so the ticks show the current state; kept in a member so the
    // destructor can clear it.
    optionsMenu = buildOptionsMenu();

    // The choice arrives later; the window may be gone by then.
    optionsMenu.showMenuAsync (juce::PopupMenu::Options(),
                               [safeThis = juce::Component::SafePointer<PluginEditor> (this)] (int result)
                               {
                                   // The SafePointer becomes null if the editor is deleted while
                                   // the menu is still open.
                                   if (safeThis != nullptr)
                                       safeThis->handleMenuResult (result);
                               });
}

juce::PopupMenu PluginEditor::buildOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem (aboutItem, "About");

    juce::PopupMenu guides;
    guides.addItem (guideEnglishItem, "English");
    guides.addItem (guideGermanItem, "German");
    guides.addItem (guideJapaneseItem, "Japanese");
    menu.addSubMenu ("User Guide", guides);
    menu.addItem (setDefaultSizeItem, "Set Default Size");
    menu.addItem (dimmingItem, "Audio Dimming Transition", true, isDimmingOn());

    const auto theme = pluginProcessor.getEXTRAState (Globals::pThemeOpt, Globals::pEXTRATree);
    const auto isNew = isText (theme, Globals::pNewThemeValue);
    // Counts as old only when not new; any other value ticks the Preset item.
    const auto isOld = ! isNew && isText (theme, Globals::pOldThemeValue);

    juce::PopupMenu themes;
    themes.addItem (themeNewItem, "New", true, isNew);
    themes.addItem (themeOldItem, "Old", true, isOld);
    themes.addItem (themePresetItem, "Preset", true, ! isNew && ! isOld);
    menu.addSubMenu ("Theme Settings", themes);
    return menu;
}

void PluginEditor::handleMenuResult (int itemId)
{
    // A dismissed menu returns 0, which falls through to the default case.
    switch (itemId)
    {
        case aboutItem:         openAbout(); break;
        case guideEnglishItem:  openUserGuide (userGuideEN); break;
        case guideGermanItem:   openUserGuide (userGuideDE); break;
        case guideJapaneseItem: openUserGuide (userGuideJA); break;
        case setDefaultSizeItem: setDefaultSize(); break;
        case dimmingItem:       toggleDimming(); break;
        case themeNewItem:      chooseTheme (Globals::pNewThemeValue); break;
        case themeOldItem:      chooseTheme (Globals::pOldThemeValue); break;
        case themePresetItem:   chooseTheme (Globals::pPresetThemeValue); break;
        default: break;
    }
}

GlobalOptions PluginEditor::globalOptions() const
{
    // A new GlobalOptions over the processor's preset manager is made on each call.
    return GlobalOptions (pluginProcessor.presetManager);
}

bool PluginEditor::isDimmingOn() const
{
    return GlobalOptions::isDimmingOn (globalOptions().getGlobalOption (Globals::pEXTRATree, Globals::pFXSwitch));
}

void PluginEditor::setDefaultSize()
{
    // The size is stored as the global default, and the current window size is also saved.
    globalOptions().setDefaultSize (getWidth(), getHeight());
    panel.saveCurrentPluginWindowSize();
    pluginProcessor.nonParamStateChanged = true;
}

void PluginEditor::toggleDimming()
{
    const auto wasOn = isDimmingOn();
    // Writes the opposite of the current setting.
    globalOptions().setGlobalOption (Globals::pEXTRATree, Globals::pFXSwitch, juce::var (! wasOn), juce::var (1));

    // The running instance follows at once.
    pluginProcessor.parameterChanged (Globals::pFXSwitch, wasOn ? 0.0f : 1.0f);
    pluginProcessor.nonParamStateChanged = true;
}

void PluginEditor::chooseTheme (const juce::String& option)
{
    // Stored both in this instance's state and in the global options.
    pluginProcessor.setEXTRAState (juce::var (option), Globals::pThemeOpt, Globals::pEXTRATree);
    globalOptions().setGlobalOption (Globals::pEXTRATree, Globals::pThemeOpt, juce::var (option),
                                     juce::var (Globals::pPresetThemeValue));
    checkTheme();
    pluginProcessor.nonParamStateChanged = true;
}

void PluginEditor::openAbout()
{
    // Taken before showAbout is set, so it shows the panel as it is at that moment.
    const auto snapshot = createComponentSnapshot (getLocalBounds(), true, 1.0f);
    versionWindow.showAbout = 1;
    aboutBackdrop = blurredBackdrop (snapshot);
}

juce::Image PluginEditor::blurredBackdrop (const juce::Image& snapshot)
{
    // A 7 × 7 Gaussian with sigma equal to the radius: the weight is exp(−(dx² + dy²) / 18), which
    // is 1 at the centre and e⁻¹ ≈ 0.37 at a corner.
    constexpr int radius = 3, size = 2 * radius + 1;
    juce::ImageConvolutionKernel kernel (size);
    float sum = 0.0f;

    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const auto dx = (float) (x - radius), dy = (float) (y - radius);
            const auto weight = std::exp (-(dx * dx + dy * dy) / (2.0f * (float) (radius * radius)));
            kernel.setKernelValue (x, y, weight);
            sum += weight;
        }
    }

    // Normalised so the weights sum to 1, which keeps the image's overall brightness.
    kernel.rescaleAllValues (1.0f / sum);

    auto blurred = snapshot.createCopy();
    // An invalid snapshot comes back unblurred as an invalid copy, and paint then skips drawing
    // it.
    if (blurred.isValid())
        kernel.applyToImage (blurred, snapshot, blurred.getBounds());
    return blurred;
}

void PluginEditor::openUserGuide (const juce::File& guide)
{
    if (! userGuides.open (guide))
        displayNoFileFoundMessage();
}

std::unique_ptr<juce::DialogWindow> PluginEditor::createWarningWindow (const juce::String& text, int width)
{
    auto message = std::make_unique<juce::Label> ("message", text);
    message->setJustificationType (juce::Justification::centred);
    message->setColour (juce::Label::textColourId, juce::Colours::whitesmoke);
    // The height is fixed at 200; only the width varies between the two boxes.
    message->setSize (width, 200);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "WARNING";
    options.dialogBackgroundColour = juce::Colours::darkgrey;
    // The dialog takes ownership of the label.
    options.content.setOwned (message.release());
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    // create() makes the window without running it modally.
    return std::unique_ptr<juce::DialogWindow> (options.create());
}

juce::DialogWindow* PluginEditor::showWarning (const juce::String& text, int width)
{
    // Not modal, so the window stays usable; the box is hidden when closed
    // and goes with the editor or when the next one replaces it.
    missingFileBox = createWarningWindow (text, width);
    missingFileBox->centreAroundComponent (this, missingFileBox->getWidth(), missingFileBox->getHeight());
    missingFileBox->setVisible (true);
    return missingFileBox.get();
}

juce::DialogWindow* PluginEditor::displayNoFileFoundMessage()
{
    return showWarning ("File does not exist!", 300);
}

juce::String PluginEditor::cannotOpenText (const juce::File& guide)
{
    // The full path is included so the user can open the guide by hand.
    return "The user guide could not be opened: no program to show it was found, or it failed.\n\n"
           "The guide is here:\n" + guide.getFullPathName();
}

juce::DialogWindow* PluginEditor::displayCannotOpenMessage (const juce::File& guide)
{
    // Wider than the other box: the path is long.
    return showWarning (cannotOpenText (guide), 480);
}
