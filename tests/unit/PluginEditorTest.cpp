/*
 * Exercises PluginEditor on a PluginProcessor made as a VST3 plug-in. Each fixture has its own
 * scratch folder, given through TAMSEL_SHARED_DOCUMENTS, and a Default preset written there first.
 * The tests cover the opening size and its limits, and the theme taken from the option or from the
 * preset. They also cover the About box, which menu results request and timer ticks show or hide,
 * the blurred and veiled backdrop behind it, the options menu and what its choices store, host
 * parameter lookup, and where the user guides lie. The last group counts ArtworkStore decodes to
 * check that windows share decoded images and that these are released after a grace period or when
 * the last instance goes.
 */
#include "editor/PluginEditor.h"
#include "processor/Globals.h"
#include "processor/PluginProcessor.h"
#include "resources/Artwork.h"
#include "resources/ArtworkStore.h"
#include "presets/GlobalOptions.h"
#include "support/GuiTestSupport.h"
#include "support/PresetFiles.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchFolder.h"
#include "support/XErrorTolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// A processor of a plug-in format (so it may write presets) and its window,
// on a presets folder of their own, since the window's options are written
// into every preset file.
std::unique_ptr<PluginProcessor> makeFormatProcessor()
{
    // The type is set only around this one construction and put back to undefined afterwards, so
    // processors built directly elsewhere in these tests are not VST3.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<PluginProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// Test fixture: members are built in declaration order, so the scratch folder and the environment
// variable exist before the processor is constructed, and the window is opened last, in the
// constructor body.
struct Editor
{
    // beforeOpening runs after the Default preset is written but before the window exists, so
    // whatever it stores in the processor is what the editor's constructor reads.
    explicit Editor (std::function<void (PluginProcessor&)> beforeOpening = {})
    {
        // The library's Default preset, where global options are read from.
        const auto folder = PresetManager::defaultPresetsFolder();
        folder.createDirectory();
        // Writes the preset bytes from defaultPreset as Default plus the preset extension,
        // replacing any file left in the folder.
        folder.getChildFile ("Default" + PresetFiles::extension).replaceWithData (defaultPreset.getData(),
                                                                                 defaultPreset.getSize());
        if (beforeOpening)
            beforeOpening (processor);
        editor = std::make_unique<PluginEditor> (processor);
    }

    ~Editor()
    {
        // The window is destroyed before the processor it refers to, and both are gone before the
        // scratch folder is removed from disk.
        editor = nullptr;
        owned = nullptr;
        scratch.deleteRecursively();
    }

    // Reads the option through GlobalOptions on the processor's preset manager, that is, as held
    // in the presets rather than in this instance's own state.
    juce::var globalOption (const juce::String& key) const
    {
        return GlobalOptions (processor.presetManager).getGlobalOption (Globals::pEXTRATree, key);
    }

    // Writes only into this instance's EXTRA state tree; the presets on disk are left as they
    // were.
    void setting (const juce::String& key, const juce::var& value)
    {
        processor.setEXTRAState (value, key, Globals::pEXTRATree);
    }

    // Declared first because the environment override on the next line reads its path.
    juce::File scratch = makeScratchFolder ("tamsel-editor");
    ScopedEnvironment shared { "TAMSEL_SHARED_DOCUMENTS", scratch.getFullPathName().toRawUTF8() };
    juce::MemoryBlock defaultPreset = PresetFiles::presetBlock (0.0);
    std::unique_ptr<PluginProcessor> owned = makeFormatProcessor();
    // Valid for the fixture's life; the destructor releases owned only after the editor is gone.
    PluginProcessor& processor = *owned;
    std::unique_ptr<PluginEditor> editor;
};

// The editor's own painting, without the panel and the box drawn over it.
juce::Image paintBehindChildren (PluginEditor& editor)
{
    // The image starts fully transparent, and only the editor's own paint runs, so children such
    // as the panel and the About box are not drawn into it.
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paint (g);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    // Samples only every 37th row and every 41st column, a sparse grid, so differences that fall
    // between samples go unnoticed.
    for (int y = 0; y < a.getHeight(); y += 37)
        for (int x = 0; x < a.getWidth(); x += 41)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (PluginEditor, OpensAtTheDefaultSizeWithItsPartsPlacedFromTheDesign)
{
    Editor e;
    auto& editor = *e.editor;

    // 808 x 603 is the design size the window opens at when nothing else is stored.
    EXPECT_EQ (editor.getWidth(), 808);
    EXPECT_EQ (editor.getHeight(), 603);
    EXPECT_EQ (editor.optionsButton.getBounds(), juce::Rectangle<int> (773, 2, 30, 19));
    EXPECT_EQ (editor.versionWindow.getBounds(), juce::Rectangle<int> (153, 176, 499, 250));

    // At twice the design size.
    editor.getConstrainer()->setSizeLimits (808, 603, 4000, 4000);
    // 1617 x 1206 is exactly twice 808.5 x 603, the shape the constrainer's aspect ratio keeps.
    editor.setSize (1617, 1206);
    EXPECT_EQ (editor.versionWindow.getBounds(), juce::Rectangle<int> (308, 352, 1000, 500));
    EXPECT_EQ (editor.optionsButton.getBounds(), juce::Rectangle<int> (1548, 5, 62, 38));

    // The options button's look fills the whole button.
    EXPECT_EQ (editor.optionsButtonLaf.componentSize, (juce::Point<float> (62.0f, 38.0f)));
    EXPECT_EQ (editor.optionsButtonLaf.imageSize, (juce::Point<float> (62.0f, 38.0f)));
    EXPECT_EQ (editor.optionsButtonLaf.imageCentre, (juce::Point<float> (31.0f, 19.0f)));
}

TEST (PluginEditor, SizeRulesComeFromTheDisplaysAndTheDesignShape)
{
    Editor e;
    auto& editor = *e.editor;
    // The maximum depends on the displays of the machine running the test, so the expected limits
    // are computed from the same rules rather than fixed.
    const auto expected = WindowSizeRules::limitsFor (
        juce::Desktop::getInstance().getDisplays().getTotalBounds (true));

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 808);
    EXPECT_EQ (constrainer->getMinimumHeight(), 603);
    EXPECT_EQ (constrainer->getMaximumWidth(), expected.maxWidth);
    EXPECT_EQ (constrainer->getMaximumHeight(), expected.maxHeight);
    EXPECT_EQ (editor.isResizable(), expected.resizable());
    // An exact comparison with the float quotient 808.5f / 603.0f widened to double, so the
    // editor's ratio must come out with the same rounding.
    EXPECT_EQ (constrainer->getFixedAspectRatio(), (double) (808.5f / 603.0f));
}

TEST (PluginEditor, StoredSizeOfAnotherShapeOrBeyondAnyIntOpensWithinTheLimits)
{
    struct Case { juce::var w, h; };
    // Cases: a size of another shape, values beyond the range of int, a width that is not a
    // number, and negative values.
    const Case cases[] = { { 1200, 600 }, { 1.3e30, 1.0e30 }, { "InvalidTree", 603 }, { -808, -603 } };

    for (const auto& c : cases)
    {
        Editor e ([&c] (PluginProcessor& p)
        {
            p.setEXTRAState (c.w, Globals::pWindowWidth, Globals::pEXTRATree);
            p.setEXTRAState (c.h, Globals::pWindowHeight, Globals::pEXTRATree);
        });
        const auto* constrainer = e.editor->getConstrainer();
        // Each failure message shows the stored width, so it is clear which case failed.
        EXPECT_GE (e.editor->getWidth(), 808) << c.w.toString();
        EXPECT_LE (e.editor->getWidth(), constrainer->getMaximumWidth()) << c.w.toString();
        EXPECT_GE (e.editor->getHeight(), 603) << c.w.toString();
        EXPECT_LE (e.editor->getHeight(), constrainer->getMaximumHeight()) << c.w.toString();
    }
}

TEST (PluginEditor, ThemeFollowsTheOptionOrElseThePreset)
{
    // The panel's theme switch shows (and tells the preset's theme) only
    // while the option leaves the theme to the preset.
    struct Case { juce::var option, presetTheme; bool newTheme, switchShown; };
    // The cases show that the option is matched regardless of letter case, and that an absent or
    // unknown preset theme gives the new theme.
    const Case cases[] = {
        { "newtheme", "oldtheme", true, false },
        { "OLDTHEME", "newtheme", false, false },
        { "preset", "oldtheme", false, true },
        { "preset", "newtheme", true, true },
        { "InvalidTree", "InvalidTree", true, true },   // nothing stored
        { "preset", "something", true, true },
    };

    for (const auto& c : cases)
    {
        Editor e ([&c] (PluginProcessor& p)
        {
            // The string InvalidTree marks a value the case leaves unstored.
            if (c.option != juce::var ("InvalidTree"))
                p.setEXTRAState (c.option, Globals::pThemeOpt, Globals::pEXTRATree);
            if (c.presetTheme != juce::var ("InvalidTree"))
                p.setEXTRAState (c.presetTheme, Globals::pThemeBtn, Globals::pEXTRATree);
        });
        // Globals::pluginTheme is global and shared by every fixture, so it is read right after
        // this case's window opens.
        EXPECT_EQ (Globals::pluginTheme, c.newTheme) << c.option.toString() << " / " << c.presetTheme.toString();
        // Artwork::background(1) is the new theme's image and background(0) the old one's.
        EXPECT_TRUE (samePixels (e.editor->panel.backgroundImage, Artwork::background (c.newTheme ? 1 : 0)))
            << c.option.toString() << " / " << c.presetTheme.toString();

        const auto& themeSwitch = e.editor->panel.button (PanelLayout::Control::themeButton);
        EXPECT_EQ (themeSwitch.isVisible(), c.switchShown) << c.option.toString();
        EXPECT_EQ (themeSwitch.isEnabled(), c.switchShown) << c.option.toString();
        if (c.switchShown)
        {
            EXPECT_EQ (themeSwitch.getToggleState(), c.newTheme) << c.presetTheme.toString();
        }
    }

    // A later change of the option is applied by the next check.
    Editor e;
    e.setting (Globals::pThemeOpt, Globals::pOldThemeValue);
    e.editor->checkTheme();
    EXPECT_FALSE (Globals::pluginTheme);
    e.setting (Globals::pThemeOpt, Globals::pNewThemeValue);
    e.editor->checkTheme();
    EXPECT_TRUE (Globals::pluginTheme);
}

TEST (PluginEditor, RecordsTheVersionThatLastOpenedTheState)
{
    Editor first;
    // previousVersion holds what pVersion held before the editor wrote its own version. With
    // nothing stored, it is the string InvalidTree.
    EXPECT_EQ (first.processor.previousVersion, "InvalidTree");
    EXPECT_EQ (first.processor.getEXTRAState (Globals::pVersion, Globals::pEXTRATree).toString(), "1.6.0");

    Editor older ([] (PluginProcessor& p) { p.setEXTRAState ("1.2.3", Globals::pVersion, Globals::pEXTRATree); });
    EXPECT_EQ (older.processor.previousVersion, "1.2.3");
    EXPECT_EQ (older.processor.getEXTRAState (Globals::pVersion, Globals::pEXTRATree).toString(), "1.6.0");
}

TEST (PluginEditor, InstallsTheEmbeddedTypefaceForEveryText)
{
    Editor e;
    const auto face = Artwork::typeface();
    ASSERT_NE (face, nullptr);
    const juce::Font font (15.0f);
    // Any font, asked of the default look and feel, must resolve to the embedded typeface rather
    // than a system one.
    EXPECT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (font), face);
    EXPECT_EQ (font.getTypefacePtr()->getName(), face->getName());
}

