/*
 * Checks ComboBoxLAF against a real juce::ComboBox and Label, and against the pixels it paints
 * into offscreen images. PresetBox builds a box holding a given number of items and attaches the
 * look, so the popup tests read back options that the look derives from the box and label. The
 * drawing tests render single menu entries, the popup background and a closed box, then sample
 * pixels at fixed points. PresetBox's destructor clears the box's look pointer before its members
 * are destroyed.
 */
#include "laf/ComboBoxLAF.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const juce::Colour grey (0xffc9c9c9);

// Item ids run from 1 to presets, so an id equals its preset number; zero presets gives an empty
// box.
struct PresetBox
{
    explicit PresetBox (int presets)
    {
        for (int i = 1; i <= presets; ++i)
            box.addItem ("Preset " + juce::String (i), i);

        // The width of 250 is read back as the popup's minimum width, and the label height of 17
        // as its standard item height.
        box.setSize (250, 19);
        label.setSize (200, 17);
        box.setLookAndFeel (&look);
    }

    ~PresetBox() { box.setLookAndFeel (nullptr); }

    // Declared before box, so it is destroyed after the box that points to it.
    ComboBoxLAF look;
    juce::ComboBox box;
    juce::Label label;
};

TEST (ComboBoxLAF, PopupColumnsGrowWithTheListUpToNine)
{
    struct Case { int presets; int minColumns; };
    // The expected minimum is presets / 15 in integer division plus one, capped at nine: 14 gives
    // 1, 29 gives 2, 30 gives 3, and 134 and 400 both give 9. The maximum stays nine in every
    // case.
    const Case cases[] = { { 0, 1 }, { 14, 1 }, { 15, 2 }, { 29, 2 }, { 30, 3 }, { 134, 9 }, { 135, 9 }, { 400, 9 } };

    for (const auto c : cases)
    {
        PresetBox p (c.presets);
        const auto options = p.look.getOptionsForComboBoxPopupMenu (p.box, p.label);
        EXPECT_EQ (options.getMinimumNumColumns(), c.minColumns) << c.presets << " presets";
        EXPECT_EQ (options.getMaximumNumColumns(), 9) << c.presets << " presets";
    }
}

TEST (ComboBoxLAF, PopupOpensBelowTheBoxShowingTheSelection)
{
    PresetBox p (20);
    // The options must keep the seventeenth preset visible when the menu opens.
    p.box.setSelectedId (17, juce::dontSendNotification);
    const auto options = p.look.getOptionsForComboBoxPopupMenu (p.box, p.label);

    EXPECT_EQ (options.getTargetComponent(), &p.box);
    EXPECT_EQ (options.getItemThatMustBeVisible(), 17);
    EXPECT_EQ (options.getMinimumWidth(), 250);
    EXPECT_EQ (options.getStandardItemHeight(), 17);
    EXPECT_EQ (options.getPreferredPopupDirection(), juce::PopupMenu::Options::PopupDirection::downwards);
    EXPECT_EQ (p.box.findColour (juce::ComboBox::backgroundColourId), grey);
}

// The darkest and the brightest pixel of the text zone of an entry.
struct Extremes { int darkest = 255, brightest = 0; };

// Renders one "WWWWWW" entry into a fresh 200x24 image and hands the image back so callers can
// probe the frame and fill. It returns the darkest and brightest red values over x 25..119 and y
// 3..20, a zone inside the frame.
Extremes drawEntry (ComboBoxLAF& look, bool active, bool highlighted, juce::Image& image)
{
    image = juce::Image (juce::Image::ARGB, 200, 24, true);
    juce::Graphics g (image);
    look.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, active, highlighted, false, false, "WWWWWW", {}, nullptr,
                            nullptr);

    Extremes e;
    for (int y = 3; y < 21; ++y)
        for (int x = 25; x < 120; ++x)
        {
            // Red serves as the grey level, since the black, white and grey probed here have equal
            // channels.
            const auto grey8 = (int) image.getPixelAt (x, y).getRed();
            e.darkest = juce::jmin (e.darkest, grey8);
            e.brightest = juce::jmax (e.brightest, grey8);
        }

    return e;
}

TEST (ComboBoxLAF, EntriesAreFramedGreyWithTextByState)
{
    ComboBoxLAF look;
    juce::Image image;

    const auto normal = drawEntry (look, true, false, image);
    // Both opposite corners are black, so the frame runs round the whole entry.
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff000000)) << "thin black frame";
    EXPECT_EQ (image.getPixelAt (199, 23), juce::Colour (0xff000000));
    // The point (150, 12) lies right of the six letters, so it shows the entry's fill alone.
    EXPECT_EQ (image.getPixelAt (150, 12), grey);
    EXPECT_LT (normal.darkest, 40) << "black text";

    // Black at half alpha over the grey: about half of 0xc9.
    const auto inactive = drawEntry (look, false, false, image);
    // An inactive entry keeps the grey fill; only its text is fainter.
    EXPECT_NEAR (inactive.darkest, 0xc9 / 2, 15);

    const auto highlighted = drawEntry (look, true, true, image);
    const auto highlightFill = look.findColour (juce::PopupMenu::highlightedBackgroundColourId);
    // Highlighting replaces the grey fill with the look's own highlight colour.
    EXPECT_EQ (image.getPixelAt (150, 12), highlightFill);
    EXPECT_GT (highlighted.brightest, 240) << "white text";
}

TEST (ComboBoxLAF, PopupBackgroundIsGrey)
{
    ComboBoxLAF look;
    juce::Image image (juce::Image::ARGB, 30, 30, true);
    juce::Graphics g (image);
    look.drawPopupMenuBackground (g, 30, 30);
    EXPECT_EQ (image.getPixelAt (0, 0), grey);
    EXPECT_EQ (image.getPixelAt (29, 29), grey);
}

TEST (ComboBoxLAF, ClosedBoxIsGreyWithBlackTextAndItsChevronInset)
{
    PresetBox p (3);
    p.box.setColour (juce::ComboBox::textColourId, juce::Colours::red);
    p.box.setSize (250, 30);

    juce::Image image (juce::Image::ARGB, 250, 30, true);
    juce::Graphics g (image);
    // The button area covers the whole 250x30 box, and the button is not pressed.
    p.look.drawComboBox (g, 250, 30, false, 0, 0, 250, 30, p.box);

    // The red text colour set above is expected to read black once drawing is done.
    EXPECT_EQ (p.box.findColour (juce::ComboBox::textColourId), juce::Colour (0xff000000));
    EXPECT_EQ (image.getPixelAt (100, 15), grey);

    // The chevron's lowest point is at (width - 15, centre + 3).
    const auto arrow = p.box.findColour (juce::ComboBox::arrowColourId);
    // The tip sits at 250 - 15 = 235 across and 15 + 3 = 18 down.
    const auto tip = image.getPixelAt (235, 18);
    EXPECT_NE (tip, grey);
    // The tip must lie closer in brightness to the arrow colour than the background does.
    EXPECT_LT (std::abs (tip.getBrightness() - arrow.getBrightness()), std::abs (grey.getBrightness() - arrow.getBrightness()));
    EXPECT_EQ (image.getPixelAt (226, 18), grey) << "nothing where the framework's chevron would be";
}
} // namespace
