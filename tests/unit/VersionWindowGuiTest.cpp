/*
 * Tests for the about window: a format line naming the plugin wrapper and the operating system, a
 * seven-line description, and a build date in the compiler's "Mmm dd yyyy" form. Further tests
 * check the window's layout at three sizes, its web link and its caption, and the pixels of a
 * painted panel.
 */
#include "editor/VersionWindowGui.h"
#include "processor/PluginProcessor.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Wrapper = juce::AudioProcessor::WrapperType;

// Picks the expected system name from the JUCE platform macros; any build that is neither Mac nor
// Windows expects "Linux".
const char* hostSystem()
{
   #if JUCE_MAC
    return "Mac OSX";
   #elif JUCE_WINDOWS
    return "Windows";
   #else
    return "Linux";
   #endif
}

TEST (VersionWindowGui, FormatLineNamesTheFormatAndTheSystemItRunsOn)
{
    struct Case { Wrapper wrapper; juce::String start; };
    const Case cases[] = {
        { Wrapper::wrapperType_VST3, "VST3 plug-in for " },
        { Wrapper::wrapperType_LV2, "LV2 plug-in for " },
        { Wrapper::wrapperType_AudioUnit, "AU plug-in for " },
        { Wrapper::wrapperType_Standalone, "Standalone application for " },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VersionWindowGui::formatLine (c.wrapper), c.start + hostSystem());
}

TEST (VersionWindowGui, TextHasSevenLinesWithVersionDateAndCopyright)
{
    // The date string is passed in as it stands.
    const auto text = VersionWindowGui::describe (Wrapper::wrapperType_LV2, "Mar  7 2031");
    const auto lines = juce::StringArray::fromLines (text);

    ASSERT_EQ (lines.size(), 7) << text;
    EXPECT_EQ (lines[0], "Tamsel v1.6.0");
    EXPECT_EQ (lines[2], "Build date: Mar  7 2031");
    EXPECT_EQ (lines[4], "(C) 2031 Orvane");
    EXPECT_EQ (lines[6], juce::String ("LV2 plug-in for ") + hostSystem());
    for (int empty : { 1, 3, 5 })
        EXPECT_TRUE (lines[empty].isEmpty());
}

TEST (VersionWindowGui, BuildDateIsTheCompilersDateAndTheYearItsEnd)
{
    PluginProcessor processor;
    VersionWindowGui about (processor);

    // "Mmm dd yyyy": a month name, a two-place day and a four-digit year.
    const auto& date = about.buildDate;
    // The day is padded with a space, so it is trimmed before parsing.
    ASSERT_EQ (date.length(), 11) << date;
    EXPECT_TRUE (juce::StringArray ({ "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
                                      "Nov", "Dec" }).contains (date.substring (0, 3)));
    EXPECT_GE (date.substring (4, 6).trim().getIntValue(), 1);
    EXPECT_GE (date.getLastCharacters (4).getIntValue(), 2024);
    EXPECT_EQ (about.buildYear, date.getLastCharacters (4));
    EXPECT_EQ (about.versionText, "1.6.0");
}

TEST (VersionWindowGui, LayoutFollowsTheSize)
{
    PluginProcessor processor;
    VersionWindowGui about (processor);

    // The size the editor gives it at 808 x 603, and at twice the design size.
    struct Case
    {
        int w, h;
        juce::Rectangle<int> link, text;
        juce::Rectangle<float> logo;
        float textHeight;
    };
    // At 499×250 the logo is 0.3·499 = 149.7 square, at x = 0.05·499 = 24.95, centred vertically
    // at (250 − 149.7)/2 = 50.15. The text height is 0.06·250 = 15.
    const Case cases[] = {
        { 499, 250, { 100, 225, 299, 25 }, { 200, 0, 299, 250 }, { 24.95f, 50.15f, 149.7f, 149.7f }, 15.0f },
        { 1000, 500, { 200, 450, 600, 50 }, { 400, 0, 600, 500 }, { 50.0f, 100.0f, 300.0f, 300.0f }, 30.0f },
        { 500, 250, { 100, 225, 300, 25 }, { 200, 0, 300, 250 }, { 25.0f, 50.0f, 150.0f, 150.0f }, 15.0f },
    };

    for (const auto& c : cases)
    {
        about.setSize (c.w, c.h);
        EXPECT_EQ (about.webLink.getBounds(), c.link) << c.w;
        EXPECT_EQ (about.getTextArea(), c.text) << c.w;
        EXPECT_NEAR (about.getLogoArea().getX(), c.logo.getX(), 1e-3f) << c.w;
        EXPECT_NEAR (about.getLogoArea().getY(), c.logo.getY(), 1e-3f) << c.w;
        EXPECT_NEAR (about.getLogoArea().getWidth(), c.logo.getWidth(), 1e-3f) << c.w;
        EXPECT_NEAR (about.getLogoArea().getHeight(), c.logo.getHeight(), 1e-3f) << c.w;
        EXPECT_FLOAT_EQ (about.getTextHeight(), c.textHeight) << c.w;
    }
}

TEST (VersionWindowGui, LinkIsTheMakersSecureSiteCaptionedByItsHostName)
{
    PluginProcessor processor;
    VersionWindowGui about (processor);

    // Taken without parameters; the caption is the host part between the scheme and the first
    // slash.
    const auto url = about.webLink.getURL().toString (false);
    EXPECT_TRUE (url.startsWith ("https://")) << url;
    EXPECT_EQ (about.webLink.getButtonText(), url.fromFirstOccurrenceOf ("https://", false, false)
                                                  .upToFirstOccurrenceOf ("/", false, false));
    EXPECT_TRUE (about.webLink.isVisible());
    EXPECT_EQ (about.webLink.getParentComponent(), &about);
}

TEST (VersionWindowGui, PaintsATranslucentPanelWithTheLogoAndText)
{
    PluginProcessor processor;
    VersionWindowGui about (processor);
    about.setSize (499, 250);
    const auto image = GuiTest::paint (about);

    // Outside the rounded corner nothing; inside, black at 80 %.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    const auto blank = image.getPixelAt (190, 5);
    // 204 is 80 % of 255.
    EXPECT_NEAR (blank.getAlpha(), 204, 1);
    EXPECT_EQ (blank.getRed(), 0);

    // The logo's square and the text area hold something brighter than the panel.
    const auto brightIn = [&image] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.3f)
                    return true;
        return false;
    };
    EXPECT_TRUE (brightIn (about.getLogoArea().toNearestInt()));
    EXPECT_TRUE (brightIn ({ 200, 60, 299, 130 }));
    // A strip between the logo's right edge (about 174.7) and the text at x = 200 must stay dark.
    EXPECT_FALSE (brightIn ({ 175, 10, 20, 200 }));
}
} // namespace