TEST (PluginEditor, AboutBoxOpensOverTheWindowAndAClickOutsideTheLinkClosesIt)
{
    Editor e;
    auto& editor = *e.editor;
    auto& about = editor.versionWindow;

    // A tick while no box is requested leaves the window as it was.
    editor.timerCallback (PluginEditor::aboutTimer);
    EXPECT_FALSE (about.isVisible());
    EXPECT_TRUE (editor.optionsButton.isVisible());
    EXPECT_TRUE (editor.panel.isVisible());

    // The menu choice only requests the box and takes a backdrop the size of the whole window; the
    // visibility change waits for the timer.
    editor.handleMenuResult (PluginEditor::aboutItem);
    EXPECT_EQ (about.showAbout, 1);
    EXPECT_EQ (editor.aboutBackdrop.getBounds(), editor.getLocalBounds());
    EXPECT_FALSE (about.isVisible()) << "shown by the next tick, not at once";

    editor.timerCallback (PluginEditor::aboutTimer);
    EXPECT_TRUE (about.isVisible());
    EXPECT_FALSE (editor.optionsButton.isVisible());
    EXPECT_FALSE (editor.panel.isVisible()) << "no control can be reached behind the box";

    // The link keeps it open; the logo and the window close it.
    editor.mouseDown (GuiTest::mouseEvent (about.webLink, { 5.0f, 5.0f }));
    EXPECT_EQ (about.showAbout, 1);
    // A click inside the box but off the link, at 50, 125, clears showAbout; the box stays up
    // until the next tick.
    editor.mouseDown (GuiTest::mouseEvent (about, { 50.0f, 125.0f }));
    EXPECT_EQ (about.showAbout, 0);
    EXPECT_TRUE (about.isVisible()) << "hidden by the next tick";

    // The tick that hides the box brings back the options button and the panel.
    editor.timerCallback (PluginEditor::aboutTimer);
    EXPECT_FALSE (about.isVisible());
    EXPECT_TRUE (editor.optionsButton.isVisible());
    EXPECT_TRUE (editor.panel.isVisible());

    editor.handleMenuResult (PluginEditor::aboutItem);
    editor.timerCallback (PluginEditor::aboutTimer);
    // A click on the window outside the box closes it too.
    editor.mouseDown (GuiTest::mouseEvent (editor, { 700.0f, 500.0f }));
    editor.timerCallback (PluginEditor::aboutTimer);
    EXPECT_FALSE (about.isVisible());
}

TEST (PluginEditor, BackdropIsTheWindowBlurredByANormalisedGaussian)
{
    // One white pixel on black spreads into the kernel itself.
    juce::Image dot (juce::Image::ARGB, 21, 21, true);
    dot.clear (dot.getBounds(), juce::Colours::black);
    dot.setPixelAt (10, 10, juce::Colours::white);

    const auto blurred = PluginEditor::blurredBackdrop (dot);
    ASSERT_EQ (blurred.getBounds(), dot.getBounds());

    // total sums exp(-(dx² + dy²) / 18) over the 7 x 7 window: a Gaussian with 2σ² = 18, so σ = 3,
    // cut off at radius 3. Each expected pixel is its weight divided by total, times 255.
    double total = 0.0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            total += std::exp (-(dx * dx + dy * dy) / 18.0);

    // The ring at distance 4 is included to show that nothing spreads past radius 3.
    for (int dy = -4; dy <= 4; ++dy)
    {
        for (int dx = -4; dx <= 4; ++dx)
        {
            const auto inside = std::abs (dx) <= 3 && std::abs (dy) <= 3;
            const auto expected = inside ? 255.0 * std::exp (-(dx * dx + dy * dy) / 18.0) / total : 0.0;
            // The tolerance of just over 1 allows for rounding to an 8-bit channel.
            EXPECT_NEAR (blurred.getPixelAt (10 + dx, 10 + dy).getRed(), expected, 1.01) << dx << ", " << dy;
        }
    }

    // An even field stays as it was: the weights sum to one.
    juce::Image even (juce::Image::ARGB, 16, 16, true);
    even.clear (even.getBounds(), juce::Colour::fromRGB (120, 60, 30));
    const auto evenBlurred = PluginEditor::blurredBackdrop (even);
    EXPECT_NEAR (evenBlurred.getPixelAt (8, 8).getRed(), 120, 1);
    EXPECT_NEAR (evenBlurred.getPixelAt (8, 8).getGreen(), 60, 1);
}

TEST (PluginEditor, PaintsTheBackgroundOrTheVeiledBackdrop)
{
    Editor e;
    auto& editor = *e.editor;
    const auto background = editor.panel.backgroundImage;
    ASSERT_TRUE (background.isValid());

    // The background fills the window at the artwork's aspect ratio.
    const auto plain = paintBehindChildren (editor);
    const juce::Point<int> spot { 400, 300 };
    // Both coordinates are scaled by the width ratio, so the background is scaled the same way in
    // both directions. The tolerance of 24 absorbs resampling.
    const auto source = background.getPixelAt (spot.x * background.getWidth() / 808,
                                               spot.y * background.getWidth() / 808);
    const auto shown = plain.getPixelAt (spot.x, spot.y);
    EXPECT_NEAR (shown.getRed(), source.getRed(), 24);
    EXPECT_NEAR (shown.getGreen(), source.getGreen(), 24);

    // A known backdrop under a 20 % veil of grey 35.
    editor.versionWindow.showAbout = 1;
    editor.aboutBackdrop = juce::Image (juce::Image::ARGB, 808, 603, true);
    editor.aboutBackdrop.clear (editor.aboutBackdrop.getBounds(), juce::Colour::fromRGB (200, 100, 0));
    const auto veiled = paintBehindChildren (editor).getPixelAt (spot.x, spot.y);
    // Red: 0.8 × 200 + 0.2 × 35 = 167. Green: 0.8 × 100 + 7 = 87. Blue: 0 + 7 = 7.
    EXPECT_NEAR (veiled.getRed(), 0.8 * 200 + 0.2 * 35, 1.5);
    EXPECT_NEAR (veiled.getGreen(), 0.8 * 100 + 0.2 * 35, 1.5);
    EXPECT_NEAR (veiled.getBlue(), 0.2 * 35, 1.5);

    // With no snapshot only the veil is drawn.
    editor.aboutBackdrop = {};
    const auto bare = paintBehindChildren (editor).getPixelAt (spot.x, spot.y);
    // Over the transparent test image, the veil alone leaves alpha roundToInt(0.2 × 255) = 51.
    EXPECT_EQ (bare.getAlpha(), (juce::uint8) juce::roundToInt (0.2 * 255));
}

TEST (PluginEditor, OptionsMenuTicksTheThemeOption)
{
    struct Case { juce::var option; int ticked; };
    const Case cases[] = {
        { "newtheme", PluginEditor::themeNewItem },
        { "OldTheme", PluginEditor::themeOldItem },
        { "preset", PluginEditor::themePresetItem },
        { "InvalidTree", PluginEditor::themePresetItem },
    };

    for (const auto& c : cases)
    {
        Editor e ([&c] (PluginProcessor& p)
        {
            if (c.option != juce::var ("InvalidTree"))
                p.setEXTRAState (c.option, Globals::pThemeOpt, Globals::pEXTRATree);
        });

        juce::Array<int> ids, ticked;
        juce::StringArray texts;
        const auto menu = e.editor->buildOptionsMenu();
        // true makes the iterator descend into submenus, so the items of each submenu are listed
        // as well.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            texts.add (item.text);
            // The two submenu headings, User Guide and Theme Settings, carry id 0: they appear
            // among the texts but not among the ids.
            if (item.itemID != 0)
                ids.add (item.itemID);
            if (item.isTicked)
                ticked.add (item.itemID);
            EXPECT_TRUE (item.isEnabled) << item.text;
        }

        EXPECT_EQ (texts.joinIntoString ("|"), "About|User Guide|English|German|Japanese|Set Default Size|"
                                               "Audio Dimming Transition|Theme Settings|New|Old|Preset");
        // The gaps in these ids (2, 3, 5, 7, 9 to 11) and 17 are the choices
        // DismissedOrUnknownMenuChoicesChangeNothing expects to do nothing.
        EXPECT_EQ (ids, juce::Array<int> ({ 1, 4, 6, 8, 12, 13, 14, 15, 16 }));
        // No preset holds the dimming option yet: it counts as on.
        EXPECT_EQ (ticked, juce::Array<int> ({ PluginEditor::dimmingItem, c.ticked })) << c.option.toString();
    }
}

TEST (PluginEditor, ThemeChoicesAreStoredInTheStateAndApplied)
{
    struct Case { int item; const char* stored; bool newTheme; };
    const Case cases[] = {
        { PluginEditor::themeOldItem, "oldtheme", false },
        { PluginEditor::themeNewItem, "newtheme", true },
        { PluginEditor::themePresetItem, "preset", false },   // the preset's own theme: old below
    };

    Editor e;
    // The preset's own theme is set to old, so choosing Preset must give the old theme.
    e.setting (Globals::pThemeBtn, Globals::pOldThemeValue);

    for (const auto& c : cases)
    {
        // The flag is cleared before each choice, so each choice has to set it again.
        e.processor.nonParamStateChanged = false;
        e.editor->handleMenuResult (c.item);
        EXPECT_EQ (e.processor.getEXTRAState (Globals::pThemeOpt, Globals::pEXTRATree).toString(), c.stored);
        EXPECT_EQ (Globals::pluginTheme, c.newTheme) << c.stored;
        EXPECT_TRUE (e.processor.nonParamStateChanged.load()) << c.stored;
        EXPECT_EQ (e.globalOption (Globals::pThemeOpt).toString(), c.stored) << "in every preset";
    }
}

TEST (PluginEditor, DimmingOptionIsOnUntilTheMenuTurnsItOffInEveryPreset)
{
    Editor e;
    EXPECT_EQ (e.processor.fxSwitchValue.get(), 1.0f);
    // No preset holds the option yet and the mirror starts at 1: the option counts as on.
    EXPECT_EQ (e.globalOption (Globals::pFXSwitch).toString(), "InvalidTree");

    struct Step { const char* stored; float mirror; };
    // Each choice of the item flips the option: on to 0, back to 1, then to 0 again.
    for (const auto& step : { Step { "0", 0.0f }, Step { "1", 1.0f }, Step { "0", 0.0f } })
    {
        e.processor.nonParamStateChanged = false;
        e.editor->handleMenuResult (PluginEditor::dimmingItem);
        EXPECT_EQ (e.globalOption (Globals::pFXSwitch).toString(), step.stored);
        EXPECT_EQ (e.processor.fxSwitchValue.get(), step.mirror);
        EXPECT_TRUE (e.processor.nonParamStateChanged.load());

        bool ticked = false;
        const auto menu = e.editor->buildOptionsMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID == PluginEditor::dimmingItem)
                ticked = it.getItem().isTicked;
        EXPECT_EQ (ticked, step.mirror == 1.0f);
    }

    // A window opened later reads it from the presets.
    e.editor = nullptr;
    // The mirror is forced back to 1, so only a read from the presets by the new window's
    // constructor can bring it to 0.
    e.processor.fxSwitchValue = 1.0f;
    e.editor = std::make_unique<PluginEditor> (e.processor);
    EXPECT_EQ (e.processor.fxSwitchValue.get(), 0.0f);
}

TEST (PluginEditor, SetDefaultSizeStoresTheWindowsSizeInTheDefaultAndTheState)
{
    Editor e;
    auto& editor = *e.editor;
    // Widens the limits so both test sizes are applied as given.
    editor.getConstrainer()->setSizeLimits (808, 603, 4000, 4000);

    for (const auto& size : { juce::Point<int> { 1000, 746 }, juce::Point<int> { 1206, 900 } })
    {
        editor.setSize (size.x, size.y);
        e.processor.nonParamStateChanged = false;
        editor.handleMenuResult (PluginEditor::setDefaultSizeItem);

        // Compared as doubles, since the stored var may hold an int or a double.
        EXPECT_EQ ((double) e.globalOption (Globals::pWindowWidth), (double) size.x);
        EXPECT_EQ ((double) e.globalOption (Globals::pWindowHeight), (double) size.y);
        // The instance's own state holds it at once.
        EXPECT_EQ ((int) e.processor.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree), size.x);
        EXPECT_EQ ((int) e.processor.getEXTRAState (Globals::pWindowHeight, Globals::pEXTRATree), size.y);
        EXPECT_TRUE (e.processor.nonParamStateChanged.load());
    }
}

TEST (PluginEditor, AfterAPresetLoadTheNextPaintFollowsItsThemeAndMeterPositions)
{
    struct Case { juce::var left, right; bool leftOn, rightOn; };
    const Case cases[] = {
        { 1, 0, true, false },
        { "0", "1", false, true },
        { "InvalidTree", "InvalidTree", false, false },   // a preset without them
    };

    for (const auto& c : cases)
    {
        Editor e;
        auto& editor = *e.editor;
        auto* bar = editor.panel.getPresetBar();
        ASSERT_NE (bar, nullptr);
        // The mirrors start at the opposite of the expected result, so the test passes only if the
        // paint sets them.
        e.processor.meterLPosValue = c.leftOn ? 0.0f : 1.0f;
        e.processor.meterRPosValue = c.rightOn ? 0.0f : 1.0f;

        // Keys whose case value is the sentinel stay unstored, like a preset without meter
        // positions; the meters then end up off.
        for (const auto& [key, value] : { std::pair { Globals::pMeterLPos, c.left }, std::pair { Globals::pMeterRPos, c.right } })
            if (value != juce::var ("InvalidTree"))
                e.setting (key, value);
        e.setting (Globals::pThemeBtn, Globals::pOldThemeValue);

        // needsEditorRefresh = 1 marks a preset load. The next paint clears it and applies the
        // theme, the meter toggles and their mirrors, and stores the window width in the state.
        bar->needsEditorRefresh = 1;
        paintBehindChildren (editor);

        EXPECT_EQ (bar->needsEditorRefresh, 0);
        EXPECT_FALSE (Globals::pluginTheme);
        EXPECT_EQ (editor.panel.button (PanelLayout::Control::meterLPosButton).getToggleState(), c.leftOn);
        EXPECT_EQ (editor.panel.button (PanelLayout::Control::meterRPosButton).getToggleState(), c.rightOn);
        EXPECT_EQ (e.processor.meterLPosValue.get(), c.leftOn ? 1.0f : 0.0f);
        EXPECT_EQ (e.processor.meterRPosValue.get(), c.rightOn ? 1.0f : 0.0f);
        EXPECT_EQ ((int) e.processor.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree), editor.getWidth());
    }
}

TEST (PluginEditor, DismissedOrUnknownMenuChoicesChangeNothing)
{
    Editor e;
    // A snapshot of the parameter state as XML to compare against after the choices.
    const auto before = e.processor.apvts.copyState().toXmlString();

    // 0 is a dismissed menu; the others are ids the menu does not use, including ones past the
    // last and a negative one.
    for (int id : { 0, 2, 3, 5, 7, 9, 10, 11, 17, -1 })
        e.editor->handleMenuResult (id);

    EXPECT_EQ (e.processor.apvts.copyState().toXmlString(), before);
    EXPECT_EQ (e.editor->versionWindow.showAbout, 0);
}

TEST (PluginEditor, HostFindsTheParameterOfAControlByItsName)
{
    Editor e;
    struct Case { const char* name; int index; };
    juce::ToggleButton control;

    for (auto* parameter : e.processor.getParameters())
    {
        // Every parameter is required to carry an ID, since a control named after that ID must map
        // back to the parameter's index.
        const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        ASSERT_NE (withId, nullptr);
        control.setName (withId->paramID);
        EXPECT_EQ (e.editor->getControlParameterIndex (control), parameter->getParameterIndex()) << withId->paramID;
    }

    // Names that match no parameter ID, including an empty one, give -1.
    for (const auto* name : { "", "ov_tamsel_theme_btn", "nothing" })
    {
        control.setName (name);
        EXPECT_EQ (e.editor->getControlParameterIndex (control), -1) << name;
    }
}

// The framework draws the resize corner over the panel; the SIZE button lies
// whole in the window and out from under it, at the smallest size and larger.
TEST (PluginEditor, SizeButtonIsWholeAndClearOfTheResizeCorner)
{
    Editor e;
    auto& editor = *e.editor;
    editor.getConstrainer()->setSizeLimits (808, 603, 4000, 4000);

    juce::Component* corner = nullptr;
    // The resize corner is found among the editor's children; if there were several, the last one
    // would be kept.
    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            corner = child;
    ASSERT_NE (corner, nullptr);

    for (const auto& size : { juce::Point<int> { 808, 603 }, juce::Point<int> { 1000, 746 },
                              juce::Point<int> { 1617, 1206 } })
    {
        editor.setSize (size.x, size.y);
        const auto button = editor.panel.button (PanelLayout::Control::saveSizeButton).getBoundsInParent();
        EXPECT_TRUE (editor.getLocalBounds().contains (button)) << size.toString() << ": " << button.toString();
        // Checked at three sizes: the smallest, one in between and twice the design size.
        EXPECT_FALSE (button.intersects (corner->getBounds())) << size.toString() << ": " << button.toString();
    }
}

// A guide that is there but could not be shown is reported with its place.
TEST (PluginEditor, CannotOpenTextSaysWhereTheGuideIs)
{
    Editor e;
    // cannotOpenText is static; it is called here with the German guide's file.
    const auto text = PluginEditor::cannotOpenText (e.editor->userGuideDE);
    EXPECT_TRUE (text.contains ("could not be opened")) << text;
    EXPECT_TRUE (text.endsWith (e.editor->userGuideDE.getFullPathName())) << text;
}

#if JUCE_LINUX
// The text of the warning box on screen, if there is one.
juce::String shownWarning()
{
    // Only a visible DialogWindow whose content is a Label counts; the first one found gives the
    // text.
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* box = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* text = dynamic_cast<juce::Label*> (box->getContentComponent()); text != nullptr && box->isVisible())
                return text->getText();

    return {};
}

// The opener runs apart from the window and fails only after the guide was
// handed over: the box that says where the guide is comes up all the same.
// The box is a window of its own, so this needs a screen.
TEST (PluginEditor, AGuideTheOpenerFailsToShowBringsUpTheBox)
{
    // Skips rather than fails on machines without an X display.
    if (! xDisplayIsServed())
        GTEST_SKIP() << "needs an X display";
    ASSERT_TRUE (tolerateXErrors()) << "the X library cannot be loaded";

    Editor e;
    const auto bin = e.scratch.getChildFile ("bin");
    const auto opener = bin.getChildFile (UserGuides::opener);
    bin.createDirectory();
    opener.replaceWithText ("#!/bin/sh\nexit 3\n", false, false, "\n");
    opener.setExecutePermission (true);
    // The scratch bin folder is put in front of the existing PATH, or of /usr/bin:/bin when PATH
    // is not set.
    ScopedEnvironment path { "PATH", (bin.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin")).toRawUTF8() };
    // The guide file is created so that it exists, but the failing opener cannot show it.
    e.editor->userGuideJA.create();

    e.editor->handleMenuResult (PluginEditor::guideJapaneseItem);

    const auto expected = PluginEditor::cannotOpenText (e.editor->userGuideJA);
    // Polls for up to 10 s in 20 ms steps, pumping messages, because the opener's failure is
    // reported asynchronously.
    for (int waited = 0; waited < 10000 && shownWarning() != expected; waited += 20)
        GuiTest::pumpMessagesFor (20);
    EXPECT_EQ (shownWarning(), expected);
}
#endif

TEST (PluginEditor, UserGuidesLieBelowTheRedirectedSharedFolder)
{
    Editor e;
    // The guides lie below the redirected shared folder, under a fixed subpath.
    const auto folder = e.scratch.getChildFile ("Orvane/Tamsel/User Guides");

    EXPECT_EQ (e.editor->userGuideEN, folder.getChildFile ("Tamsel User Guide-EN.pdf"));
    EXPECT_EQ (e.editor->userGuideDE, folder.getChildFile ("Tamsel User Guide-DE.pdf"));
    EXPECT_EQ (e.editor->userGuideJA, folder.getChildFile ("Tamsel User Guide-JA.pdf"));
}

TEST (PluginEditor, ProcessorOpensThisWindow)
{
    // A plain processor, not VST3. editorBeingDeleted is called before the unique_ptr deletes the
    // window.
    PluginProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    EXPECT_NE (dynamic_cast<PluginEditor*> (editor.get()), nullptr);
    processor.editorBeingDeleted (editor.get());
}

//==============================================================================
// The images are decoded once and shared by every window while one is open,
// and for a grace after the last one closed.

// Whether the store still holds every image a window of the theme shows at
// first: asking for them again then decodes nothing.
bool storeHoldsWindowImages (int theme)
{
    const auto before = ArtworkStore::decodeCount();
    // Asks for the window's opening images again; any of them no longer held is decoded anew and
    // raises the count.
    Artwork::prepareWindow (theme);
    return ArtworkStore::decodeCount() == before;
}

TEST (PluginEditor, WindowsOfEveryInstanceShareOneDecodeOfEachImage)
{
    // The count is global and keeps growing across tests, so only its increase is measured.
    const auto before = ArtworkStore::decodeCount();
    Editor first;
    GuiTest::paint (*first.editor);
    const auto decoded = ArtworkStore::decodeCount() - before;

    // Each image the window shows, once: not the About box's logo, nor the
    // background and overlay of the other theme.
    EXPECT_EQ (decoded, (int) ArtworkCatalogue::imageCount - 3);

    Editor second;
    GuiTest::paint (*second.editor);
    EXPECT_EQ (ArtworkStore::decodeCount() - before, decoded) << "the second instance's window decoded again";
    // The same pixel data object shows that the second window uses the first's decode rather than
    // a copy.
    EXPECT_EQ (second.editor->panel.backgroundImage.getPixelData(),
               first.editor->panel.backgroundImage.getPixelData());
}

TEST (PluginEditor, WindowOpenedAgainWithinTheGraceDecodesNothing)
{
    // Holding the shared store here keeps it alive while no fixture exists, so its grace timer can
    // run.
    const juce::SharedResourcePointer<ArtworkStore> store;
    store->setGrace (ArtworkStore::defaultGraceMs);
    Editor e;
    const auto background = e.editor->panel.backgroundImage;
    e.processor.editorBeingDeleted (e.editor.get());
    e.editor = nullptr;

    // Long enough for the framework's own image cache to have let go.
    GuiTest::pumpMessagesFor (200);
    // Releases the framework cache, so only ArtworkStore can still be holding the images.
    juce::ImageCache::releaseUnusedImages();

    const auto before = ArtworkStore::decodeCount();
    e.editor = std::make_unique<PluginEditor> (e.processor);
    GuiTest::paint (*e.editor);
    EXPECT_EQ (ArtworkStore::decodeCount(), before);
    EXPECT_EQ (e.editor->panel.backgroundImage.getPixelData(), background.getPixelData());
}

TEST (PluginEditor, ImagesGoWhenTheGraceAfterTheLastWindowRunsOut)
{
    constexpr int graceMs = 50, pastTheGraceMs = 500;
    const juce::SharedResourcePointer<ArtworkStore> store;
    store->setGrace (graceMs);
    Editor first, second;
    // openingTheme is the theme whose images the first window loaded.
    const auto theme = first.editor->openingTheme;
    auto background = first.editor->panel.backgroundImage;

    // Another window is open: the grace does not start.
    first.editor = nullptr;
    GuiTest::pumpMessagesFor (pastTheGraceMs);
    EXPECT_TRUE (storeHoldsWindowImages (theme)) << "freed while a window was open";

    second.editor = nullptr;
    // A reference count above 1 means the store still holds the image besides this local copy.
    EXPECT_GT (background.getPixelData()->getReferenceCount(), 1) << "freed before the grace ran out";

    GuiTest::pumpMessagesFor (pastTheGraceMs);
    // Once the grace has run out, only the local copy is left.
    EXPECT_EQ (background.getPixelData()->getReferenceCount(), 1) << "still held after the grace";

    const auto before = ArtworkStore::decodeCount();
    second.editor = std::make_unique<PluginEditor> (second.processor);
    // A window opened after the release decodes every image it shows again, into new pixel data.
    EXPECT_EQ (ArtworkStore::decodeCount() - before, (int) ArtworkCatalogue::imageCount - 3);
    EXPECT_NE (second.editor->panel.backgroundImage.getPixelData(), background.getPixelData());
}

TEST (PluginEditor, WindowOpenedWithinTheGraceKeepsTheImagesPastIt)
{
    constexpr int graceMs = 50, pastTheGraceMs = 500;
    const juce::SharedResourcePointer<ArtworkStore> store;
    store->setGrace (graceMs);
    Editor e;
    e.editor = nullptr;
    // The window reopens at once, inside the grace that the close started.
    e.editor = std::make_unique<PluginEditor> (e.processor);

    GuiTest::pumpMessagesFor (pastTheGraceMs);
    EXPECT_TRUE (storeHoldsWindowImages (e.editor->openingTheme)) << "the grace of the closed window freed them";
}

TEST (PluginEditor, TheLastInstanceToGoFreesTheDecodedImages)
{
    juce::Image background;
    {
        // No store pointer is held in this test, so the fixture is the only user of the images.
        Editor e;
        background = e.editor->panel.backgroundImage;
        EXPECT_GT (background.getPixelData()->getReferenceCount(), 1);
    }
    // The images are released as soon as the fixture goes, without waiting out a grace period.
    EXPECT_EQ (background.getPixelData()->getReferenceCount(), 1) << "still held after the last instance went";

    const auto before = ArtworkStore::decodeCount();
    Editor again;
    EXPECT_GT (ArtworkStore::decodeCount(), before);
    EXPECT_NE (again.editor->panel.backgroundImage.getPixelData(), background.getPixelData());
}

TEST (PluginEditor, AboutLogoIsDecodedWhenTheBoxIsFirstShown)
{
    Editor e;
    const auto before = ArtworkStore::decodeCount();
    GuiTest::paint (*e.editor);
    // Painting the window with the box hidden decodes nothing; the logo is not needed yet.
    EXPECT_EQ (ArtworkStore::decodeCount(), before);

    e.editor->handleMenuResult (PluginEditor::aboutItem);
    e.editor->timerCallback (PluginEditor::aboutTimer);
    GuiTest::paint (*e.editor);
    // Exactly one decode, the logo, when the box is first shown and painted.
    EXPECT_EQ (ArtworkStore::decodeCount(), before + 1);
}
} // namespace
